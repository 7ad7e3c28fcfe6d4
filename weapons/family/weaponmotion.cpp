/*
 * Holds the stateless helpers that weapons call for input, view, links and pose. The motion
 * helpers each make one frame's step toward a target, so callers repeat them every frame. What
 * must last between calls, such as the last ready frame, belongs to the caller.
 */
#include "weapons/family/weaponmotion.h"

#include <algorithm>

#include "common/shared.h"
#include "engine/input/input.h"
#include "weapons/handling/weaponselector.h"

namespace {
constexpr float kPullThreshold = 0.1f;

// Closes 2 / 60 of the gap every 1/60 s, at any frame rate.
float approach(float current, float target) {
    // From 65 toward 35, one frame of 1/60 s closes 1 of the 30 degrees and gives 64.
    const float t = SteadyFraction(2.0f * engine::Time::delta_time(), engine::Time::delta_time());
    return current + (target - current) * t;
}
}  // namespace

bool Pulled(std::string_view control) {
    // The comparison is strict and one-sided: an axis at exactly 0.1 or at a negative value does
    // not count.
    return engine::Input::get_button(control) || engine::Input::get_axis(control) > kPullThreshold;
}

void ApproachFieldsOfView(float main_target, engine::Camera* weaponcamera, float weapon_target) {
    if (engine::Camera* main = engine::Camera::main())
        main->field_of_view = approach(main->field_of_view, main_target);
    if (weaponcamera) weaponcamera->field_of_view = approach(weaponcamera->field_of_view, weapon_target);
}

void FindRigLinks(engine::Transform& weapon, engine::Transform** player, engine::Camera** weaponcamera,
                  engine::Transform** recoilCamera) {
    // The walk starts at the parent and goes up to the root. A link already set is kept, so the
    // nearest match wins, and a null argument skips that search.
    for (engine::Transform* t = weapon.parent(); t; t = t->parent()) {
        engine::GameObject& o = t->game_object();
        if (player && !*player && o.get_component<weaponselector>()) *player = t;
        if (weaponcamera && !*weaponcamera) *weaponcamera = o.get_component<engine::Camera>();
        // The holder is recognised by a registered "dorecoil" operation, so no component type has
        // to be known here.
        if (recoilCamera && !*recoilCamera)
            for (engine::Component* c : o.components())
                if (c->class_info().op("dorecoil")) *recoilCamera = t;
    }
}

engine::Animation* StartAuxiliary(engine::Transform* child, const char* message) {
    if (!child) return nullptr;
    engine::GameObject& o = child->game_object();
    o.set_active(true);
    o.broadcast_message(message);
    return o.get_component<engine::Animation>();
}

bool FirstReadyThisFrame(int64_t& last_frame) {
    const int64_t now = engine::Time::frame_count();
    // Calls in frame 120 return true once, then false until frame 121. The caller's variable must
    // start at a value no frame has, such as -1.
    if (now == last_frame) return false;
    last_frame = now;
    return true;
}

void MoveToward(engine::Transform& t, engine::math::Vec3 target, float max_step) {
    const engine::math::Vec3 next = engine::math::move_towards(t.local_position(), target, max_step);
    if (next != t.local_position()) t.set_local_position(next);
}

void TurnToward(engine::Transform& t, engine::math::Vec3 target, float fraction) {
    const engine::math::Quat now = t.local_rotation();
    // `fraction` is a rate times the frame time; the turn is made as steady at any frame rate.
    const float dt = engine::Time::delta_time();
    // With no frame time there is no rate to steady, so the raw fraction is used, limited to 0 to
    // 1. A caller that scales by frame time passes 0 then and nothing turns.
    const float steady = dt > 0 ? SteadyFraction(fraction, dt) : engine::math::clamp01(fraction);
    const engine::math::Quat next = engine::math::slerp(now, engine::math::euler(target), steady);
    if (next != now) t.set_local_rotation(next);
}
