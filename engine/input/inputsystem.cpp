/*
 * Combines what the sources report into named axes and buttons and answers the game's reads from
 * that state. At the start of a frame the sources publish their values and are combined; at its
 * end the result is saved as the base for the next frame's button edges and smoothing. Reads
 * settle the state first, so a source that changes in mid-frame can be taken in before the answer
 * is given. The script commands at the end feed the same path through the system's own script
 * source.
 */
#include "engine/input/inputsystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/automation/script.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"

namespace engine {

// Gathers what the sources report into the system's axes and buttons.
class InputSystem::Combiner : public InputReport {
public:
    explicit Combiner(InputSystem& s) : s_(s) {}
    // Keeps the report of largest magnitude after scaling: 0.4 followed by -0.7 leaves -0.7. The
    // test is strict, so of two equal magnitudes the first source's stays. This relies on combine
    // setting `reported` to 0 beforehand. An axis nobody declared is added on the spot.
    void axis(std::string_view name, float value) override {
        value *= s_.axis_scale(name, touch_);
        auto it = s_.axes_.find(name);
        if (it == s_.axes_.end()) {
            s_.declare_axis(name);
            it = s_.axes_.find(name);
        }
        if (std::fabs(value) > std::fabs(it->second.reported)) it->second.reported = value;
    }
    void button(std::string_view name) override {
        auto it = s_.buttons_.find(name);
        if (it == s_.buttons_.end()) it = s_.buttons_.emplace(std::string(name), ButtonState{}).first;
        it->second.held = true;
    }

