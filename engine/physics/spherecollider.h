#pragma once
// A sphere-shaped collider. Its radius grows with the largest axis of its object's scale.

#include "engine/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }  // units, before the object's scale
    void set_radius(float r);

    ColliderShape shape() const override;

private:
    float radius_ = 0.5f;
};

}  // namespace engine
