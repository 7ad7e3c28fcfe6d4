/*
 * Runs a fuel-burning jet weapon from one per-frame update. The update reads input, moves the
 * weapon through pose(), then decides whether the jet burns and passes the answer to jet(), which
 * drives particles, sound and animation together. Reloading, grenade throws and melee strikes are
 * timed routines that talk to the update through shared flags: isreloading blocks the jet, and
 * retract makes pose() withdraw the weapon. The order inside the update matters, because pose()
 * rewrites canfire before the fuel check and the trigger test use it.
 */
#include "weapons/family/flamethrower.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/render/particlesystem.h"
#include "weapons/family/weaponmotion.h"

NS_REGISTER(flamethrower) {
    c.field("normalposition", &flamethrower::normalposition);
    c.field("aimposition", &flamethrower::aimposition);
    c.field("retractPos", &flamethrower::retractPos);
    c.field("aimFOV", &flamethrower::aimFOV);
    c.field("normalFOV", &flamethrower::normalFOV);
    c.field("weaponnormalFOV", &flamethrower::weaponnormalFOV);
    c.field("weaponaimFOV", &flamethrower::weaponaimFOV);
    c.field("speed", &flamethrower::speed);
    c.field("myAudioSource", &flamethrower::myAudioSource);
    c.field("fireAudioSource", &flamethrower::fireAudioSource);
    c.field("emptySound", &flamethrower::emptySound);
    c.field("fireSound", &flamethrower::fireSound);
    c.field("readySound", &flamethrower::readySound);
    c.field("reloadSound", &flamethrower::reloadSound);
    c.field("fireAnim", &flamethrower::fireAnim);
    c.field("fireAnimSpeed", &flamethrower::fireAnimSpeed);
    c.field("reloadAnim", &flamethrower::reloadAnim);
    c.field("readyAnim", &flamethrower::readyAnim);
    c.field("hideAnim", &flamethrower::hideAnim);
    c.field("flames", &flamethrower::flames);
    c.field("ammo", &flamethrower::ammo);
    c.field("currentammo", &flamethrower::currentammo);
    c.field("clipSize", &flamethrower::clipSize);
    c.field("weaponcamera", &flamethrower::weaponcamera);
    c.field("runXrotation", &flamethrower::runXrotation);
    c.field("runYrotation", &flamethrower::runYrotation);
    c.field("runposition", &flamethrower::runposition);
    c.field("nextField", &flamethrower::nextField);
    c.field("weaponnextfield", &flamethrower::weaponnextfield);
    c.field("wantedrotation", &flamethrower::wantedrotation);
    c.field("canaim", &flamethrower::canaim);
    c.field("canfire", &flamethrower::canfire);
    c.field("canreload", &flamethrower::canreload);
    c.field("retract", &flamethrower::retract);
    c.field("isreloading", &flamethrower::isreloading);
    c.field("grenadethrower", &flamethrower::grenadethrower);
    c.field("meleeweapon", &flamethrower::meleeweapon);
    c.field("player", &flamethrower::player);
    c.field("inventory", &flamethrower::inventory);
    c.field("myanimation", &flamethrower::myanimation);
    c.op("onstart", &flamethrower::onstart);
    c.op("doNormal", &flamethrower::doNormal);
    c.op("doRetract", &flamethrower::doRetract);
    c.op("pickAmmo", &flamethrower::pickAmmo);
    c.op("reload", &flamethrower::reload);
}

namespace {
// A full default tank of 40 units lasts 8 seconds at this rate.
constexpr float kBurnRate = 5.0f;  // fuel units a second
constexpr float kJetRate = 50.0f;  // particles a second from each emitter

// A missing animation or clip gives 0, so a routine waiting on it asks for no delay instead of
// failing.
float default_clip_length(const engine::Animation* anim) {
    return anim && anim->clip() ? anim->clip()->length() : 0.0f;
}

// Loop and volume are set again because the ready and reload sounds share one source.
void play_once(engine::AudioSource* source, const engine::AudioClip* clip) {
    if (!source) return;
    source->set_clip(clip);
    source->loop = false;
    source->volume = 1;
    source->play();
}
}  // namespace

// Examples: 2.5 shows as 2, 3.5 as 4, and 0.5 as 0. Callers also use this as a test for a usable
// reserve, so the rounding decides behaviour as well as display.
int flamethrower::Shown(float fuel) {
    return static_cast<int>(std::nearbyint(fuel));  // the default rounding: halves to even
}

