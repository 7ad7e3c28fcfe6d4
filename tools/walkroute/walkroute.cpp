// walkroute: plays the whole level on foot, as a player would, and writes what it did as a script
// (assets/demo/walk.script): from the menu into the level, then only the move and look axes, the OK
// control and the hand control. It steers along the level's paths from one place to the next, turns at
// most a few degrees a frame, stands still while a radio message or an advertisement is on screen,
// and answers each message once its line is typed and read.
//
// The run is the one `nightshore --headless --seed N --script walk.script` makes, so the script plays
// it back frame for frame.
//
//   build/walkroute [--seed N] OUTPUT

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/options.h"
#include "app/systems.h"
#include "engine/automation/script.h"
#include "engine/core/core.h"
#include "engine/core/wallclock.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/storage/prefs.h"
#include "engine/ui/text.h"
#include "game/ai_controller.h"
#include "game/crosshairraycast.h"
#include "game/ui_manager.h"
#include "game/uitypingeffect.h"

namespace {

using engine::math::Vec3;

constexpr double kHeadlessEpoch = 1780344000.0;  // as the application's headless runs
constexpr float kMaxTurn = 0.5f;                 // Mouse X / Y: 3 degrees a frame at most
constexpr float kReadAfterTyped = 1.2f;          // seconds a line is read once it is typed

// One step of the route: walk to a point, or use (look at and press the hand on) an object.
struct Leg {
    enum Kind { Walk, Use } kind;
    Vec3 at{};
    std::string object;
    float radius = 0.8f;
};

Leg W(float x, float z, float r = 0.8f) {
    return {Leg::Walk, {x, 0, z}, "", r};
}
Leg U(const std::string& object) {
    return {Leg::Use, {}, object, 0};
}

// The level's paths, from the wake point to the escape.
std::vector<Leg> Route() {
    const std::vector<Leg> door_to_jetty = {W(-6, -11), W(-8, 2), W(-14, 15), W(0, 17, 1.0f)};
    const std::vector<Leg> jetty_to_door = {W(0, 17), W(-14, 15), W(-8, 2), W(-6, -11, 0.6f)};
    std::vector<Leg> r = {
        W(-32, 6),
        W(-14, 15),
        W(-8, 2),
        W(-6, -11, 0.6f),
        W(-6, -14.5f, 0.6f),  // to the control room
        W(-8.5f, -18.2f, 0.5f),
        U("ShotGun"),  // the shotgun
        W(-6, -19.4f, 0.5f),
        U("LightBtn"),  // the lights
        W(-6, -14.5f, 0.6f),
        W(-6, -11.5f, 0.6f),
        W(4, -10),
        W(19.5f, -14.5f),
        W(21, -3),
        W(34, 6),
        W(38.5f, 12, 0.6f),
        W(43.6f, 12.2f, 0.5f),
        U("SteeringWheel"),  // the wheel in the boathouse
        W(38.5f, 12, 0.6f),
        W(34, 6),
        W(18, 14),
        W(0.2f, 17.5f, 0.6f),
        W(0.2f, 30.2f, 0.5f),
        U("SteeringPlace"),  // onto the boat
    };
    // The keys, from the cabin in the woods.
    for (const Leg& l : std::vector<Leg>{W(0.2f, 17.5f, 0.6f)}) r.push_back(l);
    for (const Leg& l : jetty_to_door) r.push_back(l);
    for (const Leg& l : {W(-22, -22), W(-33, -31), W(-35.5f, -34, 0.6f), W(-40.1f, -34, 0.5f), U("EnvKey")})
        r.push_back(l);
    for (const Leg& l : {W(-35.5f, -34, 0.6f), W(-33, -31), W(-22, -22)}) r.push_back(l);
    for (const Leg& l : door_to_jetty) r.push_back(l);
    for (const Leg& l : {W(0.2f, 17.5f, 0.6f), W(0.9f, 30.4f, 0.4f), U("KeyPlace")}) r.push_back(l);
    // The fuel from the generator shed past the tower, into the boat.
    for (const Leg& l : {W(0.2f, 17.5f, 0.6f), W(18, 14), W(34, 6), W(21, -3), W(19.5f, -14.5f), W(24, -28),
                         W(27.2f, -32.0f, 0.5f), U("EnvFuelTank"), W(24, -28), W(19.5f, -14.5f), W(21, -3),
                         W(34, 6), W(18, 14), W(0.2f, 17.5f, 0.6f), W(0.9f, 28.0f, 0.4f), U("FuelTankPlace")})
        r.push_back(l);
    return r;
}

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
float Quantise(float v) {
    return std::round(v * 20.0f) / 20.0f + 0.0f;  // no "-0"
}

class Walker : public engine::System {
public:
    explicit Walker(std::ostream& out) : out_(out), route_(Route()) {}

