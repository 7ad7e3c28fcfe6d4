// Ray casts and sphere queries: shapes, lengths, masks, triggers, starting inside, stale poses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "physicsfixture.h"

namespace {

using engine::LayerMask;
using engine::Physics;
using engine::RaycastHit;
using engine::math::Vec3;

// googletest builds a new fixture object for each test, so the objects and the world pointer of
// one test are not shared with the next.
class Queries : public nstest::PhysicsFixture {};

// Compares each component on its own. A mismatch is reported from inside this helper, so callers
// that loop over cases need SCOPED_TRACE to show which case failed.
void expect_vec(Vec3 a, Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(Queries, RayReportsPointNormalDistanceForEachShape) {
    // A box turned 45 degrees, a sphere and a lying capsule, each hit from -x along +x.
    auto* b = box("Box", {5, 0, 0}, {2, 2, 2});
    b->transform().set_euler_angles({0, 45, 0});
    auto* s = make("Sphere");
    s->transform().set_position({5, 0, 10});
    s->add_component<engine::SphereCollider>()->set_radius(1.5f);
    auto* k = make("Capsule");
    k->transform().set_position({5, 0, 20});
    auto* cap = k->add_component<engine::CapsuleCollider>();
    // Direction 0 lays the capsule along x. The height of 4 includes the round caps, so its tip is
    // 2 from the centre, at x = 3.
    cap->set_direction(0);
    cap->set_height(4);
    cap->set_radius(0.5f);
    // The box was turned after its collider was added, and the step lets the world take up that
    // pose before the rays are cast.
    steps(1);

    struct Case {
        Vec3 origin;
        engine::GameObject* target;
        float distance;
        Vec3 normal;
    };
    // Also half the diagonal of the 2 by 2 box, so the edge turned towards the ray is at x = 5 -
    // 1.414 = 3.586. A ray 0.3 to the side meets a face sloping at 45 degrees 0.3 later, at 3.886.
    // The sign of z decides which of the two faces, and so which normal, is hit.
    const float r2 = std::sqrt(2.0f);
    const Case cases[] = {
        {{0, 0, -0.3f}, b, 5 - r2 + 0.3f, {-1 / r2, 0, -1 / r2}},  // an edge of the box faces the ray
        {{0, 0, 0.3f}, b, 5 - r2 + 0.3f, {-1 / r2, 0, 1 / r2}},
        {{0, 0, 10}, s, 3.5f, {-1, 0, 0}},
        {{0, 0, 20}, k, 3.0f, {-1, 0, 0}},  // the capsule's cap: 5 - 4/2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target->name());
        RaycastHit hit;
        // A direction that is not unit length still measures distance in units.
        ASSERT_TRUE(Physics::raycast(c.origin, {3, 0, 0}, 100, &hit));
        EXPECT_EQ(&hit.collider->game_object(), c.target);
        // These objects have no Rigidbody, so the hit's transform is the collider's own. With a
        // body on a parent it is the body's.
        EXPECT_EQ(&hit.transform->game_object(), c.target);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        expect_vec(hit.point, c.origin + Vec3(c.distance, 0, 0));
        expect_vec(hit.normal, c.normal);
    }
}

TEST_F(Queries, RayStopsAtItsLengthAndAtTheNearestCollider) {
    box("Near", {5, 0, 0}, {1, 1, 1});  // front face at x = 4.5
    box("Far", {9, 0, 0}, {1, 1, 1});
    steps(1);
    RaycastHit hit;
    // The two lengths lie 0.01 either side of the face at 4.5, so the limit is tested closely
    // without relying on an exact touch.
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {1, 0, 0}, 4.49f, &hit));
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {1, 0, 0}, 4.51f, &hit));
    EXPECT_EQ(hit.collider->game_object().name(), "Near");
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {1, 0, 0}, 100, &hit));
    EXPECT_EQ(hit.collider->game_object().name(), "Near");

    auto all = Physics::raycast_all({0, 0, 0}, {1, 0, 0}, 100);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider->game_object().name(), "Near");
    EXPECT_EQ(all[1].collider->game_object().name(), "Far");
    // The front face of Far is at 9 - 0.5 = 8.5, so a length of 8.4 leaves only Near in the list.
    EXPECT_NEAR(all[1].distance, 8.5f, 1e-3f);
    EXPECT_EQ(Physics::raycast_all({0, 0, 0}, {1, 0, 0}, 8.4f).size(), 1u);
    // A zero direction or length finds nothing.
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 0}, 100));
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {1, 0, 0}, 0));
}

