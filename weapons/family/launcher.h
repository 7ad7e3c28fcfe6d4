#pragma once
// What the weapons that shoot a projectile object instead of a ray share (crossbow, rocket launcher,
// pulser, slugger): the projectile and its launch point, the reload's sound and animation, and a reload
// whose transfer comes at a fraction of the reload animation that each class chooses. Aiming moves the
// weapon and narrows the view only; the recoil keeps the scene's value. Not a component class.

#include "weapons/family/firearm.h"

class Launcher : public Firearm {
public:
    Launcher();

    const engine::Template* projectile = nullptr;
    engine::Transform* projectilePos = nullptr;  // the copy takes its world position and rotation

    void reload() override;

protected:
    // The recoil keeps the scene's value; the retracted pose moves at `retract_rate_` when set.
    void recoil_rule(Pose) override {}
    float retract_step() const override {
        return retract_rate_ > 0 ? retract_rate_ * engine::Time::delta_time() : 2 * step_;
    }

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
    // Units per second toward the retracted pose (0: twice the pose speed).
    float retract_rate_ = 0;

private:
    engine::Routine setreload(float waitTime);
    engine::Routine deactivateShell(float waitTime);
};

// The fields a launcher class registers: the firearm's without those in `absent`, the reload's (without
// a magazine object unless the class has one), the projectile and its launch point.
template <class T>
void RegisterLauncher(engine::ClassBuilder<T>& c, std::initializer_list<std::string_view> absent,
                      bool magazine_object = false) {
    RegisterFirearm(c, absent);
    if (magazine_object)
        RegisterMagazine(c);
    else
        RegisterMagazine(c, {"clipShell"});
    c.field("projectile", static_cast<const engine::Template * T::*>(&Launcher::projectile));
    c.field("projectilePos", static_cast<engine::Transform * T::*>(&Launcher::projectilePos));
}

// The firearm fields that no launcher has: the hit scan's; and the spent cases'.
#define NS_NO_HITSCAN                                                                                     \
    "projectilecount", "inaccuracy", "spreadNormal", "spreadAim", "force", "damage", "range", "rayfirer", \
        "weaponfirer"
#define NS_NO_CASES "shell", "shellPos", "shellejectdelay"
