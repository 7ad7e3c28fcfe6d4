#pragma once
// An engine with the systems weapons use (input, physics, animation, sound, particles, cameras), test
// stand-ins for the player's movement controller, the camera holder's recoil and damage receivers, and
// helpers that build walls, bodies and the player's rig.

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animationsystem.h"
#include "engine/audio/audiosource.h"
#include "engine/audio/audiosystem.h"
#include "engine/input/inputsystem.h"
#include "engine/physics/boxcollider.h"
#include "engine/physics/particlecollisions.h"
#include "engine/physics/physics.h"
#include "engine/physics/physicsworld.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/spherecollider.h"
#include "engine/render/camera.h"
#include "engine/render/linerenderer.h"
#include "engine/render/particlesystemupdater.h"
#include "engine/render/renderworld.h"
#include "support/enginefixture.h"
#include "weapons/handling/raycastfire.h"
#include "weapons/handling/weaponselector.h"

namespace nstest {

// The movement controller's flags as weapons see them (found by its fields, not its class).
class TestMover : public engine::Component {
public:
    bool running = false;
    bool climbladder = false;
    bool canclimb = true;
    bool respondstoInput = true;
};

// Adds up the damage messages that reach its object.
class DamageLog : public engine::Component {
public:
    float total = 0;
    int messages = 0;
    void Damage(float amount) {
        total += amount;
        messages++;
    }
};

// The camera holder's recoil operation.
class TestRecoil : public engine::Component {
public:
    std::vector<float> kicks;
    void dorecoil(float recoil) { kicks.push_back(recoil); }
};

// Records the weapon messages of the selector.
class WeaponProbe : public engine::Component {
public:
    int normals = 0;
    int retracts = 0;
    std::vector<int> picked;
    void doNormal() { normals++; }
    void doRetract() { retracts++; }
    void pickAmmo(int reserve) { picked.push_back(reserve); }
};

class WeaponsFixture : public EngineFixture {
protected:
    void SetUp() override;

    // Input, as a script would drive it.
    void press(const std::string& button);
    void release(const std::string& button);
    void tap(const std::string& button);
    void axis(const std::string& name, float value);
    // Steps frames of 1/60 s until `seconds` more of game time have passed.
    void run(double seconds);

    engine::GameObject* wall(const std::string& name, engine::math::Vec3 pos, engine::math::Vec3 size,
                             const std::string& tag = "Untagged");
    engine::GameObject* body(const std::string& name, engine::math::Vec3 pos, engine::math::Vec3 size,
                             float mass, const std::string& tag = "Untagged");
    static const engine::Template* tpl(const std::string& name);
    static const engine::AudioClip* sound(const std::string& name);
    // Live objects of that name in the scene.
    int count(const std::string& name) const;
    std::vector<engine::GameObject*> named(const std::string& name) const;
    // A raycastfire on `shooter` with the game's tracer and impacts, aiming along +z.
    raycastfire* hitscan(engine::GameObject* shooter);

    // The player's rig: "playerController" (weapon selector, test mover) > Eye (recoil) > Main (main
    // camera) > WeaponCam (weapon camera, with RayFirer) > Holder, where weapons go.
    struct Rig {
        engine::GameObject* body = nullptr;
        weaponselector* inventory = nullptr;
        TestMover* mover = nullptr;
        TestRecoil* recoil = nullptr;
        engine::Camera* main = nullptr;
        engine::Camera* weaponcam = nullptr;
        raycastfire* rays = nullptr;
        engine::GameObject* holder = nullptr;
        engine::GameObject* aim = nullptr;
    };
    Rig rig();
    // A weapon template under the rig's holder, with the rig's hit scan.
    engine::GameObject* weapon(const Rig& r, const std::string& name);

    engine::InputSystem* input_ = nullptr;
};

}  // namespace nstest
