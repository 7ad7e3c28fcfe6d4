#pragma once
// What the weapons that shoot a projectile object instead of a ray share (crossbow, rocket launcher,
// pulser, slugger): the projectile and its launch point, the reload's sound and animation, and a reload
// whose transfer comes at a fraction of the reload animation that each class chooses. Aiming moves the
// weapon and narrows the view only; the recoil keeps the scene's value. Not a component class.

#include "weapons/family/firearm.h"

class Launcher : public Firearm {
public:
    Launcher();

    const engine::AudioClip* reloadSound = nullptr;
    float fireAnimSpeed = 1.1f;
    const engine::AnimationClip* reloadAnim = nullptr;
    const engine::Template* projectile = nullptr;
    engine::Transform* projectilePos = nullptr;  // the copy takes its world position and rotation
    engine::Transform* clipShell = nullptr;      // a magazine that drops out for half the reload (slugger)

    void reload() override;

protected:
    // A copy of `projectile` at `projectilePos`; null without either.
    engine::GameObject* launch();
    // The shot sound and the fire animation at `fireAnimSpeed`, then one round less and the reload
    // when the magazine is empty.
    void finish_shot();
    // Shows or hides the loaded round (the bolt on the crossbow, the rocket in the tube).
    void show_loaded(engine::Transform* loaded, bool on);

    // Share of the reload animation before the rounds are transferred; the rest follows.
    float transfer_at_ = 0.5f;
    // Shown again at the transfer (null: nothing).
    engine::Transform* loaded_ = nullptr;

private:
    engine::Routine setreload(float waitTime);
    engine::Routine deactivateShell(float waitTime);
};

// The fields a launcher class registers besides the shared firearm fields.
template <class T>
void RegisterLauncher(engine::ClassBuilder<T>& c) {
    RegisterFirearmCommon(c);
    c.field("reloadSound", static_cast<const engine::AudioClip * T::*>(&Launcher::reloadSound));
    c.field("fireAnimSpeed", static_cast<float T::*>(&Launcher::fireAnimSpeed));
    c.field("reloadAnim", static_cast<const engine::AnimationClip * T::*>(&Launcher::reloadAnim));
    c.field("projectile", static_cast<const engine::Template * T::*>(&Launcher::projectile));
    c.field("projectilePos", static_cast<engine::Transform * T::*>(&Launcher::projectilePos));
}
