// Mesh colliders built from the object's mesh renderer: triangles for static ones, the convex hull
// for moving ones, and queries against the triangles.

#include <gtest/gtest.h>

#include "engine/physics/meshcollider.h"
#include "engine/render/meshrenderer.h"
#include "physicsfixture.h"

namespace {

using engine::math::Vec3;

// Checks mesh colliders by giving objects a rendered primitive and letting the collider take its
// shape from it. One test queries a flat static plane with rays and spheres and drops a ball on
// it, one lets a cube with a Rigidbody fall, and one leaves the renderer out. The world is stepped
// before it is queried.
class MeshColliders : public nstest::PhysicsFixture {
protected:
    engine::GameObject* shaped(const std::string& name, Vec3 pos, engine::Primitive p) {
        auto* o = make(name);
        o->transform().set_position(pos);
        // The renderer and its primitive are in place before the collider is added, since the
        // collider's shape comes from them.
        o->add_component<engine::MeshRenderer>()->set_primitive(p);
        o->add_component<engine::MeshCollider>();
        return o;
    }
    static engine::Primitive plane(float w, float d) {
        engine::Primitive p;
        p.type = engine::PrimitiveType::Plane;
        p.size = Vec3(w, 0, d);
        return p;
    }
    static engine::Primitive cube(float s) {
        engine::Primitive p;
        p.type = engine::PrimitiveType::Box;
        p.size = Vec3(s);
        return p;
    }
};

TEST_F(MeshColliders, StaticMeshIsHitByRaysAndSpheresAndHoldsBodies) {
    auto* ground = shaped("Ground", {0, 0, 0}, plane(20, 20));
    // Turning about y keeps the plane level, so the expected heights and normals stay simple while
    // the rotation still has to be applied.
    ground->transform().set_euler_angles({0, 30, 0});
    steps(1);
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::raycast({3, 5, -2}, {0, -1, 0}, 10, &hit));
    EXPECT_EQ(&hit.collider->game_object(), ground);
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    // From below as well (a plane has two sides for rays).
    ASSERT_TRUE(engine::Physics::raycast({3, -1, -2}, {0, 1, 0}, 10, &hit));
    // The normal faces the side the ray came from, so it is reversed for the hit from below.
    EXPECT_NEAR(hit.normal.y, -1.0f, 1e-4f);
    // Off its edge nothing.
    EXPECT_FALSE(engine::Physics::raycast({30, 5, 0}, {0, -1, 0}, 10));
    // A sphere that just touches counts as overlapping: centre at 0.5 with radius 0.5 is found,
    // while 0.01 higher is not.
    EXPECT_EQ(engine::Physics::overlap_sphere({0, 0.5f, 0}, 0.5f).size(), 1u);
    EXPECT_TRUE(engine::Physics::overlap_sphere({0, 0.51f, 0}, 0.5f).empty());

    auto* b = ball("Ball", {1, 3, 1}, 0.5f);
    steps(100);
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f);
}

TEST_F(MeshColliders, MovingMeshCollidesAsItsHull) {
    floor_box();
    auto* crate = shaped("Crate", {0, 3, 0}, cube(1));
    crate->add_component<engine::Rigidbody>();
    steps(150);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(crate->get_component<engine::MeshCollider>()->attached_rigidbody(),
              crate->get_component<engine::Rigidbody>());
    // It rests on a face: a unit tall.
    auto bounds = crate->get_component<engine::MeshCollider>()->bounds();
    // A unit cube balanced on an edge would measure about 1.41 here.
    EXPECT_NEAR(bounds.size().y, 1.0f, 0.02f);
}

TEST_F(MeshColliders, WithoutARendererThereIsNoShape) {
    auto* o = make("Bare");
    o->add_component<engine::MeshCollider>();
    steps(1);
    // The scene has no floor, so a hit could only come from the bare collider.
    EXPECT_FALSE(engine::Physics::raycast({0, 5, 0}, {0, -1, 0}, 10));
    EXPECT_TRUE(engine::Physics::overlap_sphere({0, 0, 0}, 1).empty());
}

}  // namespace
