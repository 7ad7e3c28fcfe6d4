/*
 * Holds the values that code sets on a source and tells the owning InputSystem when they change.
 * The setters of InputChannel store a value and call changed, which only marks the system; its
 * next read pulls the values through report. A release that comes too early is parked and carried
 * out by begin_frame, which therefore has to run before the sources are combined.
 */
#include "engine/input/inputsource.h"

#include "engine/core/time.h"
#include "engine/input/inputsystem.h"

namespace engine {

// Takes the source out of the system's list, so that no dangling pointer stays there.
InputSource::~InputSource() {
    if (system_) system_->remove_source(this);
}

void InputSource::changed() {
    if (system_) system_->mark_changed();
}

void InputChannel::set_axis(std::string_view name, float value) {
    auto it = axes_.find(name);
    if (it == axes_.end()) {
        // An absent axis already reads as 0, so storing 0 would only force a needless
        // recombination.
        if (value == 0.0f) return;
        axes_.emplace(std::string(name), value);
    } else {
        if (it->second == value) return;
        it->second = value;
    }
    changed();
}

void InputChannel::set_button(std::string_view name, bool held) {
    auto it = buttons_.find(name);
    if (it == buttons_.end()) {
        if (!held) return;
        it = buttons_.emplace(std::string(name), Button{}).first;
    }
    Button& b = it->second;
    // Between two frames the frame count already names the next frame, which the press is for.
    const int64_t frame = Time::frame_count();
    if (held) {
        if (!b.held) b.pressed_frame = frame;
        b.held = true;
        b.release_pending = false;
    } else if (b.held) {
        // Pressed and released while the count is 8, the button stays held until begin_frame sees
        // 9.
        if (b.pressed_frame >= frame)
            b.release_pending = true;
        else
            b.held = false;
    }
    changed();
}

void InputChannel::tap(std::string_view name) {
    set_button(name, true);
    set_button(name, false);
}

void InputChannel::clear() {
    if (axes_.empty() && buttons_.empty()) return;
    axes_.clear();
    buttons_.clear();
    changed();
}

float InputChannel::axis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

bool InputChannel::button(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.held;
}

void InputChannel::begin_frame() {
    bool any = false;
    const int64_t frame = Time::frame_count();
    for (auto& [name, b] : buttons_) {
        if (b.release_pending && b.pressed_frame < frame) {
            b.release_pending = false;
            b.held = false;
            any = true;
        }
    }
    if (any) changed();
}

void InputChannel::report(InputReport& out) const {
    for (const auto& [name, v] : axes_)
        if (v != 0.0f) out.axis(name, v);
    for (const auto& [name, b] : buttons_)
        if (b.held) out.button(name);
}

}  // namespace engine
