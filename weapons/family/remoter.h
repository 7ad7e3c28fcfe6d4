#pragma once
// "remoter": the remote bomb. A first pull places the bomb in the hand: half-way through the place
// animation it is stuck to the surface 2 units ahead (it follows that surface as it moves) or, with
// nothing there, dropped; a second pull detonates it, and a new bomb comes into the hand from the
// reserve. One bomb is out at a time; a bomb is spent only once it is placed, the detonator stays armed
// for a placed bomb while the weapon is put away, and a bomb that is gone is never reached again.

#include "engine/core/color.h"
#include "weapons/family/launcher.h"

class remoter : public Firearm {
public:
    remoter();

    const engine::AudioClip* placeSound = nullptr;
    const engine::AnimationClip* placeAnim = nullptr;
    engine::LayerMask mask = engine::LayerMask::default_raycast();  // what a bomb sticks to
    engine::Transform* handbomb = nullptr;
    const engine::Template* bombtemplate = nullptr;
    engine::Transform* bombposition = nullptr;
    engine::Transform* bombInstance = nullptr;  // the bomb placed last, while it exists
    bool bombready = false;                     // a placed bomb waits for detonation

    void start() override;
    void update() override;
    void onstart() override;
    void fire() override;
    void reload() override;
    void placebomb();

private:
    void pose();
    void stick(engine::GameObject& bomb);
    engine::Routine setbomb(float waitTime);
    engine::Routine setfire();
    engine::Routine setreload(float waitTime);

    bool reloading_ = false;  // a reload runs (switching and climbing are held)
};
