/*
 * Turns control presses into button states. set_control() records which bound controls are down,
 * and refresh() recomputes the affected buttons from that set.
 */
#include "engine/input/controlsource.h"

#include <cctype>

namespace engine {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

const std::vector<std::string> kNone;

}  // namespace

ControlSource::ControlSource(const InputConfig& config) {
    for (const auto& [control, buttons] : config.keys) {
        // Names that differ only in case share one entry, so their button lists are joined.
        auto& list = bindings_[lower(control)];
        list.insert(list.end(), buttons.begin(), buttons.end());
    }
}

const std::vector<std::string>& ControlSource::buttons_of(std::string_view control) const {
    auto it = bindings_.find(lower(control));
    return it == bindings_.end() ? kNone : it->second;
}

bool ControlSource::set_control(std::string_view control, bool down) {
    std::string key = lower(control);
    auto it = bindings_.find(key);
    if (it == bindings_.end()) return false;
    // A repeated press or release leaves the set unchanged and skips the refresh, yet still
    // reports the control as bound.
    bool changed = down ? held_.insert(key).second : held_.erase(key) > 0;
    if (changed) refresh(it->second);
    return true;
}

bool ControlSource::control_held(std::string_view control) const {
    return held_.count(lower(control)) > 0;
}

void ControlSource::release_all() {
    // The set is emptied before any refresh; otherwise controls not yet handled would keep shared
    // buttons held.
    std::set<std::string, std::less<>> was;
    was.swap(held_);
    for (const auto& key : was) refresh(bindings_.at(key));
}

void ControlSource::refresh(const std::vector<std::string>& buttons) {
    for (const auto& button : buttons) {
        bool held = false;
        for (const auto& key : held_) {
            // The lookup cannot fail, since only bound controls enter held_. If two controls share
            // a button, releasing one leaves it held by the other.
            for (const auto& b : bindings_.at(key)) held = held || b == button;
            if (held) break;
        }
        set_button(button, held);
    }
}

}  // namespace engine