    bool touch_ = false;  // the source reporting now is a touch source

private:
    InputSystem& s_;
};

// What a device hands over while the gate is closed: only the names that pass.
class GatedReport : public InputReport {
public:
    // Both arguments are kept as references and must outlive this object; combine creates it on
    // the stack for a single pass.
    GatedReport(InputReport& out, const std::set<std::string, std::less<>>& passing)
        : out_(out), passing_(passing) {}
    void axis(std::string_view name, float value) override {
        if (passing_.count(name)) out_.axis(name, value);
    }
    void button(std::string_view name) override {
        if (passing_.count(name)) out_.button(name);
    }

private:
    InputReport& out_;
    const std::set<std::string, std::less<>>& passing_;
};

namespace {

float smooth(const AxisConfig& c, float value, float raw, float dt) {
    if (raw != 0.0f) {
        if (c.snap && value != 0.0f && (value > 0.0f) != (raw > 0.0f)) value = 0.0f;
        return math::move_towards(value, raw, c.sensitivity * dt);
    }
    return math::move_towards(value, 0.0f, c.gravity * dt);
}

}  // namespace

InputSystem::InputSystem(InputConfig config) : config_(std::move(config)) {
    for (const auto& b : config_.buttons) buttons_.emplace(b, ButtonState{});
    for (const auto& a : config_.axes) {
        AxisState s;
        s.config = a;
        axes_.emplace(a.name, std::move(s));
        // Buttons named only by an axis get a state as well. emplace leaves existing entries
        // alone, so a button that is also in the list keeps a single state.
        for (const auto* list : {&a.positive, &a.negative})
            for (const auto& b : *list) buttons_.emplace(b, ButtonState{});
    }
    add_source(&script_);
    install_input_script_commands();
}

InputSystem* InputSystem::find() {
    Engine* e = Engine::current();
    return e ? e->system<InputSystem>() : nullptr;
}

InputSystem::~InputSystem() {
    // The sources are held by plain pointer and may outlive the system, so none may keep pointing
    // back to it.
    for (InputSource* s : sources_) s->system_ = nullptr;
    sources_.clear();
}

// The names are declared even when the source is null or already added here. A source belongs to
// one system at a time, so adding it takes it away from another.
void InputSystem::add_source(InputSource* source, std::initializer_list<std::string_view> axes,
                             std::initializer_list<std::string_view> buttons) {
    for (std::string_view a : axes) declare_axis(a);
    for (std::string_view b : buttons) declare_button(b);
    if (!source || source->system_ == this) return;
    // Must come before the assignment below, because remove_source sets system_ to null.
    if (source->system_) source->system_->remove_source(source);
    source->system_ = this;
    sources_.push_back(source);
    dirty_ = true;
}

// Marks the sources that the closed gate holds back. The mark is separate from being added, and
// has no effect until the source is in sources_.
void InputSystem::set_device(InputSource* source, bool device) {
    if (device)
        devices_.insert(source);
    else
        devices_.erase(source);
    dirty_ = true;
}

void InputSystem::set_device_gate(bool open, std::set<std::string, std::less<>> passing) {
    if (open == gate_open_ && passing == passing_) return;
    // Taken up when the next frame combines the sources, not in the middle of this one.
    gate_open_ = open;
    passing_ = std::move(passing);
}

void InputSystem::remove_source(InputSource* source) {
    // Dropped before the early return, so that devices_ does not keep the pointer of a source that
    // was marked but not added.
    devices_.erase(source);
    auto it = std::find(sources_.begin(), sources_.end(), source);
    if (it == sources_.end()) return;
    sources_.erase(it);
    source->system_ = nullptr;
    dirty_ = true;
}

void InputSystem::declare_axis(std::string_view name) {
    if (axes_.count(name)) return;
    AxisState s;
    s.config.name = std::string(name);
    // Undeclared axes have no configured buttons or rates, so they pass the reported value through
    // unsmoothed, apart from the default dead zone.
    s.config.analog = true;
    axes_.emplace(std::string(name), std::move(s));
}

void InputSystem::declare_button(std::string_view name) {
    if (!buttons_.count(name)) buttons_.emplace(std::string(name), ButtonState{});
}

void InputSystem::render() {
    // End of the frame: its state is what the next frame's edges and smoothing start from. A read
    // between two frames shows this state, or, after a source changed, a preview of the next frame.
    settle();
    // combine compares and smooths against these copies, not against its own last result.
    // Combining several times in one frame therefore neither loses a press nor moves an axis
    // further than one frame's step.
    for (auto& [name, b] : buttons_) b.held_last_frame = b.held;
    for (auto& [name, a] : axes_) a.value_at_frame_start = a.value;
}

void InputSystem::begin_frame() {
    // Unscaled time keeps the axes moving while the time scale is 0, for example in a paused game.
    frame_dt_ = Time::unscaled_delta_time();
    // Loops over a copy, because a source's begin_frame may add or remove sources and so change
    // sources_.
    for (InputSource* s : std::vector<InputSource*>(sources_)) s->begin_frame();
    combine();
}

// Rebuilds the state from nothing: clear, gather the reports, find the button edges, then work out
// the axes. The axes come last because their digital part reads the held flags of all buttons.
void InputSystem::combine() {
    dirty_ = false;
    for (auto& [name, b] : buttons_) b.held = false;
    for (auto& [name, a] : axes_) a.reported = 0.0f;
    Combiner c(*this);
    GatedReport gated(c, passing_);
    for (InputSource* s : sources_) {
        // Set for gated sources too, since GatedReport passes its names on to this combiner.
        c.touch_ = s->touch();
        if (!gate_open_ && devices_.count(s))
            s->report(gated);
        else
            s->report(c);
    }
    const int64_t frame = Time::frame_count();
    for (auto& [name, b] : buttons_) {
        b.down = b.held && !b.held_last_frame;
        b.up = !b.held && b.held_last_frame;
        // The frame check keeps a later combine in the same frame from assigning the press to
        // another physics step.
        if (b.down && b.down_frame != frame) {
            // A new press: the physics step under way sees it, or else the next one.
            b.down_frame = frame;
            // With 7 steps begun, a press found inside step 7 gets 7, and one found between steps
            // gets 8.
            b.down_step = Time::fixed_step_count() + (Time::in_fixed_step() ? 0 : 1);
        }
    }
    auto held = [this](const std::vector<std::string>& names) {
        for (const auto& n : names) {
            auto it = buttons_.find(n);
            if (it != buttons_.end() && it->second.held) return true;
        }
        return false;
    };
    for (auto& [name, a] : axes_) {
        const AxisConfig& cfg = a.config;
        // Opposite buttons held together cancel out to 0.
        float digital = (held(cfg.positive) ? 1.0f : 0.0f) - (held(cfg.negative) ? 1.0f : 0.0f);
        // The stronger of the two wins, and the reported value wins a tie: a stick at 0.3 gives
        // way to a held button's 1, while a reported -1 beats a button's +1.
        float raw = std::fabs(a.reported) >= std::fabs(digital) ? a.reported : digital;
        if (std::fabs(raw) < cfg.dead) raw = 0.0f;
        a.raw = raw;
        a.value = cfg.analog ? raw : smooth(cfg, a.value_at_frame_start, raw, frame_dt_);
    }
}

void InputSystem::set_axis_scale(std::string_view axis, float device, float touch) {
    auto it = scales_.find(axis);
    if (it == scales_.end()) it = scales_.emplace(std::string(axis), Scale{}).first;
    // Setting the same scale again, even every frame, does not force another combine.
    if (it->second.device == device && it->second.touch == touch) return;
    it->second = Scale{device, touch};
    dirty_ = true;
}

float InputSystem::axis_scale(std::string_view axis, bool touch) const {
    auto it = scales_.find(axis);
    if (it == scales_.end()) return 1.0f;
    return touch ? it->second.touch : it->second.device;
}

void InputSystem::unknown(std::string_view what, std::string_view name) {
    // The kind is part of the key, so a name is logged once as an axis and once as a button,
    // however often it is read.
    std::string key = std::string(what) + ":" + std::string(name);
    if (!logged_.insert(key).second) return;
    Log::warning("input: no " + std::string(what) + " named '" + std::string(name) + "'; it reads as " +
                 (what == "axis" ? "0" : "not held"));
}

const InputSystem::ButtonState* InputSystem::find_button(std::string_view name) {
    settle();
    auto it = buttons_.find(name);
    if (it == buttons_.end()) {
        unknown("button", name);
        return nullptr;
    }
    return &it->second;
}

float InputSystem::read_axis(std::string_view name, bool raw) {
    settle();
    // Axes come before buttons of the same name. A button read as an axis gives 1 or 0 without
    // smoothing, whichever value was asked for.
    if (auto it = axes_.find(name); it != axes_.end()) return raw ? it->second.raw : it->second.value;
    if (auto it = buttons_.find(name); it != buttons_.end()) return it->second.held ? 1.0f : 0.0f;
    unknown("axis", name);
    return 0.0f;
}

bool InputSystem::button(std::string_view name) {
    const ButtonState* b = find_button(name);
    return b && b->held;
}

bool InputSystem::button_down(std::string_view name) {
    const ButtonState* b = find_button(name);
    if (!b) return false;
    // Inside physics the press belongs to one numbered step, so several steps in a frame do not
    // each see it. If a frame runs no step, the press still shows in the next step that runs.
    if (Time::in_fixed_step()) return b->down_step == Time::fixed_step_count();
    return b->down;
}

bool InputSystem::button_up(std::string_view name) {
    const ButtonState* b = find_button(name);
    return b && b->up;
}

namespace {

Result<InputSystem*> script_input() {
    if (InputSystem* s = InputSystem::find()) return s;
    return Status::fail("this run has no input system");
}

// A script's name for an input: as written, else with underscores read as spaces.
std::string script_name(const std::string& word, bool (InputSystem::*known)(std::string_view) const,
                        const InputSystem& s) {
    // Mouse_X is tried as it stands, then as "Mouse X". If neither is known, the empty result
    // tells the command to fail.
    if ((s.*known)(word)) return word;
    std::string spaced = word;
    std::replace(spaced.begin(), spaced.end(), '_', ' ');
    return (s.*known)(spaced) ? spaced : std::string();
}

Status button_command(const ScriptCommand& c) {
    Result<InputSystem*> s = script_input();
    if (!s) return s.status();
    const std::string name = script_name(c.args[0], &InputSystem::has_button, **s);
    if (name.empty()) return Status::fail("no button named '" + c.args[0] + "'");
    InputChannel& ch = (*s)->script_source();
    if (c.name == "press")
        ch.set_button(name, true);
    else if (c.name == "release")
        ch.set_button(name, false);
    else
        ch.tap(name);
    return Status::ok();
}

}  // namespace

// The handlers hold no input system; they look up the current one each time they run, and fail
// with a message when there is none.
void install_input_script_commands() {
    ScriptCommands::set("axis", [](const ScriptCommand& c) {
        Result<InputSystem*> s = script_input();
        if (!s) return s.status();
        const std::string name = script_name(c.args[0], &InputSystem::has_axis, **s);
        if (name.empty()) return Status::fail("no axis named '" + c.args[0] + "'");
        (*s)->script_source().set_axis(name, std::strtof(c.args[1].c_str(), nullptr));
        return Status::ok();
    });
    for (const char* name : {"press", "release", "tap"}) ScriptCommands::set(name, button_command);
}

// Gives the combined source value after scaling but before buttons, dead zone and smoothing. An
// unknown name gives 0 without a warning.
float InputSystem::axis_reported(std::string_view name) {
    settle();
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second.reported;
}

std::vector<std::string> InputSystem::axis_names() const {
    std::vector<std::string> out;
    for (const auto& [name, a] : axes_) out.push_back(name);
    return out;
}

std::vector<std::string> InputSystem::button_names() const {
    std::vector<std::string> out;
    for (const auto& [name, b] : buttons_) out.push_back(name);
    return out;
}

}  // namespace engine
