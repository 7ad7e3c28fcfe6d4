#pragma once
// A box-shaped collider.

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    // Edge lengths in the object's space (units, before its scale).
    math::Vec3 size() const { return size_; }
    void set_size(math::Vec3 s);

    ColliderShape shape() const override;

private:
    math::Vec3 size_{1.0f};
};

}  // namespace engine