void flamethrower::awake() {
    FindRigLinks(transform(), &player, &weaponcamera, nullptr);
    playercontrol_.bind(player ? &player->game_object() : nullptr);
    myanimation = get_component<engine::Animation>();
}

// The view targets are set before the early return, so they start from the normal view whichever
// call readied the weapon first.
void flamethrower::start() {
    nextField = normalFOV;
    weaponnextfield = weaponnormalFOV;
    // Readied already this frame by the selector's "doNormal": stopping now would freeze the draw.
    if (ready_frame_ == engine::Time::frame_count()) return;
    if (myanimation) myanimation->stop();
    onstart();
}

void flamethrower::onstart() {
    // start() and "doNormal" can both arrive here in one frame; the guard lets the draw animation
    // and ready sound begin once.
    if (!FirstReadyThisFrame(ready_frame_)) return;
    if (myAudioSource) myAudioSource->stop();
    if (fireAudioSource) fireAudioSource->stop();
    // The reserve is announced to the selector when the link is first found. Later draws skip this
    // block, so they do not announce it again.
    if (!inventory && player) {
        inventory = player->game_object().get_component<weaponselector>();
        if (inventory) inventory->InitCurrentWeaponAmmo(static_cast<int>(ammo));
    }
    if (!playercontrol_.bound() && player) playercontrol_.bind(&player->game_object());
    if (myanimation) myanimation->stop();
    // Shuts off emitters and loop that may still be running from before the weapon was put away.
    jet(false);
    if (isreloading) {
        // Hiding the weapon stopped its refill half-way; it starts again from the beginning.
        isreloading = false;
        reload();
        return;
    }
    play_once(myAudioSource, readySound);
    if (myanimation && readyAnim) myanimation->play(readyAnim);
    canaim = canfire = true;
}

void flamethrower::doRetract() {
    if (myanimation && hideAnim) myanimation->play(hideAnim);
}

bool flamethrower::playing(const engine::AnimationClip* clip) const {
    return myanimation && clip && myanimation->is_playing(clip->name());
}

// The jet counts as off when its animation is frozen at speed 0, which is how jet(false) leaves
// it, as well as when it is not playing at all. Without a fire animation this reports off even
// while fuel burns.
bool flamethrower::jet_off() const {
    if (!myanimation || !fireAnim) return true;
    const engine::AnimationState* s = myanimation->state(fireAnim);
    return !s || s->speed == 0 || !s->playing();
}

void flamethrower::update() {
    const float dt = engine::Time::delta_time();
    const float step = speed * dt;
    // A manual refill needs a reserve that shows as at least 1: 0.6 qualifies, 0.5 does not. The
    // empty-tank check further down accepts any amount above zero.
    if (engine::Input::get_button("Reload") && currentammo != static_cast<float>(clipSize) &&
        Shown(ammo) >= 1)
        reload();
    // This uses the targets pose() chose on the previous frame, because pose() runs later in this
    // update.
    ApproachFieldsOfView(nextField, weaponcamera, weaponnextfield);
    if (inventory) inventory->currentammo = Shown(currentammo);

    const float now = engine::Time::time_since_level_load();
    if (engine::Input::get_button("ThrowGrenade") && jet_off() && inventory &&
        now > inventory->lastGrenade + kGrenadeInterval) {
        // The time is stored before the routine starts, so holding the button cannot start another
        // throw until the interval has passed.
        inventory->lastGrenade = now;
        start_routine("setThrowGrenade", setThrowGrenade());
    }
    if (engine::Input::get_button("Melee") && jet_off()) start_routine("setMelee", setMelee());

    // With speed 2 and a frame of 0.02 s, step is 0.04: ordinary poses move by 0.04, the retracted
    // pose by 0.08, and the turn below uses 0.12.
    pose(step);
    TurnToward(transform(), wantedrotation, 3 * step);

    // Fuel can end a little below zero: 0.05 left and a 0.02 s frame burning 0.1 gives -0.05,
    // hence the comparison with <= instead of ==.
    if (currentammo <= 0) {
        if (ammo > 0) {
            // Lifts the lock set below when both tank and reserve were empty, so fuel picked up
            // later can be loaded.
            canreload = true;
            reload();
        } else {
            // This must come after pose(), which sets canfire back to true whenever the weapon is
            // neither retracted nor lowered for running.
            canfire = canreload = false;
            if (Pulled("Fire1")) {
                if (myAudioSource && !myAudioSource->is_playing()) myAudioSource->play_one_shot(emptySound);
            } else {
                canreload = true;
            }
        }
    }

    // The draw and put-away animations hold the jet back too, so it starts by itself if the
    // trigger is still held when they end.
    const bool on = Pulled("Fire1") && canfire && !isreloading && !playing(readyAnim) && !playing(hideAnim);
    if (on) currentammo -= kBurnRate * dt;
    jet(on);
}

