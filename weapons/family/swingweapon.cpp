/*
 * Drives a swung weapon from its links, its per-frame steps and its delayed hit. awake() finds the
 * links, start() and doNormal() lead to the weapon's own onstart(), and begin_ready() passes the
 * hit settings to weaponfirer. The step methods share step_, which view_step() computes, so it has
 * to run before pose_step() in a frame. swing() and grenade_step() start routines that finish
 * their work later.
 */
#include "weapons/family/swingweapon.h"

#include "engine/input/input.h"
#include "weapons/family/weaponmotion.h"

namespace {
constexpr float kHitDelay = 0.3f;  // seconds from the swing's start to the hit
}

void SwingWeapon::awake() {
    FindRigLinks(transform(), &player, &weaponcamera, nullptr);
    if (rayfirer) weaponfirer = rayfirer->game_object().get_component<raycastfire>();
    playercontrol_.bind(player ? &player->game_object() : nullptr);
    myanimation = get_component<engine::Animation>();
}

void SwingWeapon::start() {
    // Readied already this frame by the selector's "doNormal": stopping now would freeze the draw.
    if (ready_frame_ == engine::Time::frame_count()) return;
    if (myanimation) myanimation->stop();
    onstart();
}

void SwingWeapon::begin_ready() {
    if (myAudioSource) myAudioSource->stop();
    if (fireAudioSource) fireAudioSource->stop();
    retract = false;
    if (myanimation) myanimation->stop();
    // Second attempt at the lookup made in awake(), for a link that was still missing then.
    if (!weaponfirer && rayfirer) weaponfirer = rayfirer->game_object().get_component<raycastfire>();
    if (weaponfirer) {
        // Copied at each readying, so a later change to these fields reaches weaponfirer only when
        // the weapon is readied again.
        weaponfirer->inaccuracy = inaccuracy;
        weaponfirer->range = range;
        weaponfirer->projectilecount = 1;
        weaponfirer->force = force;
        weaponfirer->damage = damage;
    }
    // Once the selector is found this block is skipped, so the ammunition entry is set up here
    // only once.
    if (!inventory && player) {
        inventory = player->game_object().get_component<weaponselector>();
        // No ammunition: the selector shows no text for this weapon.
        if (inventory) inventory->InitCurrentWeaponAmmo(-1);
    }
    if (!playercontrol_.bound() && player) playercontrol_.bind(&player->game_object());
    if (inventory) inventory->showAIM(false);
    if (myAudioSource) {
        myAudioSource->set_clip(readySound);
        myAudioSource->loop = false;
        myAudioSource->volume = 1;
        myAudioSource->play();
    }
}

void SwingWeapon::view_step() {
    step_ = speed * engine::Time::delta_time();
    if (inventory) inventory->currentammo = 0;
    ApproachFieldsOfView(normalFOV, weaponcamera, weaponnormalFOV);
}

void SwingWeapon::grenade_step() {
    const float now = engine::Time::time_since_level_load();
    if (engine::Input::get_button("ThrowGrenade") && !animating() && inventory && inventory->grenade >= 1 &&
        now > inventory->lastGrenade + kGrenadeInterval) {
        // The time is kept on the selector, not on this weapon, so the pause holds for whatever
        // else uses the same lastGrenade. After a throw at 12.0 s the next must come later than
        // 13.0 s.
        inventory->lastGrenade = now;
        start_routine("setThrowGrenade", setThrowGrenade());
    }
}

void SwingWeapon::pose_step(float retract_step) {
    engine::Transform& t = transform();
    if (retract) {
        // wantedrotation is left as it was, so a retracting weapon keeps turning toward its last
        // wanted angles.
        MoveToward(t, retractPos, retract_step);
    } else if (playercontrol_.running()) {
        MoveToward(t, runposition, step_);
        wantedrotation = engine::math::Vec3(runXrotation, runYrotation, 0);
    } else {
        wantedrotation = engine::math::Vec3(0.0f);
        MoveToward(t, normalposition, step_);
    }
    // With speed 2 and a frame of 1/60 s, step_ is about 0.033 and the fraction passed is 0.1.
    TurnToward(t, wantedrotation, 3 * step_);
}

bool SwingWeapon::swing(const std::vector<const engine::AnimationClip*>& anims) {
    // A weapon without an animation component also returns false, and then neither sound nor hit
    // follows.
    if (!myanimation || myanimation->is_playing()) return false;
    if (fireAudioSource && !fireSounds.empty()) {
        fireAudioSource->set_clip(fireSounds[engine::Random::range(0, static_cast<int>(fireSounds.size()))]);
        fireAudioSource->pitch = 0.98f + 0.1f * engine::Random::value();
        fireAudioSource->play();
    }
    if (!anims.empty()) {
        myanimation->set_clip(anims[engine::Random::range(0, static_cast<int>(anims.size()))]);
        myanimation->play();
    }
    // The hit is timed from here, not from the clip, and is started even when `anims` is empty.
    start_routine("firedelayed", firedelayed(kHitDelay));
    return true;
}

engine::Routine SwingWeapon::firedelayed(float waitTime) {
    co_await engine::wait_seconds(waitTime);
    // The weapon's own blow; the reach is the melee strike's.
    if (weaponfirer) weaponfirer->fireMelee(damage, force);
}

engine::Routine SwingWeapon::setThrowGrenade() {
    retract = true;
    // Stays 0 when the thrower, its animation or the "throwAnim" state is missing; the retraction
    // then ends without a timed pause.
    float wait = 0;
    if (engine::Animation* anim = StartAuxiliary(grenadethrower, "throwstuff"))
        if (engine::AnimationState* s = anim->state("throwAnim")) wait = s->length();
    co_await engine::wait_seconds(wait);
    retract = false;
    if (grenadethrower) grenadethrower->game_object().set_active(false);
}