    bool done() const { return done_; }
    double level_loaded_at = -1, escaped_at = -1;

    void after_input() override {
        const double t = engine::Time::unscaled_time_precise();
        if (engine::SceneManager::active_scene_name() != "GamePlay") {
            if (!menu_[0] && t >= 13.0) menu_[0] = Do("click", {"PlayBtn"});
            if (!menu_[1] && t >= 13.5) menu_[1] = Do("click", {"ContinuePanelBtn"});
            return;
        }
        if (level_loaded_at < 0) level_loaded_at = t;
        Ui_manager* ui = Ui_manager::instance;
        if (!ui) return;
        if (shown("TheEnd")) {
            if (escaped_at < 0) escaped_at = t;
            if (t > escaped_at + 2 && !done_) done_ = Do("quit", {});
            return;
        }
        if (!shown("playerController") && !dead_ && !shown("BoatEndingCam")) {
            dead_ = true;
            const AI_Controller* m = AI_Controller::instance;
            if (std::getenv("WALKROUTE_VERBOSE") && m)
                std::fprintf(stderr, "%.2f killed at leg %zu; monster at (%.1f, %.1f)\n", t, next_,
                             m->transform().position().x, m->transform().position().z);
        }
        if (ui->held_by_ad() || !shown("playerController")) return Hold();
        if (shown("TextDialog")) return Read(t);
        reading_since_ = -1;
        if (next_ >= route_.size()) return Hold();
        if (Defend(t, ui)) return;
        Steer(t, route_[next_]);
    }

private:
    static bool shown(const std::string& name) {
        engine::GameObject* o = engine::ScriptCommands::find_object(name);
        return o && o->active_in_hierarchy();
    }
    // Carries out a command as a script would, and writes it down.
    bool Do(const std::string& name, std::vector<std::string> args) {
        engine::ScriptCommand c;
        c.time = engine::Time::unscaled_time_precise();
        c.name = name;
        c.args = args;
        c.file = "walkroute";
        const auto* handler = engine::ScriptCommands::find(name);
        const engine::Status done = handler ? (*handler)(c) : engine::Status::fail("no such command");
        if (!done) {
            std::fprintf(stderr, "walkroute: %s failed: %s\n", name.c_str(), done.message().c_str());
            return false;
        }
        char when[32];
        std::snprintf(when, sizeof when, "%.3f", std::floor(c.time * 1000.0) / 1000.0);
        out_ << when << " " << name;
        for (const std::string& a : args) out_ << " " << a;
        out_ << "\n";
        return true;
    }
    void Axis(const std::string& name, float value, float* last) {
        value = Quantise(value);
        if (value == *last) return;
        *last = value;
        char v[16];
        std::snprintf(v, sizeof v, "%.2f", static_cast<double>(value));
        Do("axis", {name, v});
    }
    void Hold() {
        Axis("Vertical", 0, &vertical_);
        Axis("Mouse X", 0, &turn_);
        Axis("Mouse Y", 0, &tilt_);
    }
    // A message: stand and read it; OK once it is typed and read.
    void Read(double t) {
        Hold();
        engine::GameObject* ok = engine::ScriptCommands::find_object("TextOkBtn");
        auto* typer = engine::ScriptCommands::find_object("TypeEffct");
        const UiTypingEffect* effect = typer ? typer->get_component<UiTypingEffect>() : nullptr;
        const engine::Text* text = typer ? typer->get_component<engine::Text>() : nullptr;
        const bool typed = effect && text && text->text() == effect->story;
        if (!ok || !ok->active_in_hierarchy() || !typed) {
            reading_since_ = -1;
            return;
        }
        if (reading_since_ < 0) reading_since_ = t;
        if (t - reading_since_ >= kReadAfterTyped) {
            Do("click", {"TextOkBtn"});
            reading_since_ = -1;
        }
    }
    engine::Transform* camera() const {
        engine::GameObject* c = engine::ScriptCommands::find_object("Main Camera");
        return c ? &c->transform() : nullptr;
    }
    // Turns towards `target` (yaw, and pitch when `pitch`); returns the yaw error in degrees.
    float Face(Vec3 target, bool pitch) {
        engine::Transform* cam = camera();
        if (!cam) return 180;
        const Vec3 f = cam->forward();
        const Vec3 d = target - cam->position();
        const float yaw = std::atan2(f.x, f.z) * 57.29578f;
        const float want = std::atan2(d.x, d.z) * 57.29578f;
        const float err = engine::math::delta_angle(yaw, want);
        Axis("Mouse X", Clamp(err / 6.0f * 0.5f, -kMaxTurn, kMaxTurn), &turn_);
        const float flat = std::sqrt(f.x * f.x + f.z * f.z);
        const float up = std::atan2(f.y, flat) * 57.29578f;
        const float want_up = pitch ? std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * 57.29578f : -4.0f;
        Axis("Mouse Y", Clamp((want_up - up) / 6.0f * 0.5f, -kMaxTurn, kMaxTurn), &tilt_);
        return err;
    }
    // The monster comes for the player and the shotgun is in hand: stand, turn to it and shoot when
    // it can be hit (in sight, a shell loaded), which sends it away; stand while it runs off close by.
    // Returns true while doing so.
    bool Defend(double t, const Ui_manager* ui) {
        const AI_Controller* monster = AI_Controller::instance;
        if (!monster || !ui->GunEquipt) return false;
        const bool at_player = monster->Target && monster->Target->target == monster->Player;
        const bool coming = at_player && monster->disfromPlayer < 12.0f;
        const bool fleeing_close = !at_player && monster->AttackHitRun && monster->disfromPlayer < 9.0f;
        if (!fleeing_close && !coming) return false;
        Axis("Vertical", 0, &vertical_);
        const Vec3 body = monster->transform().position() + Vec3(0, 1.2f, 0);
        const float err = Face(body, true);
        if (!coming || std::abs(err) > 2.5f || t - last_shot_ < 1.0 || !Loaded(ui) || !InSight(body))
            return true;
        Do("tap", {"Fire1"});
        last_shot_ = t;
        if (std::getenv("WALKROUTE_VERBOSE"))
            std::fprintf(stderr, "%.2f shot at the monster, %.1f away\n", t, monster->disfromPlayer);
        return true;
    }
    static bool Loaded(const Ui_manager* ui) {
        for (const engine::GameObject* c : ui->Cartiges)
            if (c && c->active_in_hierarchy()) return true;
        return false;
    }
    bool InSight(Vec3 body) const {
        engine::Transform* cam = camera();
        if (!cam) return false;
        const Vec3 d = body - cam->position();
        engine::RaycastHit hit;
        if (!engine::Physics::raycast(cam->position(), glm::normalize(d), glm::length(d) + 1.0f, &hit) ||
            !hit.collider)
            return false;
        return hit.collider->game_object().tag() == "flesh";
    }
    void Steer(double t, const Leg& leg) {
        engine::GameObject* body = engine::ScriptCommands::find_object("playerController");
        const Vec3 p = body->transform().position();
        if (leg.kind == Leg::Walk) {
            const float dx = leg.at.x - p.x, dz = leg.at.z - p.z;
            if (std::sqrt(dx * dx + dz * dz) < leg.radius) {
                if (std::getenv("WALKROUTE_VERBOSE"))
                    std::fprintf(stderr, "%.2f leg %zu reached (%.1f, %.1f)\n", t, next_, p.x, p.z);
                ++next_;
                return;
            }
            Vec3 aim = leg.at;
            aim.y = camera() ? camera()->position().y : 1.6f;
            const float err = Face(aim, false);
            Axis("Vertical", std::abs(err) < 35 ? 1.0f : 0.0f, &vertical_);
            return;
        }
        Axis("Vertical", 0, &vertical_);
        engine::GameObject* target = engine::ScriptCommands::find_object(leg.object);
        if (!target) return;
        Face(target->transform().position(), true);
        engine::GameObject* main = engine::ScriptCommands::find_object("Main Camera");
        const auto* ray = main ? main->get_component<CrossHairRayCast>() : nullptr;
        const bool aimed = ray && ray->DrawerObj == target && shown("HandBtn");
        if (!aimed) {
            aimed_since_ = -1;
            return;
        }
        if (aimed_since_ < 0) aimed_since_ = t;
        if (t - aimed_since_ >= 0.3) {
            Axis("Mouse X", 0, &turn_);
            Axis("Mouse Y", 0, &tilt_);
            Do("click", {"HandBtn"});
            if (std::getenv("WALKROUTE_VERBOSE"))
                std::fprintf(stderr, "%.2f used %s\n", t, leg.object.c_str());
            aimed_since_ = -1;
            ++next_;
        }
    }

