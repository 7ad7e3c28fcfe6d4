#pragma once
// "raycastfire": instant hits along the aim. It sits on an object that looks where the player looks
// (its forward axis is the aim). A firearm shot casts one ray per pellet with a random spread; a melee
// strike casts one short ray. A hit rigid body is pushed, the hit object gets the damage message and an
// impact effect chosen by its tag, glued to it; bullets also draw a tracer from the muzzle, and a bullet
// in "flesh" calls the monster's hit reaction.

#include "engine/core/core.h"
#include "engine/physics/physics.h"

class raycastfire : public engine::Component {
public:
    float force = 250;  // push of a bullet on a hit rigid body
    float damage = 50;  // damage of a bullet
    float range = 100;  // length of a bullet ray, units
    engine::LayerMask mask;
    int projectilecount = 1;  // pellets per shot
    float inaccuracy = 0.1f;  // spread along the up and right axes, units per unit of forward
    const engine::Template* linetemplate = nullptr;
    engine::Transform* currentmuzzle = nullptr;  // where the tracer starts; firearms set it per shot
    const engine::Template* impactnormal = nullptr;
    const engine::Template* impactconcrete = nullptr;
    const engine::Template* impactwood = nullptr;
    const engine::Template* impactblood = nullptr;
    const engine::Template* impactwater = nullptr;
    const engine::Template* impactmetal = nullptr;
    const engine::Template* impactglass = nullptr;
    const engine::Template* impactmelee = nullptr;
    const engine::Template* impactnodecal = nullptr;

    // One shot: `projectilecount` pellets.
    void fire();
    // One pellet.
    void firebullet();
    // One melee strike: a 3-unit ray with a spread of 0.1, the standard blow (50 damage, a push of
    // 500), as a firearm's butt strike deals it.
    void fireMelee();
    // The same strike with a hand-held weapon's own blow: `harm` damage and a push of `push`.
    void fireMelee(float harm, float push);

private:
    // One ray along the aim with a spread of up to `spread` on the up and right axes: a hit body is
    // pushed along the unspread aim by `push` and the hit object gets `harm`. False on a miss.
    bool strike(float spread, float length, float push, float harm, engine::RaycastHit* hit);
    const engine::Template* impact_for_bullet(const engine::GameObject& hit) const;
    void place_impact(const engine::Template* impact, const engine::RaycastHit& hit) const;
};