TEST_F(Queries, RayHonoursTheLayerMask) {
    auto* near = box("Near", {3, 0, 0}, {1, 1, 1});
    box("Far", {6, 0, 0}, {1, 1, 1});
    near->set_layer(engine::kIgnoreRaycastLayer);
    steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {1, 0, 0}, 100, &hit));  // the default mask skips layer 2
    EXPECT_EQ(hit.collider->game_object().name(), "Far");
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {1, 0, 0}, 100, &hit, LayerMask::everything()));
    EXPECT_EQ(hit.collider->game_object().name(), "Near");
    near->set_layer(8);  // layers are read at query time
    // Bit n of the mask stands for layer n, so 1u << 8 finds only Near, and bit 0 finds Far, whose
    // layer was never changed.
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {1, 0, 0}, 100, &hit, LayerMask(1u << 8)));
    EXPECT_EQ(hit.collider->game_object().name(), "Near");
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {1, 0, 0}, 100, &hit, LayerMask(1u << 0)));
    EXPECT_EQ(hit.collider->game_object().name(), "Far");
    // No object is on layer 9, so the ray passes through both boxes and reports nothing.
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {1, 0, 0}, 100, &hit, LayerMask(1u << 9)));
}

TEST_F(Queries, RayStartingInsideAColliderPassesOutOfIt) {
    auto* player = make("Player");
    player->add_component<engine::CharacterController>();  // capsule from y 0 to 2 around the origin
    // Raising the centre by 1 puts the bottom of the capsule at the object's origin, so the
    // transform's position is that of the feet. The rays from the feet below depend on this.
    player->get_component<engine::CharacterController>()->set_center({0, 1, 0});
    box("Wall", {0, 1.5f, 4}, {4, 3, 1});
    steps(1);
    RaycastHit hit;
    // The ray starts on the capsule's axis, 0.25 below its top, and must ignore the collider it
    // starts in. The wall's front face is at z = 4 - 0.5 = 3.5.
    ASSERT_TRUE(Physics::raycast({0, 1.75f, 0}, {0, 0, 1}, 10, &hit));
    EXPECT_EQ(hit.collider->game_object().name(), "Wall");
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    // From outside the capsule is hit.
    ASSERT_TRUE(Physics::raycast({0, 1, -5}, {0, 0, 1}, 10, &hit));
    EXPECT_EQ(hit.collider->game_object().name(), "Player");
    // A ray up from the feet (on the capsule's surface) meets the ceiling, not the capsule, wherever
    // the mover stands.
    engine::RandomGenerator rng(3);
    // Coordinates up to 200 round differently in float, so the start point may fall a hair inside
    // or outside the capsule's surface, and the result must be the same in both cases. The fixed
    // seed repeats the same 50 places on each run.
    for (int i = 0; i < 50; ++i) {
        Vec3 feet(rng.range(-200.0f, 200.0f), rng.range(-20.0f, 20.0f), rng.range(-200.0f, 200.0f));
        player->transform().set_position(feet);
        // The ceiling is 1 thick, so its underside is 2.6 - 0.5 = 2.1 above the feet: a ray of 2.2
        // reaches it and one of 2.0 must find nothing at all.
        auto* ceiling = box("Ceiling", feet + Vec3(0, 2.6f, 0), {2, 1, 2});  // underside 2.1 up
        steps(1);
        ASSERT_TRUE(Physics::raycast(feet, {0, 1, 0}, 2.2f, &hit));
        EXPECT_EQ(&hit.collider->game_object(), ceiling);
        EXPECT_NEAR(hit.distance, 2.1f, 1e-3f);
        EXPECT_FALSE(Physics::raycast(feet, {0, 1, 0}, 2.0f, &hit));
        // Removed at once, not at the end of a frame, so no ceiling from an earlier round can
        // stand in the way of a later ray.
        engine::destroy_immediate(ceiling);
    }
}

