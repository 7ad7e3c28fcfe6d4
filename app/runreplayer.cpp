/*
 * Replays a recorded run in four steps that depend on each other: `load` reads the recording,
 * `prepare` turns its header into options and a temporary data folder, `attach` queues the
 * recorded answers, and `play` feeds each frame's events to the devices before stepping the
 * engine. The clock and settings taps are process-wide, so their queues live in one shared
 * `Answers` rather than in the replayer. When a script is wanted, lines are gathered during play
 * and sorted and written at the end. The destructor removes the taps and the folder, so the
 * replayer has to outlive the run that uses them.
 */
#include "app/runreplayer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <vector>

#include "app/buildinfo.h"
#include "app/exitstatus.h"
#include "engine/automation/script.h"
#include "engine/core/core.h"
#include "engine/core/wallclock.h"
#include "engine/input/inputsystem.h"
#include "engine/platform/deviceinput.h"
#include "engine/sdk/remoteconfig.h"
#include "engine/storage/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/uisystem.h"

namespace app {

namespace fs = std::filesystem;
using engine::RecordedEvent;
using Kind = RecordedEvent::Kind;

namespace {

// What the recorded run's taps answered, handed out in the order they were asked.
struct Answers {
    // Held by `attach` while it refills both queues and by the taps around each pop.
    std::mutex mu;
    std::deque<RecordedEvent> reads;
    std::deque<double> clock;
};
// The taps capture nothing and reach the queues through here; attaching a second replayer
// therefore replaces the first one's answers.
Answers& answers() {
    static Answers a;
    return a;
}

// The flush pushes buffered text out before the result is judged, so a write that fails late still
// gives false.
bool write_file(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    return out && (out << text) && out.flush();
}

// Spaces separate the parts of a script line, so a name such as "Look X" goes out as "Look_X".
std::string script_word(std::string name) {
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
}

// Six significant digits: 1/60 becomes 0.0166667 and 1234.5678 becomes 1234.57.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

}  // namespace

// `out` is assigned only after every check has passed; on failure the caller's pointer keeps what
// it had.
engine::Status RunReplayer::load(const std::string& path, std::unique_ptr<RunReplayer>* out) {
    std::unique_ptr<RunReplayer> r(new RunReplayer());
    r->path_ = path;
    if (engine::Status s = engine::Recording::load(path, &r->rec_); !s) return s;
    const std::string made_by = r->rec_.header["version"].get<std::string>();
    if (made_by != game_version())
        return engine::Status::fail(path + ": recorded by nightshore " + made_by + "; this is nightshore " +
                                    game_version() + ", which cannot replay it");
    // `prepare` walks this array without checking it again, except that it skips elements that are
    // not strings.
    if (!r->rec_.header.contains("args") || !r->rec_.header["args"].is_array())
        return engine::Status::fail(path + ": damaged (the header has no command line)");
    *out = std::move(r);
    return engine::Status::ok();
}

RunReplayer::~RunReplayer() {
    engine::WallClock::set_tap(nullptr);
    engine::RemoteConfig::set_source_tap(nullptr);
    if (!data_dir_.empty()) {
        // With an error code, a folder that cannot be removed does not throw out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(data_dir_, ec);
    }
}

// The pointer leads into the header held by `rec_`, so it is good only while this replayer lives.
// An entry that is not a text gives null, like a missing one.
const std::string* RunReplayer::file(const std::string& name) const {
    const auto files = rec_.header.find("files");
    if (files == rec_.header.end() || !files->is_object()) return nullptr;
    const auto f = files->find(name);
    return f == files->end() ? nullptr : f->get_ptr<const std::string*>();
}

// `run` is written only at the end. A failure after the folder is made leaves its path in
// `data_dir_`, so the destructor still removes it.
engine::Status RunReplayer::prepare(const Options& replay, Options* run) {
    std::vector<std::string> args;
    for (const auto& a : rec_.header["args"])
        if (a.is_string()) args.push_back(a.get<std::string>());
    engine::Result<Options> parsed = parse_options(args);
    if (!parsed) return parsed.status().prefixed(path_ + ": its command line: ");
    Options o = std::move(parsed).value();
    o.headless = true;
    // How much the replay says on standard error is the replaying command line's choice.
    o.quiet = replay.quiet;
    o.verbose = replay.verbose;
    o.trace = replay.trace;
    o.screenshot = replay.screenshot;
    // The recorded command line may itself have asked for a recording; kept, that option would
    // make the replay record too, perhaps over the file it came from.
    o.record.clear();
    o.replay.clear();
    o.to_script.clear();
    to_script_ = replay.to_script;

    // `mkdtemp` replaces the six X's in place, so afterwards `tmpl` holds the real folder name.
    std::string tmpl = (fs::temp_directory_path() / "nightshore-replay-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return engine::Status::fail(tmpl + ": no folder for the replay's data");
    data_dir_ = tmpl;
    o.data_dir = data_dir_.string();
    if (engine::Status s = engine::Prefs::open(data_dir_); !s) return s;
    // A header without "prefs" yields null here, which is no object, so no keys are set.
    const auto& prefs = rec_.header["prefs"];
    // Only whole numbers that fit 32 bits are stored; 3000000000, for one, is skipped rather than
    // cut down.
    if (prefs.is_object())
        for (const auto& [key, value] : prefs.items())
            if (value.is_number_integer() && value.get<int64_t>() >= INT32_MIN &&
                value.get<int64_t>() <= INT32_MAX)
                engine::Prefs::set_int(key, static_cast<int32_t>(value.get<int64_t>()));
    engine::Prefs::close();
    if (const std::string* cache = file("settings-cache.json"))
        if (!write_file(data_dir_ / engine::RemoteConfig::kCacheFile, *cache))
            return engine::Status::fail(data_dir_.string() + ": the replay's data cannot be written");
    if (const std::string* bindings = file("input.json"))
        if (!write_file(data_dir_ / "input.json", *bindings))
            return engine::Status::fail(data_dir_.string() + ": the replay's data cannot be written");
    // The recorded option names a file that may have changed or gone since, so the kept copy takes
    // its place.
    if (const std::string* ads = file("ads")) {
        o.ads = (data_dir_ / "ads.json").string();
        if (!write_file(o.ads, *ads)) return engine::Status::fail(o.ads + ": cannot be written");
    }
    // Opened before the run so that a bad path fails early; from here on, the open stream is what
    // tells `play` to gather script lines.
    if (!to_script_.empty()) {
        script_out_.open(to_script_);
        if (!script_out_) return engine::Status::fail(to_script_ + ": the script cannot be written");
    }
    *run = o;
    return engine::Status::ok();
}

void RunReplayer::attach(engine::Engine& engine) {
    // Deliveries are looked up by ticket, while reads and clock values are matched by order alone,
    // so those must be queued in frame and event order.
    std::map<engine::Dispatcher::Ticket, double> times;
    Answers& a = answers();
    std::lock_guard lock(a.mu);
    a.reads.clear();
    a.clock.clear();
    for (const auto& f : rec_.frames)
        for (const auto& e : f.events) {
            if (e.kind == Kind::Delivery) times[static_cast<engine::Dispatcher::Ticket>(e.id)] = e.value;
            if (e.kind == Kind::SourceRead) a.reads.push_back(e);
            if (e.kind == Kind::WallClock) a.clock.push_back(e.value);
        }
    engine.dispatcher().set_delivery_times(std::move(times));
    engine::WallClock::set_tap([](double v) {
        Answers& a = answers();
        std::lock_guard lock(a.mu);
        // Once the recorded values are used up, the value handed in passes through; the settings
        // tap below fails instead.
        if (a.clock.empty()) return v;
        v = a.clock.front();
        a.clock.pop_front();
        return v;
    });
    engine::RemoteConfig::set_source_tap([](const auto&, std::string* text) {
        Answers& a = answers();
        std::lock_guard lock(a.mu);
        if (a.reads.empty()) return engine::Status::fail("the recording holds no more answers");
        RecordedEvent e = std::move(a.reads.front());
        a.reads.pop_front();
        // A read that failed in the recorded run fails again with the same text, leaving `text`
        // untouched.
        if (!e.on) return engine::Status::fail(e.text);
        *text = std::move(e.text);
        return engine::Status::ok();
    });
}

void RunReplayer::check_probe(const RecordedEvent& e, int64_t frame) {
    engine::GameObject* o = engine::ScriptCommands::find_object(rec_.header.value("probed", std::string()));
    if (!o || diverged_) return;
    const auto p = o->transform().position();
    // Compared exactly, with no tolerance: the replay is meant to repeat the run bit for bit, so
    // the smallest drift counts.
    if (p.x == e.x && p.y == e.y && p.z == e.z) return;
    diverged_ = true;
    char where[256];
    std::snprintf(where, sizeof where, "the player is at (%g, %g, %g), recorded at (%g, %g, %g)", p.x, p.y,
                  p.z, e.x, e.y, e.z);
    engine::Log::report(engine::LogLevel::error, path_ + ": the replay parts from the recording at frame " +
                                                     std::to_string(frame) + ": " + where);
}

void RunReplayer::write_script_line(double t, const std::string& line) {
    script_lines_.emplace_back(t, line);
}

void RunReplayer::finish_script() {
    // The recorded run's own script said more than input (teleports, probes, clicks): that stays.
    if (const std::string* text = file("script")) {
        engine::Script original;
        if (engine::Script::parse(*text, "script", &original))
            for (const auto& c : original.commands()) {
                // `note_input` has already written what these commands did to the controls;
                // keeping them would give the same input twice.
                if (c.name == "axis" || c.name == "press" || c.name == "release" || c.name == "tap") continue;
                std::string line = c.name;
                for (const auto& a : c.args) line += " " + a;
                script_lines_.emplace_back(c.time, line);
            }
    }
    // Stable, so lines with equal times keep the order they were added in, as when one button is
    // let go and another pressed in the same frame.
    std::stable_sort(script_lines_.begin(), script_lines_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    script_out_ << "# What a recorded run's player did, as a script.\n";
    for (const auto& [t, line] : script_lines_) script_out_ << number(t) << ' ' << line << '\n';
    script_out_.flush();
}

// Writes changes only: a button held for three frames gives one press and one release. The maps
// start at false and 0, so a control at rest on first sight writes nothing.
void RunReplayer::note_input(engine::Engine& engine, double t) {
    engine::InputSystem* input = engine.system<engine::InputSystem>();
    if (!input) return;
    for (const std::string& name : input->button_names()) {
        const bool held = input->button(name);
        bool& seen = buttons_seen_[name];
        if (held != seen) write_script_line(t, (held ? "press " : "release ") + script_word(name));
        seen = held;
    }
    for (const std::string& name : input->axis_names()) {
        const float v = input->axis_reported(name);
        float& seen = axes_seen_[name];
        if (v != seen) write_script_line(t, "axis " + script_word(name) + " " + number(v));
        seen = v;
    }
}

// Runs before the event is applied and the frame stepped, so the interface is searched as the
// previous frame left it.
void RunReplayer::note_pointer(engine::Engine& engine, const RecordedEvent& e, double t) {
    engine::UiSystem* ui = engine.system<engine::UiSystem>();
    if (!ui) return;
    const bool mouse = e.kind == Kind::MouseButton;
    if (!mouse && e.kind != Kind::TouchDown && e.kind != Kind::TouchUp) return;
    // A locked cursor's buttons are controls, not touches.
    const auto* input = engine.system<engine::InputSystem>();
    if (mouse && input && input->cursor_lock_mode() == engine::CursorLockMode::Locked) return;
    // Touches are shifted by 100 to keep them apart from mouse buttons in `pressed_`: button 0 is
    // key 0, finger 0 is key 100.
    const int key = mouse ? static_cast<int>(e.id) : 100 + static_cast<int>(e.id);
    const bool down = mouse ? e.on : e.kind == Kind::TouchDown;
    if (down) {
        const engine::math::Vec2 screen = ui->screen_size();
        // Mouse positions are in window coordinates, touches are fractions of the screen: a touch
        // at (0.5, 0.25) on 1920 by 1080 lands at (960, 270).
        const engine::math::Vec2 at = mouse ? engine::math::Vec2(e.x * scale_x_, e.y * scale_y_)
                                            : engine::math::Vec2(e.x * screen.x, e.y * screen.y);
        engine::UiControl* c = ui->control_at(at);
        pressed_[key] = dynamic_cast<engine::Button*>(c) ? c : nullptr;
        return;
    }
    auto it = pressed_.find(key);
    if (it == pressed_.end()) return;
    // The button may have been destroyed between press and release, and a press beside any button
    // was stored as null.
    if (it->second && engine::alive(it->second))
        write_script_line(t, "click " + it->second->game_object().name());
    pressed_.erase(it);
}

int RunReplayer::play(engine::Engine& engine) {
    engine::DeviceInput devices(engine);
    for (const auto& f : rec_.frames) {
        // Taken before the step, so a frame's script lines carry the time at which its input
        // arrived.
        const double t = engine.clock().unscaled;
        for (const auto& e : f.events) {
            // The step comes later in the loop, so the probe is compared with the position the
            // previous step left.
            if (e.kind == Kind::Probe) check_probe(e, engine.clock().frame);
            if (e.kind == Kind::Screen) {
                scale_x_ = e.y;
                scale_y_ = e.z;
            }
            if (script_out_.is_open()) note_pointer(engine, e, t);
            devices.apply(e);
        }
        // Checked after the events, so those of a last frame without a step, a probe among them,
        // are still handled.
        if (!f.stepped || engine.quit_requested()) break;
        engine.step(f.dt);
        if (script_out_.is_open()) note_input(engine, t);
    }
    if (script_out_.is_open()) finish_script();
    if (!rec_.complete)
        engine::Log::report(engine::LogLevel::warning,
                            path_ + ": the recording was cut short; it was played as far as it goes");
    // A difference does not stop the play; it only changes the exit status.
    return diverged_ ? kExitReplayParted : kExitOk;
}

}  // namespace app
