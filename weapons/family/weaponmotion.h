#pragma once
// Small rules that every hand-held weapon follows: when a control counts as pulled, how the fields of
// view close in on their targets, and the pause between two grenade throws.

#include <cstdint>
#include <string_view>

#include "engine/anim/animation.h"
#include "engine/core/core.h"
#include "engine/render/camera.h"

// Level seconds that must pass after a throw before the next one.
inline constexpr float kGrenadeInterval = 1.0f;

// A trigger counts as pulled while its button is held or its axis is above 0.1.
bool Pulled(std::string_view control);

// The main view camera's field of view moves toward `main_target` and the weapon camera's toward
// `weapon_target`, each by min(1, 2 x frame time) of the gap.
void ApproachFieldsOfView(float main_target, engine::Camera* weaponcamera, float weapon_target);

// The player's body (the holder of the weapon selector), the weapon camera and the camera holder that
// takes the recoil, found among a weapon's ancestors for the links its scene leaves unset.
void FindRigLinks(engine::Transform& weapon, engine::Transform** player, engine::Camera** weaponcamera,
                  engine::Transform** recoilCamera);

// Brings out an auxiliary child of a weapon (the grenade thrower, the melee arm) and sends it the
// broadcast message that sets it going ("throwstuff", "melee"). Returns the child's animation, whose
// clip tells how long the weapon waits before putting the child away, or null.
engine::Animation* StartAuxiliary(engine::Transform* child, const char* message);

// Readying runs before a weapon's first frame and on the selector's "doNormal", and the two come in
// the same frame when the selector brings a weapon out for the first time. True for the first call in a
// frame (`last_frame` remembers it): a second one must not start a second reload, which would take
// another magazine from the reserve, nor play the draw again.
bool FirstReadyThisFrame(int64_t& last_frame);

// The pose steps: the local position moves toward `target` by at most `max_step`, and the local
// rotation turns toward the Euler angles `target` by `fraction` (a rate times the frame time: the
// share of the gap closed in a frame of 1/60 s, kept as steady at other frame rates). A weapon at rest
// leaves its transform untouched (a write reaches everything below it).
void MoveToward(engine::Transform& t, engine::math::Vec3 target, float max_step);
void TurnToward(engine::Transform& t, engine::math::Vec3 target, float fraction);