TEST_F(Queries, TriggersAreHitOnlyWhileTheGlobalSettingAllowsIt) {
    box("Volume", {3, 0, 0}, {1, 1, 1}, true);
    box("Wall", {6, 0, 0}, {1, 1, 1});
    steps(1);
    RaycastHit hit;
    EXPECT_TRUE(Physics::queries_hit_triggers());
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {1, 0, 0}, 100, &hit));
    EXPECT_EQ(hit.collider->game_object().name(), "Volume");
    // The small sphere lies wholly inside the volume without touching its faces, so containment
    // counts as overlap too.
    EXPECT_EQ(Physics::overlap_sphere({3, 0, 0}, 0.1f).size(), 1u);
    // Takes effect with no step in between: the same ray now goes through the volume to the wall,
    // and the sphere finds nothing.
    Physics::set_queries_hit_triggers(false);
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {1, 0, 0}, 100, &hit));
    EXPECT_EQ(hit.collider->game_object().name(), "Wall");
    EXPECT_TRUE(Physics::overlap_sphere({3, 0, 0}, 0.1f).empty());
}

TEST_F(Queries, HitOnAChildColliderNamesTheBodyObject) {
    auto* crate = make("Crate");
    crate->transform().set_position({0, 0, 5});
    auto* rb = crate->add_component<engine::Rigidbody>();
    // Without gravity the crate stays at y 0 during the step, which keeps the lid on the ray's
    // line at y 1.
    rb->set_use_gravity(false);
    auto* lid = make("Lid", crate);
    lid->transform().set_local_position({0, 1, 0});
    lid->add_component<engine::BoxCollider>();
    steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 1, 0}, {0, 0, 1}, 10, &hit));
    // The crate has no collider of its own. The hit names the lid as the collider, but its
    // rigidbody and transform are those of the parent that carries the body, so code that needs
    // the part struck must go through the collider.
    EXPECT_EQ(&hit.collider->game_object(), lid);
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_EQ(&hit.transform->game_object(), crate);
    EXPECT_EQ(hit.collider->attached_rigidbody(), rb);
}

