#include "player/lookcommon.h"

#include "common/shared.h"
#include "engine/core/time.h"
#include "engine/input/input.h"

namespace look {

float ease_fraction(float total_offset, float smooth_factor, float dt) {
    if (!(smooth_factor > 0)) return 1.0f;
    const float f = clamp_range(total_offset * smooth_factor, 1.0f, smooth_factor);
    return SteadyFraction(f * dt * 25.0f / smooth_factor, dt);
}

void update_cursor(bool& stop) {
    // While the game's time stands still (the end panels) nothing is looked at: the cursor is left
    // free for the panel's controls.
    if (engine::Time::time_scale() == 0.0f) {
        release_cursor();
        return;
    }
    // One flip per press: flipping every frame the key is held would leave the state to chance.
    if (engine::Input::get_button_down("Escape")) stop = !stop;
    if (stop) {
        engine::Input::set_cursor_lock_mode(engine::CursorLockMode::Confined);
        engine::Input::set_cursor_visible(true);
    } else {
        engine::Input::set_cursor_lock_mode(engine::CursorLockMode::Locked);
        engine::Input::set_cursor_visible(false);
    }
}

void release_cursor() {
    engine::Input::set_cursor_lock_mode(engine::CursorLockMode::None);
    engine::Input::set_cursor_visible(true);
}

float LookComponent::ClampAngle(float angle, float min, float max) {
    return ::ClampAngle(angle, min, max);
}

void LookComponent::on_disable() {
    release_cursor();
}

void LookComponent::keep_rest(engine::math::Quat& rest) {
    if (rest_known_) return;
    rest = transform().local_rotation();
    rest_known_ = true;
}

}  // namespace look
