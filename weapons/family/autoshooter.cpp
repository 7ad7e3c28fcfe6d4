/*
 * Runs a rifle whose update() first picks an action, then moves the view and the pose, and passes
 * the ammunition count and the inaccuracy on to the inventory and the firer. The action is chosen
 * in action_step(), which starts shots, throws, blows, reloads and idle clips; the clip it starts
 * then holds back further actions until it ends. Throws and blows finish in routines after a
 * delay, and holding_grenade_ tells on_disable() whether a throw was still pending.
 */
#include "weapons/family/autoshooter.h"

#include "common/shared.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "weapons/family/weaponmotion.h"

NS_REGISTER(AutoShooter) {
    RegisterFirearm(c, {"speed", "muzzlesmoke", "grenadethrower", "meleeweapon"});
    RegisterMagazine(c);
    c.field("reloadClipAnim", &AutoShooter::reloadClipAnim);
    c.field("meleeAnim", &AutoShooter::meleeAnim);
    c.field("throwAnim", &AutoShooter::throwAnim);
    c.field("ambientAnim", &AutoShooter::ambientAnim);
    c.field("nextambient", &AutoShooter::nextambient);
    c.field("reloadClipSound", &AutoShooter::reloadClipSound);
    c.field("meleeSound", &AutoShooter::meleeSound);
    c.field("throwSound", &AutoShooter::throwSound);
    c.field("isaiming", &AutoShooter::isaiming);
    c.field("grenade", &AutoShooter::grenade);
    c.field("throwforce", &AutoShooter::throwforce);
    c.field("throwdelay", &AutoShooter::throwdelay);
    c.op("ThrowGrenade", &AutoShooter::ThrowGrenade);
}

namespace {
const engine::math::Vec3 kThrowOffset{-0.12f, 0.14f, 0.6f};  // local to the weapon
constexpr float kMeleeDelay = 0.25f;                         // seconds from the swing to the blow
}  // namespace

void AutoShooter::update() {
    // Scaled by the frame time to keep one rate at any frame rate: a frame of 0.02 s gives a step
    // of 0.04.
    step_ = 2 * engine::Time::delta_time();
    action_step();
    view_step();
    if (inventory) inventory->currentammo = currentammo;
    pose_step();
    if (weaponfirer) weaponfirer->inaccuracy = inaccuracy;
    rotation_step();
}

void AutoShooter::on_disable() {
    Firearm::on_disable();
    // A throw cut short (put away, a switch, a ladder) gives its grenade back, as the thrower does.
    if (!holding_grenade_) return;
    // Cleared so that a second disable cannot give the same grenade back again. With 3 grenades, a
    // throw leaves 2 and cutting it short makes it 3.
    holding_grenade_ = false;
    if (engine::alive(inventory)) inventory->grenade += 1;
}

void AutoShooter::on_pose(Pose pose) {
    if (pose == Pose::Aiming || pose == Pose::Hip) isaiming = pose == Pose::Aiming;
}

bool AutoShooter::idling() const {
    return ambientAnim && myanimation && myanimation->is_playing(ambientAnim->name());
}

void AutoShooter::action_step() {
    // One action a frame, and none while a clip plays (an idle clip may be cut short).
    if (animating() && !idling()) return;
    if (isreloading || !canfire) {
        if (inventory) inventory->showAIM(false);
        return;
    }
    if (inventory) inventory->showAIM(weaponnextfield != weaponaimFOV);
    const float now = engine::Time::time_since_level_load();
    if (trigger_pulled() && currentammo >= 1) {
        fire();
    } else if (engine::Input::get_button("ThrowGrenade") && inventory && inventory->grenade >= 1) {
        // The button alone claims this branch, so holding it during the interval also keeps melee,
        // reload and idle from being reached.
        if (now > inventory->lastGrenade + kGrenadeInterval) {
            inventory->lastGrenade = now;
            ThrowGrenade();
        }
    } else if (engine::Input::get_button("Melee")) {
        start_routine("setMelee", setMelee(kMeleeDelay));
    } else if (engine::Input::get_button("Reload")) {
        // A full magazine or an empty reserve makes the button do nothing.
        if (currentammo != clipSize && ammo >= 1) reload();
    } else if (engine::Time::time() > nextambient && !idling() && !isaiming) {
        // The next idle clip is due 4 to 12 seconds from the start of this one.
        nextambient = engine::Time::time() + engine::Random::range(4.0f, 12.0f);
        play_clip(ambientAnim);
    } else if (currentammo <= 0) {
        empty_step();
    }
}

// Tests neither the animation nor the count: it relies on action_step(), which lets a shot through
// only with a round left and no clip but an idle one playing.
void AutoShooter::fire() {
    kick();
    start_routine("flashthemuzzle", flashthemuzzle());
    shoot_rays();
    play_shot_sound();
    play_fire_anim(fireAnim);
    currentammo -= 1;
    eject_case();
}

void AutoShooter::reload() {
    if (!canreload || isreloading) return;
    // One round left is enough for the quick change; only an empty magazine takes the full clip
    // and deactivateShell, which gets half its length, 1.5 s for a 3 s clip.
    const bool quick = currentammo >= 1;
    const engine::AnimationClip* clip = quick ? reloadClipAnim : reloadAnim;
    const float t = clip_length(clip);
    start_routine("setreload", setreload(t));
    if (!quick) start_routine("deactivateShell", deactivateShell(t * 0.5f));
    // ThrowGrenade() leaves a random pitch on this same source, which would otherwise distort the
    // reload sound.
    if (myAudioSource) myAudioSource->pitch = 1;
    play_on(myAudioSource, quick ? reloadClipSound : reloadSound);
    play_clip(clip);
}

void AutoShooter::ThrowGrenade() {
    // Checked here as well as in action_step(), because the method is also registered as an
    // operation and can be called by itself.
    if (!inventory || inventory->grenade < 1) return;
    if (myAudioSource) {
        myAudioSource->pitch = RandomPitch();
        play_on(myAudioSource, throwSound);
    }
    play_clip(throwAnim);
    inventory->grenade -= 1;
    holding_grenade_ = true;
    start_routine("throwprojectile", throwprojectile(throwdelay));
}

engine::Routine AutoShooter::throwprojectile(float waitTime) {
    co_await engine::wait_seconds(waitTime);
    // From here on the grenade counts as thrown, and disabling the weapon no longer gives it back.
    holding_grenade_ = false;
    if (!grenade) co_return;
    engine::Transform& t = transform();
    const engine::math::Vec3 at = t.position() + t.rotation() * kThrowOffset;
    engine::GameObject* copy = engine::instantiate(grenade, at, t.rotation());
    co_await engine::next_frame();
    // The copy may have been destroyed during the frame's wait.
    if (!engine::alive(copy)) co_return;
    // The force follows the copy's own axes, which were set from the weapon's: a throwforce of 400
    // pushes 400 forward and 100 up.
    if (auto* rb = copy->get_component<engine::Rigidbody>())
        rb->add_relative_force(engine::math::Vec3(0, throwforce * 0.25f, throwforce),
                               engine::ForceMode::Force);
}

engine::Routine AutoShooter::setMelee(float waittime) {
    play_on(myAudioSource, meleeSound);
    play_clip(meleeAnim);
    co_await engine::wait_seconds(waittime);
    if (weaponfirer) weaponfirer->fireMelee();
}
