#pragma once
// A capsule-shaped collider: a cylinder with a half sphere at each end, along one local axis.

#include "engine/physics/collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }  // units, before the object's scale
    void set_radius(float r);
    float height() const { return height_; }  // total, caps included (units, before the scale)
    void set_height(float h);
    int direction() const { return direction_; }  // 0 x, 1 y, 2 z
    void set_direction(int axis);

    ColliderShape shape() const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// The capsule of `radius` and total `height` along `axis`, scaled by `scale`.
ColliderShape capsule_shape(float radius, float height, int axis, math::Vec3 scale);

}  // namespace engine