// Retracting takes priority over running, and running over aiming. Retracting clears canaim, which
// this method never restores; the throw, melee and reload routines and onstart() do that.
void flamethrower::pose(float step) {
    engine::Transform& t = transform();
    if (retract) {
        canaim = canfire = false;
        MoveToward(t, retractPos, 2 * step);
        nextField = normalFOV;
        weaponnextfield = weaponnormalFOV;
        return;
    }
    if (playercontrol_.running()) {
        canfire = false;
        MoveToward(t, runposition, step);
        wantedrotation = engine::math::Vec3(runXrotation, runYrotation, 0);
        nextField = normalFOV;
        weaponnextfield = weaponnormalFOV;
        return;
    }
    canfire = true;
    wantedrotation = engine::math::Vec3(0.0f);
    const bool aiming = Pulled("Aim") && canaim;
    MoveToward(t, aiming ? aimposition : normalposition, step);
    nextField = aiming ? aimFOV : normalFOV;
    weaponnextfield = aiming ? weaponaimFOV : weaponnormalFOV;
}

void flamethrower::jet(bool on) {
    if (flames) engine::set_emission_rate(flames->game_object(), on ? kJetRate : 0.0f, false);
    if (on) {
        // Called on every frame of firing, so the loop is started only when silent; otherwise it
        // would restart from its beginning each frame.
        if (fireAudioSource && !fireAudioSource->is_playing()) {
            fireAudioSource->set_clip(fireSound);
            fireAudioSource->loop = true;
            fireAudioSource->play();
        }
    } else if (fireAudioSource) {
        fireAudioSource->stop();
    }
    if (!myanimation || !fireAnim) return;
    engine::AnimationState* s = myanimation->state(fireAnim);
    if (on) {
        if (s) s->speed = fireAnimSpeed;
        myanimation->play(fireAnim);
    } else if (s) {
        // Speed 0 holds the animation at its current point, and the next burst carries on from
        // there.
        s->speed = 0;
    }
}

// The reserve is not checked here; update() does that before calling.
void flamethrower::reload() {
    if (!canreload || isreloading) return;
    start_routine("setreload", setreload(reloadAnim ? reloadAnim->length() : 0.0f));
    play_once(myAudioSource, reloadSound);
    if (myanimation && reloadAnim) myanimation->play(reloadAnim);
}

// The fuel moves at the midpoint of the animation: with a 2 s clip the tank fills after 1 s and
// firing is possible after 2 s. Switching weapons and climbing stay blocked for the whole time.
// Fuel left in the tank is not returned: 10 in the tank and 200 in reserve become 40 and 160.
engine::Routine flamethrower::setreload(float waitTime) {
    playercontrol_.set_canclimb(false);
    if (inventory) inventory->canswitch = false;
    const int oldammo = Shown(currentammo);
    isreloading = true;
    canaim = false;
    co_await engine::wait_seconds(waitTime * 0.5f);
    const float taken = std::min(ammo, static_cast<float>(clipSize));
    currentammo = clipSize - oldammo > clipSize ? static_cast<float>(clipSize - oldammo) : taken;
    ammo -= taken;
    if (inventory) inventory->UpdateCurrentWeaponAmmo(Shown(ammo));
    co_await engine::wait_seconds(waitTime * 0.5f);
    isreloading = false;
    canaim = true;
    if (inventory) inventory->canswitch = true;
    playercontrol_.set_canclimb(true);
}

// The weapon stays withdrawn for the length of the thrower's default clip, then aiming is allowed
// again and the thrower is switched off.
engine::Routine flamethrower::setThrowGrenade() {
    retract = true;
    co_await engine::wait_seconds(default_clip_length(StartAuxiliary(grenadethrower, "throwstuff")));
    retract = false;
    canaim = true;
    if (grenadethrower) grenadethrower->game_object().set_active(false);
}

engine::Routine flamethrower::setMelee() {
    // Holding the button asks for this routine on successive frames; an arm that is already out
    // ends the repeat before it touches retract.
    if (!meleeweapon || meleeweapon->game_object().active_in_hierarchy()) co_return;
    retract = true;
    co_await engine::wait_seconds(default_clip_length(StartAuxiliary(meleeweapon, "melee")));
    retract = false;
    canaim = true;
    meleeweapon->game_object().set_active(false);
}
