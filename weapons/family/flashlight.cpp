/*
 * Runs a swung melee weapon whose pace is set by its animations. The update moves the object
 * between its normal, running and retracted poses, then either tries a swing or returns to the
 * idle animation. fire() refuses while any animation plays, so the update must stop the idle one
 * first. A swing's hit and a grenade throw run as timed routines, and the throw shares the retract
 * flag with the pose code.
 */
#include "weapons/family/flashlight.h"

#include "engine/input/input.h"
#include "weapons/family/weaponmotion.h"

NS_REGISTER(flashlight) {
    c.field("normalposition", &flashlight::normalposition);
    c.field("speed", &flashlight::speed);
    c.field("player", &flashlight::player);
    c.field("myAudioSource", &flashlight::myAudioSource);
    c.field("fireAudioSource", &flashlight::fireAudioSource);
    c.field("fireSounds", &flashlight::fireSounds);
    c.field("readySound", &flashlight::readySound);
    c.field("fireAnims", &flashlight::fireAnims);
    c.field("normalFOV", &flashlight::normalFOV);
    c.field("weaponnormalFOV", &flashlight::weaponnormalFOV);
    c.field("inaccuracy", &flashlight::inaccuracy);
    c.field("force", &flashlight::force);
    c.field("damage", &flashlight::damage);
    c.field("range", &flashlight::range);
    c.field("readyAnim", &flashlight::readyAnim);
    c.field("hideAnim", &flashlight::hideAnim);
    c.field("idleAnim", &flashlight::idleAnim);
    c.field("idleAnimSpeed", &flashlight::idleAnimSpeed);
    c.field("retractPos", &flashlight::retractPos);
    c.field("retract", &flashlight::retract);
    c.field("rayfirer", &flashlight::rayfirer);
    c.field("grenadethrower", &flashlight::grenadethrower);
    c.field("runXrotation", &flashlight::runXrotation);
    c.field("runYrotation", &flashlight::runYrotation);
    c.field("runposition", &flashlight::runposition);
    c.field("wantedrotation", &flashlight::wantedrotation);
    c.field("weaponcamera", &flashlight::weaponcamera);
    c.field("weaponfirer", &flashlight::weaponfirer);
    c.field("inventory", &flashlight::inventory);
    c.field("myanimation", &flashlight::myanimation);
    c.op("onstart", &flashlight::onstart);
    c.op("doNormal", &flashlight::doNormal);
    c.op("doRetract", &flashlight::doRetract);
    c.op("fire", &flashlight::fire);
}

namespace {
constexpr float kHitDelay = 0.3f;  // seconds from the swing's start to the hit
}

void flashlight::awake() {
    FindRigLinks(transform(), &player, &weaponcamera, nullptr);
    // rayfirer may be unset at this point; onstart() looks for the component again if it is still
    // missing.
    if (rayfirer) weaponfirer = rayfirer->game_object().get_component<raycastfire>();
    playercontrol_.bind(player ? &player->game_object() : nullptr);
    myanimation = get_component<engine::Animation>();
}

void flashlight::start() {
    if (myanimation) myanimation->stop();
    onstart();
}

// Puts the weapon into a known state on each draw, so nothing survives from an interrupted throw
// or sound.
void flashlight::onstart() {
    if (myAudioSource) myAudioSource->stop();
    if (fireAudioSource) fireAudioSource->stop();
    retract = false;
    // A throw cut short by putting the torch away leaves the thrower out: it goes back.
    if (grenadethrower && grenadethrower->game_object().active_self())
        grenadethrower->game_object().set_active(false);
    if (myanimation) myanimation->stop();
    if (!weaponfirer && rayfirer) weaponfirer = rayfirer->game_object().get_component<raycastfire>();
    // These settings are copied at the draw, so a later change to inaccuracy or range waits for
    // the next draw. Damage and force are also passed directly with each blow.
    if (weaponfirer) {
        weaponfirer->inaccuracy = inaccuracy;
        weaponfirer->range = range;
        weaponfirer->projectilecount = 1;
        weaponfirer->force = force;
        weaponfirer->damage = damage;
    }
    // The torch keeps no ammunition entry of its own.
    if (!inventory && player) inventory = player->game_object().get_component<weaponselector>();
    if (!playercontrol_.bound() && player) playercontrol_.bind(&player->game_object());
    if (inventory) inventory->showAIM(false);
    if (myanimation && readyAnim) myanimation->play(readyAnim);
    if (myAudioSource) {
        myAudioSource->set_clip(readySound);
        myAudioSource->loop = false;
        myAudioSource->play();
    }
}

