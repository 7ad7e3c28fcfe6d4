// What each monster costs a frame: a headless run of "GamePlay" with every system the game runs with,
// the player walking to and fro and turning, and 1, 2, 4 or 8 monsters on the patrol (the level's own
// and copies of it, each started at a patrol waypoint). Every monster holds off, so none turns on the
// player and the run stays a patrol. The figures are µs per frame and, from the second size on, the
// cost of each monster beyond the first (the slope against the one-monster run).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/levelsystems.h"
#include "engine/core/core.h"
#include "engine/core/template.h"
#include "engine/input/inputsystem.h"
#include "engine/render/nullrenderer.h"
#include "engine/storage/prefs.h"
#include "game/ai_controller.h"

namespace {

constexpr int kFramesPerIteration = 600;  // 10 s of play
constexpr int kLegFrames = 90;            // 1.5 s forward, then 1.5 s back

// The player's walk: forward and back along a short line, looking slowly round.
class WalkSource : public engine::InputSource {
public:
    void begin_frame() override { ++frame_; }
    void report(engine::InputReport& out) const override {
        const bool forward = (frame_ / kLegFrames) % 2 == 0;
        out.axis("Vertical", forward ? 1.0f : -1.0f);
        out.axis("Horizontal", 0.0f);
        out.axis("Mouse X", 0.05f);
    }

private:
    long frame_ = 0;
};

// The level's monster as a template file: its own references become paths inside the copy and the
// patrol's waypoints are handed over after the copy is made.
void make_local(nlohmann::json& node) {
    for (auto& comp : node["components"]) {
        if (!comp.contains("fields") || !comp["fields"].is_object()) continue;
        auto& fields = comp["fields"];
        fields.erase("WayPoint");
        for (auto& [key, value] : fields.items()) {
            if (!value.is_string()) continue;
            const std::string s = value.get<std::string>();
            if (s == "Enemy")
                value = ".";
            else if (s.rfind("Enemy/", 0) == 0)
                value = s.substr(6);
        }
    }
}

// An asset folder that is the bundled one (linked entry by entry) plus the monster's template as
// "templates/bench/monster.json". False when the level's monster is not found.
bool make_overlay(const std::filesystem::path& bundled, const std::filesystem::path& overlay) {
    namespace fs = std::filesystem;
    std::ifstream in(bundled / "scenes" / "GamePlay.json");
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    if (scene.is_discarded() || !scene.contains("objects")) return false;
    fs::remove_all(overlay);
    fs::create_directories(overlay / "templates" / "bench");
    for (const auto& e : fs::directory_iterator(bundled))
        if (e.path().filename() != "templates")
            fs::create_directory_symlink(e.path(), overlay / e.path().filename());
    for (const auto& e : fs::directory_iterator(bundled / "templates"))
        fs::create_directory_symlink(e.path(), overlay / "templates" / e.path().filename());
    for (const auto& obj : scene["objects"]) {
        if (obj.value("name", "") != "Enemy") continue;
        nlohmann::json root = obj;
        root.erase("position");
        root.erase("rotation");
        make_local(root);
        std::ofstream(overlay / "templates" / "bench" / "monster.json")
            << nlohmann::json{{"root", root}}.dump();
        return true;
    }
    return false;
}

double g_one_monster_us = 0;  // set by the one-monster run, which runs first

void BM_LevelMonsters(benchmark::State& state) {
    const int monsters = static_cast<int>(state.range(0));
    engine::Log::set_stderr_enabled(false);
    engine::Prefs::reset_memory();
    const auto data = std::filesystem::temp_directory_path() / "nightshore-monsters-bench";
    std::filesystem::create_directories(data);
    const std::filesystem::path bundled = engine::Assets::root();
    if (!make_overlay(bundled, data / "assets")) return state.SkipWithError("no monster in the level");
    struct Remount {
        std::filesystem::path root;
        ~Remount() { engine::Assets::set_root(root); }
    } remount{bundled};
    engine::EngineConfig cfg;
    cfg.headless = true;
    cfg.data_dir = data;
    cfg.assets_dir = data / "assets";
    engine::Engine eng(cfg);
    if (!nsbench::add_level_systems(eng, data)) return state.SkipWithError("no input settings");
    eng.add_system(std::make_unique<engine::NullRenderer>());
    if (!eng.load_first_scene("GamePlay")) return state.SkipWithError("the level does not load");
    eng.step();
    AI_Controller* first = AI_Controller::instance;
    if (!first || !engine::alive(first->WayPoint) || first->WayPoint->child_count() == 0)
        return state.SkipWithError("no monster on a patrol");
    std::vector<AI_Controller*> all{first};
    if (monsters > 1) {
        auto tpl = engine::Assets::get<engine::Template>("bench/monster");
        if (!tpl) return state.SkipWithError("the monster cannot be copied");
        for (int i = 1; i < monsters; ++i) {
            engine::Transform* wp =
                first->WayPoint->child(static_cast<size_t>(i) % first->WayPoint->child_count());
            engine::GameObject* copy = engine::instantiate(*tpl, wp->position(), engine::math::Quat());
            auto* ai = copy ? copy->get_component<AI_Controller>() : nullptr;
            if (!ai) return state.SkipWithError("the copy has no monster");
            ai->WayPoint = first->WayPoint;
            ai->AssignTarget();
            all.push_back(ai);
        }
        AI_Controller::instance = first;  // each copy took the level's slot when it woke
    }
    for (AI_Controller* ai : all) ai->HoldOff(1e6f);
    WalkSource walk;
    engine::InputSystem::find()->add_source(&walk, {"Vertical", "Horizontal", "Mouse X"});
    for (int i = 0; i < 120; ++i) eng.step();

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kFramesPerIteration; ++i) eng.step();
    }
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    // Untimed: every monster must still be walking its patrol, or the figure costs idle monsters.
    std::vector<engine::math::Vec3> last;
    std::vector<float> walked(all.size(), 0.0f);
    for (AI_Controller* ai : all) last.push_back(ai->transform().position());
    for (int i = 0; i < kFramesPerIteration; ++i) {
        eng.step();
        for (size_t k = 0; k < all.size(); ++k) {
            const engine::math::Vec3 p = all[k]->transform().position();
            walked[k] += glm::length(p - last[k]);
            last[k] = p;
        }
    }
    for (AI_Controller* ai : all)
        if (ai->PlayerDead) return state.SkipWithError("a monster killed");
    state.counters["least_walked_m"] = *std::min_element(walked.begin(), walked.end());

    const double frames = static_cast<double>(state.iterations()) * kFramesPerIteration;
    state.counters["us_per_frame"] =
        benchmark::Counter(frames * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    const double us = spent.count() / frames;
    state.counters["us_per_frame"] = us;
    if (monsters == 1)
        g_one_monster_us = us;
    else if (g_one_monster_us > 0)
        state.counters["us_per_extra_monster"] = (us - g_one_monster_us) / (monsters - 1);
    engine::Prefs::reset_memory();
}
BENCHMARK(BM_LevelMonsters)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->UseRealTime();

}  // namespace
