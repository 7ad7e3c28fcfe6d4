#include "adsrun.h"

#include <fstream>
#include <thread>

#include "engine/automation/script.h"
#include "engine/automation/trace.h"
#include "engine/core/core.h"
#include "engine/core/wallclock.h"
#include "engine/sdk/adsystem.h"
#include "engine/sdk/remoteconfig.h"
#include "engine/ui/uisystem.h"
#include "support/enginefixture.h"

namespace adstest {

namespace {

namespace fs = std::filesystem;

constexpr double kEpoch = 1780344000.0;  // the command line's headless start: 2026-06-01 20:00 UTC

Revives g_revives;
std::thread::id g_game_thread;

// Stands in for the level's interface manager: counts the revives it is asked for.
class UiManagerStandIn : public engine::Component {
public:
    void GiveReward() {
        g_revives.count++;
        // Only ever cleared here, so a single call from another thread marks the whole run until
        // the next reset.
        if (std::this_thread::get_id() != g_game_thread) g_revives.all_on_game_thread = false;
        engine::Log::info("Ui_manager stand-in: GiveReward");
    }
};

// Calls into the game at given times, after the frame's script commands.
class TimedCalls : public engine::System {
public:
    // The calls must be sorted by time, since next_ only moves forward: with 2.0 listed before
    // 1.0, the second would wait until 2.0.
    explicit TimedCalls(std::vector<std::pair<double, std::function<void()>>> calls)
        : calls_(std::move(calls)) {}
    void after_input() override {
        // A call runs in the first frame that reaches its time, and several may run in one frame.
        // The 1e-9 absorbs rounding in the summed frame times.
        double now = engine::Time::unscaled_time_precise();
        while (next_ < calls_.size() && calls_[next_].first <= now + 1e-9) calls_[next_++].second();
    }
    double end() const { return calls_.empty() ? 0 : calls_.back().first; }

private:
    std::vector<std::pair<double, std::function<void()>>> calls_;
    size_t next_ = 0;
};

}  // namespace

void reset_stand_in() {
    g_revives = Revives{};
    // Has to run on the thread that steps the engine, because GiveReward compares its caller with
    // it.
    g_game_thread = std::this_thread::get_id();
}

const Revives& stand_in_revives() {
    return g_revives;
}

NS_REGISTER_STAND_IN(UiManagerStandIn, "Ui_manager") {
    c.op("GiveReward", &UiManagerStandIn::GiveReward);
}

std::vector<AdOp> RunResult::ads(double from, double to) const {
    std::vector<AdOp> out;
    for (const auto& j : trace) {
        if (j.value("ev", "") != "ad") continue;
        double t = j["t"].get<double>();
        // Keeps from <= t < to, with both ends moved by 1e-9 against rounding. An ad at 10.0 is
        // thus left out of ads(5, 10) and found by ads(10, 20), so adjacent windows never count it
        // twice.
        if (t < from - 1e-9 || t >= to - 1e-9) continue;
        out.push_back({t, j["frame"].get<int64_t>(), j["net"], j["kind"], j["op"], j["unit"]});
    }
    return out;
}

std::vector<AdOp> RunResult::ads_with(const std::string& op, const std::string& kind, double from,
                                      double to) const {
    std::vector<AdOp> out;
    // The operation must match exactly, while an empty kind matches every kind.
    for (auto& a : ads(from, to))
        if (a.op == op && (kind.empty() || a.kind == kind)) out.push_back(a);
    return out;
}

double RunResult::logged_at(const std::string& part) const {
    for (const auto& j : trace)
        if (j.value("ev", "") == "log" && j["msg"].get<std::string>().find(part) != std::string::npos)
            return j["t"].get<double>();
    // Stands for "not logged"; otherwise the time of the first matching line is returned.
    return -1;
}

size_t RunResult::log_count(const std::string& part) const {
    size_t n = 0;
    for (const auto& l : log)
        if (l.find(part) != std::string::npos) n++;
    return n;
}

// Reads the trace instead of the log, because the plain log lines are kept without their times.
size_t RunResult::log_count(const std::string& part, double from, double to) const {
    size_t n = 0;
    for (const auto& j : trace) {
        if (j.value("ev", "") != "log") continue;
        double t = j["t"].get<double>();
        if (t >= from - 1e-9 && t < to - 1e-9 && j["msg"].get<std::string>().find(part) != std::string::npos)
            n++;
    }
    return n;
}

RunResult run(const RunSpec& spec) {
    const fs::path real_assets = fs::path(NS_SOURCE_DIR) / "assets";
    nstest::TempDir tmp;
    // The check scene sits in an assets folder of its own; everything else is the bundled assets.
    fs::path assets = tmp.path() / "assets";
    fs::create_directories(assets / "scenes");
    fs::copy_file(fs::path(NS_SOURCE_DIR) / "tests/services/data/AdsCheck.json",
                  assets / "scenes/AdsCheck.json");
    // Linked rather than copied; scenes is left out because that folder must hold the check scene
    // alone.
    for (const char* dir : {"templates", "settings", "fonts"})
        fs::create_directory_symlink(real_assets / dir, assets / dir);

    // Passing the same data_dir to several runs lets them share saved data; otherwise the folder
    // lies in this run's own temporary one.
    fs::path data_dir = spec.data_dir.empty() ? tmp.path() / "data" : spec.data_dir;
    fs::create_directories(data_dir);
    // A given source wins over the settings text, which is then not written at all.
    std::string source =
        spec.source.empty() ? tmp.write("settings.json", spec.settings).string() : spec.source;
    std::string ads_file = spec.ads.empty() ? "" : tmp.write("ads.json", spec.ads).string();

    engine::Script script;
    if (!spec.script.empty()) {
        engine::Status s = engine::Script::parse(spec.script, "check.script", &script);
        EXPECT_TRUE(s.is_ok()) << s.message();
    }

    RunResult r;
    reset_stand_in();
    engine::Log::set_stderr_enabled(false);
    engine::Log::set_listener([&](std::string_view, std::string_view line) { r.log.emplace_back(line); });
    engine::Trace::set_listener(
        [&](const std::string& line) { r.trace.push_back(nlohmann::json::parse(line)); });
    engine::WallClock::use_run_clock(kEpoch);
    {
        engine::EngineConfig cfg;
        cfg.headless = true;
        cfg.data_dir = data_dir;
        cfg.assets_dir = assets;
        engine::Engine eng(cfg);
        // Drops assets that an earlier engine in this process may have loaded from another folder.
        engine::Assets::clear();
        engine::install_core_script_commands();
        engine::ScriptRunner* runner = nullptr;
        if (!spec.script.empty()) runner = eng.add_system(std::make_unique<engine::ScriptRunner>(script));
        // Added after the script runner, so that a frame's script commands come before its timed
        // calls.
        auto* calls = eng.add_system(std::make_unique<TimedCalls>(spec.calls));
        engine::RemoteConfigOptions rc;
        rc.source = source;
        rc.data_dir = data_dir;
        rc.timeout = spec.settings_timeout;
        eng.add_system(std::make_unique<engine::RemoteConfig>(rc));
        eng.add_system(std::make_unique<engine::UiSystem>());
        eng.add_system(std::make_unique<engine::AdNetworks>(ads_file));

        engine::Status s = eng.load_first_scene("AdsCheck");
        EXPECT_TRUE(s.is_ok()) << s.message();
        // The latest of the three ends decides: with seconds at 10, a last call at 12 and a script
        // ending at 8, the run goes on to 13. A failed scene load or a quit request ends it
        // sooner.
        double end = std::max({spec.seconds, calls->end() + 1.0, runner ? script.end_time() + 1.0 : 0.0});
        while (s && !eng.quit_requested() && eng.clock().unscaled < end - 1e-9) eng.step();
        r.revives = g_revives;
    }
    // The engine is already gone, so lines from its shutdown are in the result. The listeners
    // refer to r and must not outlast this function.
    engine::Trace::set_listener(nullptr);
    engine::Log::set_listener(nullptr);
    engine::WallClock::reset();
    // Later tests in this process need the bundled assets again, not the temporary folder or
    // anything cached from it.
    engine::Assets::set_root(real_assets);
    engine::Assets::clear();
    return r;
}

}  // namespace adstest