void flashlight::doNormal() {
    retract = false;
    onstart();
}

void flashlight::doRetract() {
    if (myanimation && hideAnim) myanimation->play(hideAnim);
}

// True only while the idle animation plays, so without an idle clip neither a grenade throw nor a
// swing from the trigger axis can start.
bool flashlight::idling() const {
    return myanimation && idleAnim && myanimation->is_playing(idleAnim->name());
}

void flashlight::update() {
    const float dt = engine::Time::delta_time();
    const float step = speed * dt;
    // Written each frame so that the selector does not keep a count set by another weapon.
    if (inventory) inventory->currentammo = 0;
    ApproachFieldsOfView(normalFOV, weaponcamera, weaponnormalFOV);

    const float now = engine::Time::time_since_level_load();
    // Throwing needs a grenade in stock, the idle animation playing and the shared interval
    // elapsed since the last throw.
    if (engine::Input::get_button("ThrowGrenade") && idling() && inventory && inventory->grenade >= 1 &&
        now > inventory->lastGrenade + kGrenadeInterval) {
        inventory->lastGrenade = now;
        start_routine("setThrowGrenade", setThrowGrenade());
    }

    engine::Transform& t = transform();
    // The retracted pose moves at twice the normal rate and leaves wantedrotation unchanged, so a
    // throw keeps the last turn target.
    if (retract) {
        MoveToward(t, retractPos, 2 * step);
    } else if (playercontrol_.running()) {
        MoveToward(t, runposition, step);
        wantedrotation = engine::math::Vec3(runXrotation, runYrotation, 0);
    } else {
        wantedrotation = engine::math::Vec3(0.0f);
        MoveToward(t, normalposition, step);
    }
    TurnToward(t, wantedrotation, 3 * step);

    if (!myanimation) return;
    // A press spent on a switch swings nothing until it is let go.
    const bool spent = engine::alive(inventory) && inventory->TriggerSpent();
    // The button may ask for a swing at any time, while the axis needs a value above 0.1 and the
    // idle animation. Either way fire() makes the final decision.
    if (!spent &&
        (engine::Input::get_button("Fire1") || (engine::Input::get_axis("Fire1") > 0.1f && idling()))) {
        // Without this, the idle animation would count as playing and fire() would turn the swing
        // down. A draw or earlier swing still in progress is left alone and does block it.
        if (idleAnim) myanimation->stop(idleAnim->name());
        fire();
    } else if (!myanimation->is_playing() && idleAnim) {
        if (engine::AnimationState* s = myanimation->state(idleAnim)) s->speed = idleAnimSpeed;
        myanimation->cross_fade(idleAnim->name());
    }
}

// A held button repeats the swing as each animation ends, because calls made in between return
// here.
void flashlight::fire() {
    if (!myanimation || myanimation->is_playing()) return;
    if (fireAudioSource && !fireSounds.empty()) {
        fireAudioSource->set_clip(fireSounds[engine::Random::range(0, static_cast<int>(fireSounds.size()))]);
        // The pitch varies slightly from swing to swing; a random value of 0.5 gives 1.03.
        fireAudioSource->pitch = 0.98f + 0.1f * engine::Random::value();
        fireAudioSource->play();
    }
    if (!fireAnims.empty()) {
        myanimation->set_clip(fireAnims[engine::Random::range(0, static_cast<int>(fireAnims.size()))]);
        myanimation->play();
    }
    // The hit is timed from the start of the swing and does not depend on which animation was
    // picked.
    start_routine("firedelayed", firedelayed(kHitDelay));
}

engine::Routine flashlight::firedelayed(float waitTime) {
    co_await engine::wait_seconds(waitTime);
    // The weapon's own blow; the reach is the melee strike's.
    if (weaponfirer) weaponfirer->fireMelee(damage, force);
}

engine::Routine flashlight::setThrowGrenade() {
    retract = true;
    // Stays 0 if the thrower has no animation or no state called "throwAnim", so the weapon then
    // comes back without a delay.
    float wait = 0;
    if (engine::Animation* anim = StartAuxiliary(grenadethrower, "throwstuff"))
        if (engine::AnimationState* s = anim->state("throwAnim")) wait = s->length();
    co_await engine::wait_seconds(wait);
    retract = false;
    if (grenadethrower) grenadethrower->game_object().set_active(false);
}