TEST_F(Queries, SphereFindsTouchingCollidersAndNoOthers) {
    // Each target is placed so that its nearest point is `gap` beyond the query sphere of radius 2
    // around the origin; touching (gap 0) counts, a hair's breadth beyond does not.
    struct Case {
        const char* name;
        float gap;
        bool found;
    };
    const Case cases[] = {{"touching", 0.0f, true}, {"overlapping", -0.3f, true}, {"apart", 0.01f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the targets of the previous case, which would otherwise still lie around the query
        // sphere.
        engine_->load_empty_scene("Sphere");
        // A box face, a turned box's corner, a sphere and a capsule's side, one per direction.
        auto* bx = box("Box", {2 + c.gap + 0.5f, 0, 0}, {1, 1, 1});
        auto* corner = box("Corner", {0, 0, 0}, {1, 1, 1});
        corner->transform().set_euler_angles({0, 45, 0});
        // The nearest part of the turned box is an edge, half a diagonal or 0.707 from its centre.
        // For a gap of 0.01 the centre goes to z = -2.717 and the edge to -2.01, just out of
        // reach. The box is made at the origin but moved before the step.
        corner->transform().set_position({0, 0, -(2 + c.gap + std::sqrt(0.5f))});
        auto* sp = make("Ball");
        sp->transform().set_position({-(2 + c.gap + 1), 0, 0});
        sp->add_component<engine::SphereCollider>()->set_radius(1);
        auto* cp = make("Capsule");
        cp->transform().set_position({0, 0, 2 + c.gap + 0.5f});
        cp->add_component<engine::CapsuleCollider>();  // upright, radius 0.5
        steps(1);
        auto found = Physics::overlap_sphere({0, 0, 0}, 2);
        for (auto* target : {bx, corner, sp, cp}) {
            // Matches by owning object, so this test does not depend on the order of the results.
            bool in = std::find_if(found.begin(), found.end(), [&](engine::Collider* k) {
                          return &k->game_object() == target;
                      }) != found.end();
            EXPECT_EQ(in, c.found) << target->name();
        }
    }
}

TEST_F(Queries, SphereQueryReturnsEveryColliderOnceAndHonoursItsMask) {
    auto* target = box("Target", {1, 0, 0}, {1, 1, 1});
    // A second collider on the same object is a result of its own, so the query returns three
    // entries for two objects.
    auto* second = target->add_component<engine::SphereCollider>();
    second->set_center({0, 1, 0});
    auto* hidden = box("Hidden", {-1, 0, 0}, {1, 1, 1});
    hidden->set_layer(engine::kIgnoreRaycastLayer);
    box("Away", {10, 0, 0}, {1, 1, 1});
    steps(1);
    auto found = Physics::overlap_sphere({0, 0, 0}, 3);  // every layer by default
    ASSERT_EQ(found.size(), 3u);
    // The expected order is the one in which the colliders were added: box, sphere, then the
    // hidden box.
    EXPECT_EQ(found[0], target->get_component<engine::BoxCollider>());
    EXPECT_EQ(found[1], second);
    EXPECT_EQ(&found[2]->game_object(), hidden);
    // The default ray mask leaves out the layer of Hidden, so the two colliders of Target remain.
    EXPECT_EQ(Physics::overlap_sphere({0, 0, 0}, 3, LayerMask::default_raycast()).size(), 2u);
}

TEST_F(Queries, DisabledCollidersAreNotFoundAndMovedOnesAreFoundAfterTheStep) {
    auto* b = box("Box", {5, 0, 0}, {1, 1, 1});
    steps(1);
    auto* col = b->get_component<engine::BoxCollider>();
    // Switching a collider off or on shows in the next query without a step, unlike the change of
    // position below.
    col->set_enabled(false);
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {1, 0, 0}, 100));
    col->set_enabled(true);
    EXPECT_TRUE(Physics::raycast({0, 0, 0}, {1, 0, 0}, 100));

    b->transform().set_position({5, 10, 0});
    // Until the world follows the transform the box is found where it was.
    EXPECT_TRUE(Physics::raycast({0, 0, 0}, {1, 0, 0}, 100));
    // Brings the world's poses up to date without running a frame, so a query can follow a move in
    // the same frame. An ordinary step has the same effect, as the move to y 20 shows.
    Physics::sync_transforms();
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {1, 0, 0}, 100));
    EXPECT_TRUE(Physics::raycast({0, 10, 0}, {1, 0, 0}, 100));
    b->transform().set_position({5, 20, 0});
    steps(1);
    EXPECT_TRUE(Physics::raycast({0, 20, 0}, {1, 0, 0}, 100));
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, {1, 0, 0}, 100));
}

TEST_F(Queries, ColliderBoundsFollowShapeAndScale) {
    auto* b = box("Box", {1, 2, 3}, {2, 4, 6});
    // Only x is doubled: the box becomes 4 wide and reaches from 1 - 2 = -1 to 3. The bounds are
    // right before any step has run.
    b->transform().set_local_scale({2, 1, 1});
    auto bounds = b->get_component<engine::BoxCollider>()->bounds();
    expect_vec(bounds.min, {-1, 0, 0});
    expect_vec(bounds.max, {3, 4, 6});
    // The world follows a scale change.
    steps(1);
    // At x = -0.9 the ray can only meet the scaled box, since the unscaled one would begin at x =
    // 0.
    EXPECT_TRUE(Physics::raycast({-0.9f, 2, -5}, {0, 0, 1}, 10));
}

}  // namespace