    std::ostream& out_;
    std::vector<Leg> route_;
    size_t next_ = 0;
    bool menu_[2] = {false, false};
    bool done_ = false, dead_ = false;
    float vertical_ = 0, turn_ = 0, tilt_ = 0;
    double reading_since_ = -1, aimed_since_ = -1, last_shot_ = -10;
};

}  // namespace

int main(int argc, char** argv) {
    app::Options opt;
    opt.headless = true;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seed" && i + 1 < argc)
            opt.seed = std::stoull(argv[++i]);
        else
            output = a;
    }
    if (output.empty()) {
        std::fprintf(stderr, "usage: walkroute [--seed N] OUTPUT\n");
        return 2;
    }
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("walkroute-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    opt.data_dir = data.string();
    if (engine::Status s = engine::Prefs::open(data); !s) {
        std::fprintf(stderr, "walkroute: %s\n", s.message().c_str());
        return 2;
    }
    std::ostringstream lines;
    double loaded = -1, escaped = -1;
    {
        engine::EngineConfig cfg;
        cfg.headless = true;
        cfg.repeatable = true;
        cfg.frame_time = 1.0 / opt.fps;
        cfg.seed = opt.seed;
        cfg.data_dir = data;
        engine::WallClock::use_run_clock(kHeadlessEpoch);
        engine::Engine eng(cfg);
        engine::install_core_script_commands();
        Walker* walker = eng.add_system(std::make_unique<Walker>(lines));
        engine::Status s = app::install_systems(eng, opt);
        if (s) s = eng.load_first_scene("Splash");
        if (!s) {
            std::fprintf(stderr, "walkroute: %s\n", s.message().c_str());
            return 2;
        }
        while (!eng.quit_requested() && eng.clock().unscaled < 900) eng.step();
        loaded = walker->level_loaded_at;
        escaped = walker->escaped_at;
    }
    engine::Prefs::close();
    std::filesystem::remove_all(data);
    if (escaped < 0) {
        std::fprintf(stderr, "walkroute: the route did not reach the end (seed %llu)\n",
                     static_cast<unsigned long long>(opt.seed));
        std::ofstream(output) << lines.str();
        return 1;
    }
    std::ofstream out(output);
    out << "# The whole level on foot, as `nightshore --demo` plays it: from the menu into the level, then "
           "only\n"
           "# the move and look axes, the OK control and the hand control (no teleport). Written by\n"
           "# tools/walkroute (seed "
        << opt.seed << "); the level loads at " << loaded << " s and the victory panel shows at " << escaped
        << " s.\n"
        << lines.str();
    std::printf("level %.2f s, victory panel %.2f s: %.1f s on foot\n", loaded, escaped, escaped - loaded);
    return 0;
}
