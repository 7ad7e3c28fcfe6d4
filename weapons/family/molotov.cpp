/*
 * Carries a thrown weapon from being drawn, through the throw, to the next bottle. onstart readies
 * it, update polls input each frame, fire starts the throwprojectile routine, and that routine
 * hands over to rearm while the reserve lasts. The two counts are shared by them all: a throw
 * lowers currentammo, and a re-arm moves bottles out of ammo. Putting the weapon away can cut a
 * routine short, so onstart has to clear whatever flags, particles and hidden bottle it left
 * behind.
 */
#include "weapons/family/molotov.h"

#include <algorithm>

#include "common/shared.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "weapons/family/weaponmotion.h"

NS_REGISTER(molotov) {
    c.field("normalposition", &molotov::normalposition);
    c.field("retractPos", &molotov::retractPos);
    c.field("normalFOV", &molotov::normalFOV);
    c.field("weaponnormalFOV", &molotov::weaponnormalFOV);
    c.field("speed", &molotov::speed);
    c.field("myAudioSource", &molotov::myAudioSource);
    c.field("fireAudioSource", &molotov::fireAudioSource);
    c.field("fireSound", &molotov::fireSound);
    c.field("emptySound", &molotov::emptySound);
    c.field("readySound", &molotov::readySound);
    c.field("emptyAnim", &molotov::emptyAnim);
    c.field("reloadAnim", &molotov::reloadAnim);
    c.field("idleAnim", &molotov::idleAnim);
    c.field("idleAnimSpeed", &molotov::idleAnimSpeed);
    c.field("fireAnim", &molotov::fireAnim);
    c.field("fireAnimSpeed", &molotov::fireAnimSpeed);
    c.field("projectile", &molotov::projectile);
    c.field("throwforce", &molotov::throwforce);
    c.field("readyAnim", &molotov::readyAnim);
    c.field("hideAnim", &molotov::hideAnim);
    c.field("ammo", &molotov::ammo);
    c.field("currentammo", &molotov::currentammo);
    c.field("clipSize", &molotov::clipSize);
    c.field("lighterparticles", &molotov::lighterparticles);
    c.field("bottleparticles", &molotov::bottleparticles);
    c.field("handmolotov", &molotov::handmolotov);
    c.field("weaponcamera", &molotov::weaponcamera);
    c.field("runXrotation", &molotov::runXrotation);
    c.field("nextField", &molotov::nextField);
    c.field("weaponnextfield", &molotov::weaponnextfield);
    c.field("wantedrotation", &molotov::wantedrotation);
    c.field("canfire", &molotov::canfire);
    c.field("retract", &molotov::retract);
    c.field("isreloading", &molotov::isreloading);
    c.field("player", &molotov::player);
    c.field("meleeweapon", &molotov::meleeweapon);
    c.field("inventory", &molotov::inventory);
    c.field("myanimation", &molotov::myanimation);
    c.op("onstart", &molotov::onstart);
    c.op("doNormal", &molotov::doNormal);
    c.op("doRetract", &molotov::doRetract);
    c.op("pickAmmo", &molotov::pickAmmo);
    c.op("fire", &molotov::fire);
}

namespace {
// Shares of the throw animation: lighting, then the lit bottle, then the release and follow-through.
constexpr float kLighting = 0.3f;
constexpr float kLit = 0.34f;
// The three shares add up to 1, so the throw routine spans the whole length it is given: for 2
// seconds the waits are 0.6, 0.68 and 0.72.
constexpr float kFollowThrough = 0.36f;

void play_once(engine::AudioSource* source, const engine::AudioClip* clip) {
    if (!source) return;
    source->set_clip(clip);
    source->loop = false;
    source->volume = 1;
    source->play();
}

// Without an animation or a default clip the length is 0, so a wait built on it adds no delay.
float default_clip_length(const engine::Animation* anim) {
    return anim && anim->clip() ? anim->clip()->length() : 0.0f;
}
}  // namespace

void molotov::awake() {
    FindRigLinks(transform(), &player, &weaponcamera, nullptr);
    playercontrol_.bind(player ? &player->game_object() : nullptr);
    myanimation = get_component<engine::Animation>();
}

void molotov::start() {
    // The count in the hand at the start becomes the amount spent per throw and taken per re-arm,
    // replacing any clipSize set through the registered field.
    clipSize = currentammo;
    nextField = normalFOV;
    weaponnextfield = weaponnormalFOV;
    // Readied already this frame by the selector's "doNormal": stopping now would freeze the draw.
    if (ready_frame_ == engine::Time::frame_count()) return;
    if (myanimation) myanimation->stop();
    onstart();
}

