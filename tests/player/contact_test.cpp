// What the player's body does to what it touches: pushing loose crates, and footsteps on contact.

#include "engine/physics/boxcollider.h"
#include "engine/physics/rigidbody.h"
#include "player/footsounds.h"
#include "player/pushbodies.h"
#include "playerground.h"

namespace {

using engine::math::Vec3;
using nstest::PlayerGround;

class Contacts : public PlayerGround {
protected:
    engine::Rigidbody* crate_body(const char* name) {
        engine::GameObject* o = object(name);
        return o ? o->get_component<engine::Rigidbody>() : nullptr;
    }
};

// Takes the velocity of each body the mover touches, right after the body's own components (the
// push among them) have had the touch.
class TouchWatch : public engine::Component {
public:
    std::vector<Vec3> velocities;
    engine::Rigidbody* body = nullptr;
    void on_controller_hit(const engine::ControllerHit& hit) override {
        if (hit.rigidbody == body) velocities.push_back(body->velocity());
    }
};

TEST_F(Contacts, WalkingIntoALooseCrateSetsItsVelocityToTwiceTheMoveDirection) {
    engine::Rigidbody* crate = crate_body("Crate");  // at (4, 0.5, -3)
    ASSERT_NE(crate, nullptr);
    auto* watch = body_->add_component<TouchWatch>();
    watch->body = crate;
    const float d = std::sqrt(0.5f);
    struct Case {
        Vec3 from;
        float h, v;
        Vec3 push;
    };
    // The player starts just short of a face of the crate, so its first move touches it before the
    // physics world's own push from the moving capsule can shove the crate away.
    const float gap = 0.4f + 0.5f + 0.03f;  // capsule radius, half the crate, and a little
    const Case cases[] = {
        {{4, 0, -3 - gap}, 0, 1, {0, 0, 2}},
        {{3.7f, 0, -3 - gap}, 1, 1, {2 * d, 0, 2 * d}},
        {{4 + gap, 0, -3}, -1, 0, {-2, 0, 0}},
    };
    for (const Case& c : cases) {
        crate->transform().set_position({4, 0.5f, -3});
        crate->transform().set_rotation(engine::math::identity());
        crate->set_velocity(Vec3(0.0f));
        crate->set_angular_velocity(Vec3(0.0f));
        step(20);
        place(c.from);
        watch->velocities.clear();
        in().set_axis("Horizontal", c.h);
        in().set_axis("Vertical", c.v);
        step();
        release_all();
        ASSERT_FALSE(watch->velocities.empty()) << c.h << ", " << c.v;
        EXPECT_NEAR(glm::distance(watch->velocities.front(), c.push), 0, 1e-4f) << c.h << ", " << c.v;
    }
}

TEST_F(Contacts, StandingOnACrateOrWalkingIntoAKinematicOneDoesNotMoveIt) {
    engine::Rigidbody* crate = crate_body("Crate");
    engine::Rigidbody* fixed = crate_body("KinematicCrate");  // at (7, 0.5, -3)
    ASSERT_TRUE(crate && fixed);
    step(30);
    place({4, 1.0f, -3});  // on top of the loose crate
    ASSERT_TRUE(mover_->is_grounded());
    float fastest = 0;
    for (int i = 0; i < 60; ++i) {
        step();
        Vec3 v = crate->velocity();
        fastest = std::max(fastest, std::hypot(v.x, v.z));
    }
    EXPECT_LT(fastest, 0.05f);

    place({7, 0, -5});
    in().set_axis("Vertical", 1);
    step(60);
    release_all();
    EXPECT_LT(pos().z, -3.8f);  // it stands in the way
    EXPECT_NEAR(glm::distance(fixed->transform().position(), Vec3(7, 0.5f, -3)), 0, 1e-4f);
}

TEST_F(Contacts, APushNeedsAMoveThatIsNotSteeplyDownwards) {
    engine::Rigidbody* crate = crate_body("Crate");
    ASSERT_NE(crate, nullptr);
    auto* push = body_->get_component<pushbodies>();
    ASSERT_NE(push, nullptr);
    const Vec3 untouched(0, 0, -1);
    struct Case {
        Vec3 move;
        bool pushed;
    };
    const Case cases[] = {
        {{1, 0, 0}, true},
        {glm::normalize(Vec3(0, -0.28f, 0.96f)), true},  // down a little: still a push
        {glm::normalize(Vec3(0.6f, -0.8f, 0)), false},   // landing on it
        {{0, -1, 0}, false},                             // standing on it
    };
    for (const Case& c : cases) {
        engine::ControllerHit hit;
        hit.controller = mover_;
        hit.collider = crate->get_component<engine::BoxCollider>();
        hit.rigidbody = crate;
        hit.move_direction = c.move;
        crate->set_velocity(untouched);
        push->on_controller_hit(hit);
        const Vec3 expected = c.pushed ? Vec3(c.move.x, 0, c.move.z) * push->pushPower : untouched;
        EXPECT_NEAR(glm::distance(crate->velocity(), expected), 0, 1e-5f) << c.move.y;
    }
}

TEST_F(Contacts, FootstepsAlternateBetweenTwoClipsAndWaitForTheLastOne) {
    engine::GameObject* foot = engine::create_object("Foot");
    auto* source = foot->add_component<engine::AudioSource>();
    source->play_on_awake = false;
    auto* steps = foot->add_component<footsounds>();
    const engine::AudioClip* a =
        engine::Assets::get<engine::AudioClip>("player/step_walk_1").value_or(nullptr);
    const engine::AudioClip* b =
        engine::Assets::get<engine::AudioClip>("player/step_walk_2").value_or(nullptr);
    ASSERT_TRUE(a && b);
    steps->Sounds = {a, b};
    step();
    ASSERT_EQ(steps->myaudio, source);

    std::vector<const engine::AudioClip*> played;
    for (int i = 0; i < 6; ++i) {
        steps->on_collision_enter(engine::Collision{});
        played.push_back(source->clip());
        EXPECT_GE(source->pitch, 0.9f);
        EXPECT_LE(source->pitch, 1.0f);
        // While it sounds, another touch changes nothing.
        steps->on_collision_enter(engine::Collision{});
        EXPECT_EQ(source->clip(), played.back());
        source->stop();
    }
    for (size_t i = 0; i < played.size(); ++i) EXPECT_EQ(played[i], i % 2 == 0 ? b : a) << i;

    // A foot that lands on the floor plays a step: the other clip than the last one.
    ASSERT_EQ(played.back(), a);
    foot->transform().set_position({30, 0.6f, 30});
    foot->add_component<engine::BoxCollider>()->set_size({0.2f, 0.2f, 0.2f});
    foot->add_component<engine::Rigidbody>();
    step(60);
    EXPECT_EQ(source->clip(), b);
}

}  // namespace
