/*
 * Cuts for as long as the trigger is held, by switching a damage volume on and off instead of
 * timing single blows. Each frame update() handles the grenade button, takes canfire from retract,
 * moves the pose, and then chooses between cutting and idling. Each choice sets the damage volume,
 * the looping sound, the chain's panning and the clip together, so they stay in step. While the
 * ready or hide clip plays, neither choice is made.
 */
#include "weapons/family/chainsaw.h"

#include "engine/input/input.h"
#include "engine/render/meshrenderer.h"
#include "weapons/family/weaponmotion.h"

NS_REGISTER(chainsaw) {
    SwingField(c, "normalposition", &SwingWeapon::normalposition);
    SwingField(c, "speed", &SwingWeapon::speed);
    SwingField(c, "player", &SwingWeapon::player);
    SwingField(c, "myAudioSource", &SwingWeapon::myAudioSource);
    SwingField(c, "fireAudioSource", &SwingWeapon::fireAudioSource);
    SwingField(c, "readySound", &SwingWeapon::readySound);
    SwingField(c, "normalFOV", &SwingWeapon::normalFOV);
    SwingField(c, "weaponnormalFOV", &SwingWeapon::weaponnormalFOV);
    SwingField(c, "retractPos", &SwingWeapon::retractPos);
    SwingField(c, "retract", &SwingWeapon::retract);
    SwingField(c, "grenadethrower", &SwingWeapon::grenadethrower);
    SwingField(c, "runXrotation", &SwingWeapon::runXrotation);
    SwingField(c, "runYrotation", &SwingWeapon::runYrotation);
    SwingField(c, "runposition", &SwingWeapon::runposition);
    SwingField(c, "wantedrotation", &SwingWeapon::wantedrotation);
    SwingField(c, "weaponcamera", &SwingWeapon::weaponcamera);
    SwingField(c, "inventory", &SwingWeapon::inventory);
    SwingField(c, "myanimation", &SwingWeapon::myanimation);
    c.field("readyAnim", &chainsaw::readyAnim);
    c.field("hideAnim", &chainsaw::hideAnim);
    c.field("canfire", &chainsaw::canfire);
    c.field("bladecollider", &chainsaw::bladecollider);
    c.field("blade", &chainsaw::blade);
    c.field("matpanning", &chainsaw::matpanning);
    c.field("fireSound", &chainsaw::fireSound);
    c.field("fireAnim", &chainsaw::fireAnim);
    c.field("fireAnimSpeed", &chainsaw::fireAnimSpeed);
    c.field("idleAnim", &chainsaw::idleAnim);
    c.field("idleAnimSpeed", &chainsaw::idleAnimSpeed);
    // The casts give the inherited methods chainsaw's own pointer type. onstart is virtual, so the
    // operation still reaches chainsaw::onstart().
    c.op("onstart", static_cast<void (chainsaw::*)()>(&SwingWeapon::onstart));
    c.op("doNormal", static_cast<void (chainsaw::*)()>(&SwingWeapon::doNormal));
    c.op("doRetract", &chainsaw::doRetract);
}

chainsaw::chainsaw() {
    speed = 1;
}

void chainsaw::onstart() {
    if (!FirstReadyThisFrame(ready_frame_)) return;
    // The volume keeps its last setting, so a saw put away while cutting must be switched off
    // before it is readied.
    set_on(false);
    begin_ready();
    if (myanimation && readyAnim) myanimation->play(readyAnim);
    canfire = true;
}

void chainsaw::doRetract() {
    if (myanimation && hideAnim) myanimation->play(hideAnim);
}

void chainsaw::set_on(bool on) {
    if (!bladecollider) return;
    if (auto* volume = bladecollider->game_object().get_component<triggerdamage>()) volume->setOn = on;
}

void chainsaw::set_chain(float panning) {
    if (!blade) return;
    if (auto* r = blade->game_object().get_component<engine::MeshRenderer>())
        r->material().set_vector("_panning", engine::math::Vec4(0, panning, 0, 0));
}

bool chainsaw::playing(const engine::AnimationClip* clip) const {
    return myanimation && clip && myanimation->is_playing(clip->name());
}

void chainsaw::play_at(const engine::AnimationClip* clip, float at) {
    if (!myanimation || !clip) return;
    // Runs on each frame of cutting or idling, so a changed speed takes hold while the clip is
    // already playing.
    if (engine::AnimationState* s = myanimation->state(clip)) s->speed = at;
    myanimation->cross_fade(clip->name());
}

void chainsaw::update() {
    view_step();
    const float now = engine::Time::time_since_level_load();
    // The grenade count is not looked at: the thrower itself throws nothing when none is left.
    if (engine::Input::get_button("ThrowGrenade") && !playing(fireAnim) && inventory &&
        now > inventory->lastGrenade + kGrenadeInterval) {
        // The time is kept in the inventory, where AutoShooter and bow also look, so changing
        // weapons does not by itself shorten the interval.
        inventory->lastGrenade = now;
        start_routine("setThrowGrenade", setThrowGrenade());
    }
    if (retract) {
        // Comes before the trigger is read, so a trigger still held cannot switch the blade back
        // on while the saw is put away.
        canfire = false;
        set_on(false);
    } else {
        canfire = true;
    }
    pose_step(2 * step_);

    // Without this test the cutting or idle clip would cross-fade over the ready or hide clip on
    // its first frame.
    const bool drawing = playing(readyAnim) || playing(hideAnim);
    if (Pulled("Fire1") && canfire && !drawing) {
        set_on(true);
        // The loop is started only when the source is silent; otherwise holding the trigger would
        // restart it each frame.
        if (fireAudioSource && !fireAudioSource->is_playing()) {
            fireAudioSource->set_clip(fireSound);
            fireAudioSource->loop = true;
            fireAudioSource->play();
        }
        set_chain(matpanning);
        play_at(fireAnim, fireAnimSpeed);
    } else if (!drawing) {
        set_on(false);
        if (fireAudioSource) fireAudioSource->stop();
        play_at(idleAnim, idleAnimSpeed);
        // Zero panning halts the chain's texture, which set_chain() moves along the second
        // component only.
        set_chain(0);
    }
}