void molotov::show(engine::Transform* t, bool on) {
    if (t) t->game_object().set_active(on);
}

bool molotov::playing(const engine::AnimationClip* clip) const {
    return myanimation && clip && myanimation->is_playing(clip->name());
}

// A throw and the re-arm after it count as one stretch of work: throwprojectile starts rearm
// before it ends, so no gap opens between the two.
bool molotov::busy() const {
    return is_routine_running("throwprojectile") || is_routine_running("rearm");
}

void molotov::onstart() {
    if (!FirstReadyThisFrame(ready_frame_)) return;
    retract = false;
    if (myAudioSource) myAudioSource->stop();
    if (fireAudioSource) fireAudioSource->stop();
    show(bottleparticles, false);
    show(lighterparticles, false);
    // The reserve is announced to the selector only when the selector is first found; later draws
    // skip this.
    if (!inventory && player) {
        inventory = player->game_object().get_component<weaponselector>();
        if (inventory) inventory->InitCurrentWeaponAmmo(ammo);
    }
    if (!playercontrol_.bound() && player) playercontrol_.bind(&player->game_object());
    if (inventory) inventory->showAIM(false);
    show(handmolotov, true);
    if (myanimation) myanimation->stop();
    if (isreloading) {
        // Putting the weapon away stopped the re-arm: switching and climbing are given back, and a hand
        // still empty takes its bottle below.
        isreloading = false;
        if (inventory) inventory->canswitch = true;
        playercontrol_.set_canclimb(true);
    }
    // The hand is empty but the reserve is not. rearm plays its own sound and animation, so the
    // ready ones below are passed over.
    if (currentammo <= 0 && ammo >= 1) {
        canfire = true;
        start_rearm();
        return;
    }
    if (ammo != 0 || currentammo > 0) {
        play_once(myAudioSource, readySound);
        if (myanimation && readyAnim) myanimation->play(readyAnim);
        canfire = true;
        if (myanimation && idleAnim) {
            if (engine::AnimationState* s = myanimation->state(idleAnim)) s->speed = idleAnimSpeed;
            // Idle is queued behind the ready animation rather than played over it. Melee and the
            // axis trigger in update both wait until idle is playing.
            myanimation->play_queued(idleAnim->name());
        }
    } else {
        if (myanimation && emptyAnim) myanimation->play(emptyAnim);
        canfire = false;
    }
}

// With canfire set, the weapon leaves by its hide animation; otherwise the retract flag makes
// update move it to retractPos.
void molotov::doRetract() {
    if (canfire) {
        if (myanimation && hideAnim) myanimation->play(hideAnim);
    } else {
        retract = true;
    }
}

void molotov::update() {
    // One step serves the whole frame: speed 3 and a 0.02 s frame give 0.06, and both retracting
    // and turning use twice that.
    const float step = speed * engine::Time::delta_time();
    ApproachFieldsOfView(nextField, weaponcamera, weaponnextfield);
    if (inventory) inventory->currentammo = currentammo;
    engine::Transform& t = transform();
    MoveToward(t, retract ? retractPos : normalposition, retract ? 2 * step : step);
    if (engine::Input::get_button("Melee") && playing(idleAnim)) start_routine("setMelee", setMelee());
    wantedrotation =
        playercontrol_.running() ? engine::math::Vec3(runXrotation, 0, 0) : engine::math::Vec3(0.0f);
    TurnToward(t, wantedrotation, 2 * step);

    if (ammo != 0 || currentammo > 0) {
        if (currentammo <= 0) {
            // Bottles arrived for an empty hand: take one instead of throwing nothing.
            if (!busy() && ammo >= 1) start_rearm();
        } else if (engine::Input::get_button("Fire1")) {
            // fire refuses while any animation plays, so idle is stopped first. A ready or reload
            // animation that is still running is left alone and holds the throw back.
            if (idleAnim) myanimation->stop(idleAnim->name());
            fire();
        } else if (engine::Input::get_axis("Fire1") > 0.1f && playing(idleAnim) && !isreloading && canfire) {
            myanimation->stop(idleAnim->name());
            fire();
        } else if (myanimation && idleAnim && !myanimation->is_playing()) {
            // Once a throw or a re-arm has played out and nothing is running, this brings idle
            // back.
            myanimation->cross_fade(idleAnim->name());
        }
    } else {
        canfire = false;
        // The click sounds only on a fresh pull and only when the source is quiet, so it neither
        // repeats nor overlaps another sound.
        if (Pulled("Fire1") && myAudioSource && !myAudioSource->is_playing())
            myAudioSource->play_one_shot(emptySound);
    }
}