namespace {

// raycast_solid is raycast_all's first solid hit outside the given object: the same collider at
// the same distance, bit for bit, over ground of flush boxes (equal distances, decided by id), a
// slope, a mesh-free trigger above the ground and the caster's own body and limb.
TEST_F(Queries, SolidRayIsTheFirstSolidHitOfTheFullListOutsideTheCaster) {
    auto* floor_a = box("FloorA", {-5, -0.5f, 0}, {10, 1, 20});
    box("FloorB", {0, -0.5f, 0}, {10, 1, 20});  // overlaps A from x -5 to 0, the same top
    box("Slope", {8, 0, 0}, {6, 0.5f, 20})->transform().set_euler_angles({0, 0, 15});
    box("Mist", {0, 1, 0}, {30, 0.5f, 30}, true);
    auto* caster = make("Caster");
    caster->transform().set_position({0, 1.2f, 0});
    auto* body = make("Body");
    body->transform().set_parent(&caster->transform(), false);
    auto* cap = body->add_component<engine::CapsuleCollider>();
    cap->set_height(1.8f);
    cap->set_radius(0.3f);
    box("Foot", {0, 0.3f, 0}, {4, 0.2f, 4})->transform().set_parent(&caster->transform(), true);
    steps(1);
    // Away and back: the older floor is now met after the newer one.
    floor_a->transform().set_position({-5, -0.5f, 40});
    steps(1);
    floor_a->transform().set_position({-5, -0.5f, 0});
    steps(1);

    int hits = 0, ties = 0;
    for (float x = -9.0f; x <= 11.0f; x += 0.37f)
        for (float z = -1.0f; z <= 1.0f; z += 0.5f) {
            SCOPED_TRACE(std::to_string(x) + " " + std::to_string(z));
            caster->transform().set_position({x, 1.2f, z});
            steps(1);
            const Vec3 from(x, 2.5f, z);
            const RaycastHit* first = nullptr;
            auto all = Physics::raycast_all(from, {0, -1, 0}, 6);
            for (const RaycastHit& h : all)
                if (!h.collider->is_trigger() && !h.collider->transform().is_child_of(caster->transform())) {
                    first = &h;
                    break;
                }
            RaycastHit hit;
            const bool found = Physics::raycast_solid(from, {0, -1, 0}, 6, caster->transform(), &hit);
            ASSERT_EQ(found, first != nullptr);
            if (!found) continue;
            ++hits;
            EXPECT_EQ(hit.collider, first->collider);
            EXPECT_EQ(hit.distance, first->distance);
            EXPECT_EQ(hit.point, first->point);
            EXPECT_EQ(hit.normal, first->normal);
            ties += std::count_if(all.begin(), all.end(), [&](const RaycastHit& h) {
                        return h.collider != first->collider && h.distance == first->distance;
                    }) > 0;
        }
    EXPECT_GT(hits, 100);
    EXPECT_GT(ties, 0) << "the flush floors never met at one distance";
    // Nothing solid below but what is left out: no hit.
    caster->transform().set_position({50, 1.2f, 50});
    box("Lone", {50, 0.3f, 50}, {1, 0.2f, 1})->transform().set_parent(&caster->transform(), true);
    steps(1);
    EXPECT_FALSE(Physics::raycast_solid({50, 2.5f, 50}, {0, -1, 0}, 6, caster->transform()));
    EXPECT_FALSE(Physics::raycast_solid({0, 2.5f, 0}, {0, 0, 0}, 6, caster->transform()));
}

}  // namespace