void molotov::fire() {
    // The hand must hold a full clipSize, which keeps the subtraction in throwprojectile from
    // going below zero. busy() is needed besides the animation check, because the routines can
    // outlast the animation that started them.
    if (!myanimation || myanimation->is_playing() || currentammo <= 0 || currentammo < clipSize || busy())
        return;
    if (fireAudioSource) {
        fireAudioSource->set_clip(fireSound);
        fireAudioSource->pitch = RandomPitch();
        fireAudioSource->play();
    }
    float length = 0;
    if (fireAnim) {
        if (engine::AnimationState* s = myanimation->state(fireAnim)) {
            s->speed = fireAnimSpeed;
            length = s->length();
        }
        myanimation->play(fireAnim);
    }
    start_routine("throwprojectile", throwprojectile(length));
}

// Runs beside the throw animation in three waits: the lighter burns, the bottle burns, then the
// bottle is released and the arm follows through.
engine::Routine molotov::throwprojectile(float waitTime) {
    show(lighterparticles, true);
    co_await engine::wait_seconds(waitTime * kLighting);
    show(lighterparticles, false);
    show(bottleparticles, true);
    co_await engine::wait_seconds(waitTime * kLit);
    show(handmolotov, false);
    // The bottle is spent at the release, 64% of the way through. A throw cut short before this
    // keeps its bottle; one cut short after it leaves an empty hand, which onstart refills if the
    // reserve allows.
    currentammo -= clipSize;
    if (inventory) inventory->UpdateCurrentWeaponAmmo(ammo);
    engine::GameObject* bottle =
        projectile ? engine::instantiate(projectile, transform().position(), transform().rotation())
                   : nullptr;
    co_await engine::next_frame();
    // A frame has passed since the copy was made, so it is checked again before it is touched.
    // With throwforce 200 the push is 50 up and 200 forward along the bottle's own axes.
    if (engine::alive(bottle))
        if (auto* rb = bottle->get_component<engine::Rigidbody>())
            rb->add_relative_force(engine::math::Vec3(0, 0.25f * throwforce, throwforce),
                                   engine::ForceMode::Force);
    co_await engine::wait_seconds(waitTime * kFollowThrough);
    show(handmolotov, true);
    show(bottleparticles, false);
    if (ammo < 1) {
        if (myanimation && emptyAnim) myanimation->play(emptyAnim);
        canfire = false;
        co_return;
    }
    start_rearm();
}

void molotov::start_rearm() {
    start_routine("rearm", rearm());
}

// Expects an empty hand and at least one bottle in the reserve, which its callers check. Switching
// and climbing are held off until the end, so every way out must give them back.
engine::Routine molotov::rearm() {
    play_once(myAudioSource, readySound);
    if (myanimation && reloadAnim) myanimation->play(reloadAnim);
    playercontrol_.set_canclimb(false);
    if (inventory) inventory->canswitch = false;
    isreloading = true;
    const float half = (reloadAnim ? reloadAnim->length() : 0.0f) * 0.5f;
    co_await engine::wait_seconds(half);
    // The count moves half-way through the animation and is set, not added. With clipSize 1 and 5
    // in reserve, the hand gets 1 and the reserve falls to 4; a re-arm cut short before this has
    // taken nothing.
    const int taken = std::clamp(clipSize, 0, ammo);
    ammo -= taken;
    currentammo = taken;
    if (inventory) inventory->UpdateCurrentWeaponAmmo(ammo);
    co_await engine::wait_seconds(half);
    isreloading = false;
    canfire = true;
    if (inventory) inventory->canswitch = true;
    playercontrol_.set_canclimb(true);
}

engine::Routine molotov::setMelee() {
    // An active melee object means a strike is still out, so this call leaves canfire and retract
    // as they are.
    if (!meleeweapon || meleeweapon->game_object().active_in_hierarchy()) co_return;
    canfire = false;
    retract = true;
    co_await engine::wait_seconds(default_clip_length(StartAuxiliary(meleeweapon, "melee")));
    canfire = true;
    retract = false;
    // Switching the object off is what lets the check at the top pass for the next strike.
    meleeweapon->game_object().set_active(false);
}
