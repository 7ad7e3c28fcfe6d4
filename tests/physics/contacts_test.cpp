// Trigger enter / stay / exit and collision enter: counts, order, the ways a contact ends,
// who receives it, relative speeds, the fixed step and repeatability.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "physicsfixture.h"

namespace {

using engine::math::Vec3;
using nstest::ContactLog;

// Drives small scenes step by step and checks which contact callbacks each side receives, how
// often and with what data. Objects that should hear contacts carry a ContactLog, which records an
// entry per callback; tests run some steps, then count entries by kind and, where it matters, by
// the other collider. Many tests clear nothing and count from the start, while others clear the
// log after the contact is established so that only later events count. A step is 0.02 s, and the
// expected counts follow from distances, speeds and that step. The last part compares two complete
// runs in separate engines.
class Contacts : public nstest::PhysicsFixture {
protected:
    // A body that floats (no gravity) at `pos`, with a contact log.
    engine::GameObject* floater(const std::string& name, Vec3 pos, Vec3 velocity = Vec3(0.0f)) {
        // ball() supplies the Rigidbody fetched on the next line. With gravity off, the body keeps
        // the given velocity, so its position after n steps can be worked out as velocity * 0.02 *
        // n.
        auto* o = ball(name, pos, 0.5f);
        auto* rb = get<engine::Rigidbody>(o);
        rb->set_use_gravity(false);
        rb->set_velocity(velocity);
        o->add_component<ContactLog>();
        return o;
    }
    engine::GameObject* volume(const std::string& name, Vec3 pos, Vec3 size = {2, 2, 2}) {
        // The last argument makes the box a trigger. With the default size it reaches 1 unit from
        // pos along each axis.
        auto* v = box(name, pos, size, true);
        v->add_component<ContactLog>();
        return v;
    }
    // Collapses runs of equal kinds, so enter, stay, stay, exit becomes enter, stay, exit. A
    // second entry after an exit still shows up, which makes the order checkable without fixing
    // the number of stays.
    static std::vector<std::string> kinds(const ContactLog* log) {
        std::vector<std::string> out;
        for (const auto& e : log->entries)
            if (out.empty() || out.back() != e.kind) out.push_back(e.kind);
        return out;
    }
};

TEST_F(Contacts, BodyPassingThroughAVolumeEntersOnceStaysEveryStepAndExitsOnce) {
    auto* v = volume("Volume", {5, 0, 0});
    auto* b = floater("Ball", {0, 0, 0}, {5, 0, 0});
    steps(100);  // 2 s: from x 0 to x 10
    auto* vlog = get<ContactLog>(v);
    auto* blog = get<ContactLog>(b);
    for (auto* log : {vlog, blog}) {
        EXPECT_EQ(kinds(log), (std::vector<std::string>{"enter", "stay", "exit"}));
        EXPECT_EQ(log->count("enter"), 1);
        EXPECT_EQ(log->count("exit"), 1);
        // The ball touches for 3 units (x 3.5 to 6.5) at 5 units a second: 30 steps, the first an enter.
        EXPECT_NEAR(log->count("stay"), 29, 1);
        for (const auto& e : log->entries) {
            if (e.kind == "stay") {
                EXPECT_FLOAT_EQ(e.step, 0.02f);
            }
        }
        EXPECT_FALSE(log->saw_dead);
    }
    // Each side is told about the collider opposite: the ball's log names the box and the volume's
    // log names the sphere.
    EXPECT_EQ(blog->entries.front().other, get<engine::BoxCollider>(v));
    EXPECT_EQ(vlog->entries.front().other, get<engine::SphereCollider>(b));
}

TEST_F(Contacts, EveryWayOfLeavingEndsTheContactWithOneExit) {
    struct Case {
        const char* name;
        bool survivor_is_ball;  // which side keeps receiving
        int stays_before_exit;  // a destruction at the end of the frame lets that frame's step run
        std::function<void(engine::GameObject* vol, engine::GameObject* ball)> leave;
    };
    // The lambdas take auto parameters, so v has a dependent type and the get_component call on it
    // needs the template keyword. Each case removes or moves one side, and the flag names the side
    // whose log is still worth reading afterwards.
    const Case cases[] = {
        {"volume deactivated", true, 0, [](auto* v, auto*) { v->set_active(false); }},
        {"ball deactivated", false, 0, [](auto*, auto* b) { b->set_active(false); }},
        {"volume collider disabled", true, 0,
         [](auto* v, auto*) { v->template get_component<engine::BoxCollider>()->set_enabled(false); }},
        {"ball's body deactivated with its object's parent", false, 0,
         [](auto*, auto* b) { b->transform().parent()->game_object().set_active(false); }},
        {"volume destroyed at the end of the frame", true, 1, [](auto* v, auto*) { engine::destroy(v); }},
        {"ball destroyed at once", false, 0, [](auto*, auto* b) { engine::destroy_immediate(b); }},
        {"ball teleported out", false, 0,
         [](auto*, auto* b) {
             b->transform().set_position({50, 0, 0});
         }},
        {"volume moved away", true, 0,
         [](auto* v, auto*) {
             v->transform().set_position({0, 50, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine_->load_empty_scene(c.name);
        auto* v = volume("Volume", {0, 0, 0});
        auto* holder = make("Holder");
        auto* b = floater("Ball", {0.5f, 0, 0});
        // The parent exists for the case that deactivates the ball through its ancestor. The other
        // cases run with the same hierarchy, so the set-up is equal for all.
        b->transform().set_parent(&holder->transform());
        steps(3);
        // Fetched before leave runs, since one of the two objects may be destroyed by it. Three
        // steps give one enter and then two stays.
        auto* survivor = get<ContactLog>(c.survivor_is_ball ? b : v);
        ASSERT_EQ(survivor->count("enter"), 1);
        ASSERT_EQ(survivor->count("stay"), 2);
        // Dropping the earlier entries makes the counts below cover only what happens after
        // leaving; an enter there would mean the contact was wrongly started anew.
        survivor->clear();
        c.leave(v, b);
        steps(5);
        EXPECT_EQ(survivor->count("exit"), 1);
        EXPECT_EQ(survivor->count("stay"), c.stays_before_exit);
        EXPECT_EQ(survivor->count("enter"), 0);
        EXPECT_FALSE(survivor->saw_dead);
    }
}

// Two steps give an enter and a stay. Switching the volume off ends the contact with an exit, and
// switching it on again must begin a new contact with an enter, not resume with a stay, although
// the ball never moved.
TEST_F(Contacts, ReactivatedVolumeEntersAgain) {
    auto* v = volume("Volume", {0, 0, 0});
    auto* b = floater("Ball", {0, 0, 0});
    steps(2);
    v->set_active(false);
    steps(2);
    v->set_active(true);
    steps(2);
    EXPECT_EQ(kinds(get<ContactLog>(b)),
              (std::vector<std::string>{"enter", "stay", "exit", "enter", "stay"}));
}

TEST_F(Contacts, LeavingOneOfTwoOverlappingVolumesEndsOnlyThatContact) {
    // V1 covers x from -1.5 to 0.5 and V2 from -0.5 to 1.5, so the ball, reaching from -0.5 to
    // 0.5, is inside both at once.
    auto* v1 = volume("V1", {-0.5f, 0, 0});
    auto* v2 = volume("V2", {0.5f, 0, 0});
    auto* b = floater("Ball", {0, 0, 0});
    steps(3);
    auto* log = get<ContactLog>(b);
    auto* c1 = get<engine::BoxCollider>(v1);
    auto* c2 = get<engine::BoxCollider>(v2);
    EXPECT_EQ(log->count("enter", c1), 1);
    EXPECT_EQ(log->count("enter", c2), 1);
    log->clear();
    v1->set_active(false);
    steps(3);
    EXPECT_EQ(log->count("exit", c1), 1);
    EXPECT_EQ(log->count("exit", c2), 0);
    EXPECT_EQ(log->count("stay", c1), 0);
    // The contact with V2 began before the log was cleared, so all three steps since then count as
    // stays.
    EXPECT_EQ(log->count("stay", c2), 3);
    // Teleporting out of the other ends that one too.
    log->clear();
    b->transform().set_position({0, 30, 0});
    steps(2);
    EXPECT_EQ(log->count("exit", c2), 1);
    EXPECT_EQ(log->count("stay"), 0);
}

TEST_F(Contacts, NoCallbackSeesAnObjectDestroyedByAnEarlierCallback) {
    auto* v = volume("Volume", {0, 0, 0});
    auto* b = floater("Ball", {0, 0, 0});
    // Both balls are inside the volume from the first step, so two contacts start together and the
    // second is handled when the first ball may already be gone.
    auto* a2 = floater("Ball2", {0.2f, 0, 0});
    // The volume destroys whatever enters it, at once.
    get<ContactLog>(v)->on_entry = [](const ContactLog::Entry& e) {
        // The destruction itself brings an exit to this same log. The check on the kind keeps that
        // exit from destroying the ball a second time.
        if (e.kind == "enter") engine::destroy_immediate(&e.other->game_object());
    };
    steps(4);
    auto* vlog = get<ContactLog>(v);
    EXPECT_FALSE(vlog->saw_dead);
    EXPECT_EQ(vlog->count("enter"), 2);
    EXPECT_EQ(vlog->count("exit"), 2);  // each destroyed ball leaves at once
    // Both contacts end in the step in which they began, before a stay could be due.
    EXPECT_EQ(vlog->count("stay"), 0);
    EXPECT_TRUE(b->destroyed());
    EXPECT_TRUE(a2->destroyed());
}

TEST_F(Contacts, ContactsReachTheBodyObjectOfAChildCollider) {
    auto* v = volume("Volume", {0, 0, 0});
    auto* car = make("Car");
    car->add_component<engine::Rigidbody>()->set_use_gravity(false);
    auto* carlog = car->add_component<ContactLog>();
    // The wheel has a collider but no Rigidbody of its own, so its collider belongs to the car's
    // body. Contacts then go to both objects, while the volume is told of the wheel's collider
    // itself.
    auto* wheel = make("Wheel", car);
    wheel->add_component<engine::SphereCollider>();
    auto* wheellog = wheel->add_component<ContactLog>();
    steps(2);
    EXPECT_EQ(carlog->count("enter"), 1);
    EXPECT_EQ(wheellog->count("enter"), 1);
    EXPECT_EQ(get<ContactLog>(v)->entries.front().other, wheel->get_component<engine::SphereCollider>());
    // A disabled receiver hears nothing; the others still do.
    carlog->set_enabled(false);
    steps(1);
    // The first two steps gave each log one enter and one stay. The third adds a stay to the
    // wheel's log alone, hence 1 against 2.
    EXPECT_EQ(carlog->count("stay"), 1);
    EXPECT_EQ(wheellog->count("stay"), 2);
}

TEST_F(Contacts, ABodyOrAMoverDoesNotTouchItsOwnParts) {
    // A crate with a trigger child around its own box; a player carrying a trigger (a blade).
    auto* crate = floater("Crate", {0, 0, 1.2f});
    auto* sensor = make("Sensor", crate);
    // The sensor is centred on the crate's own sphere and larger than it, so the two overlap all
    // the time. The empty logs below therefore show that parts of one body are kept apart, not
    // that they are out of reach.
    sensor->add_component<engine::SphereCollider>()->set_radius(1);
    sensor->get_component<engine::SphereCollider>()->set_is_trigger(true);
    auto* player = make("Player");
    player->transform().set_position({10, 0, 0});
    player->add_component<engine::CharacterController>()->set_center({0, 1, 0});
    auto* playerlog = player->add_component<ContactLog>();
    auto* blade = make("Blade", player);
    blade->transform().set_local_position({0, 0.5f, 1.2f});
    blade->add_component<engine::BoxCollider>()->set_is_trigger(true);
    auto* bladelog = blade->add_component<ContactLog>();
    steps(5);
    EXPECT_TRUE(get<ContactLog>(crate)->entries.empty());
    EXPECT_TRUE(playerlog->entries.empty());
    EXPECT_TRUE(bladelog->entries.empty());
    // Others still meet them: the crate drifts into the blade, passing the player's side.
    get<engine::Rigidbody>(crate)->set_velocity({5, 0, 0});
    // 120 steps are 2.4 s, which at 5 units a second takes the crate from x = 0 to x = 12, past
    // the blade at x = 10.
    steps(120);
    EXPECT_EQ(bladelog->count("enter", get<engine::SphereCollider>(crate)), 1);
    EXPECT_EQ(bladelog->count("enter", sensor->get_component<engine::SphereCollider>()), 1);
    // The crate's object hears both of its colliders meet the blade.
    EXPECT_EQ(get<ContactLog>(crate)->count("enter", get<engine::BoxCollider>(blade)), 2);
}

TEST_F(Contacts, CollisionEnterReportsTheImpactSpeedOnceOnBothSides) {
    const float g = 9.81f;
    for (float drop : {1.0f, 4.5f, 8.0f}) {
        SCOPED_TRACE(drop);
        engine_->load_empty_scene("Drop");
        auto* floor = floor_box();
        auto* floorlog = floor->add_component<ContactLog>();
        // The centre starts at the radius plus the drop, so the ball's lowest point falls exactly
        // `drop` before it meets the floor's top at y = 0.
        auto* b = ball("Ball", {0, 0.5f + drop, 0}, 0.5f);
        auto* log = b->add_component<ContactLog>();
        // Three seconds: the longest fall, 8 units, takes about 1.28 s, which leaves time to
        // settle. The single entry asserted next also shows that settling and resting bring no
        // further reports.
        steps(150);
        ASSERT_EQ(log->count("collision"), 1);
        ASSERT_EQ(floorlog->count("collision"), 1);
        const engine::Collision& c = log->entries[0].collision;
        // Speed after a free fall, v = sqrt(2 * g * h): about 4.43 for a drop of 1, 9.40 for 4.5
        // and 12.53 for 8.
        float expected = std::sqrt(2 * g * drop);
        EXPECT_NEAR(glm::length(c.relative_velocity), expected, 0.3f);
        EXPECT_LT(c.relative_velocity.y, 0);  // the ball moved down relative to the floor
        EXPECT_EQ(c.collider, get<engine::SphereCollider>(b));
        EXPECT_EQ(c.other, get<engine::BoxCollider>(floor));
        // The floor has no Rigidbody, so the ball's report carries null here, and code that
        // handles collisions must allow for that. The object is still reachable through
        // game_object().
        EXPECT_EQ(c.rigidbody, nullptr);
        EXPECT_EQ(c.game_object(), floor);
        ASSERT_FALSE(c.contacts.empty());
        EXPECT_NEAR(c.contacts[0].normal.y, 1.0f, 1e-3f);
        EXPECT_NEAR(c.contacts[0].point.y, 0.0f, 0.15f);  // a fast ball sinks in before the solver acts
        // The floor's report mirrors the ball's: the other side is now the ball with its body, and
        // both the relative velocity and the normal change sign.
        const engine::Collision& f = floorlog->entries[0].collision;
        EXPECT_EQ(f.other, get<engine::SphereCollider>(b));
        EXPECT_EQ(f.rigidbody, get<engine::Rigidbody>(b));
        EXPECT_EQ(f.game_object(), b);
        EXPECT_NEAR(f.relative_velocity.y, -c.relative_velocity.y, 1e-5f);
        EXPECT_NEAR(f.contacts[0].normal.y, -1.0f, 1e-3f);
        // It came to rest on the floor.
        EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f);
    }
}

TEST_F(Contacts, NothingMovesOrTouchesWhileTheTimeScaleIsZero) {
    volume("Volume", {0, -3, 0});
    auto* b = ball("Ball", {0, 0, 0}, 0.5f);
    auto* log = b->add_component<ContactLog>();
    // The time scale is static state that outlives the test. The checks before it is set back to 1
    // are EXPECTs, which do not return on failure, so the reset is reached either way.
    engine::Time::set_time_scale(0);
    steps(50);
    EXPECT_FLOAT_EQ(b->transform().position().y, 0.0f);
    EXPECT_TRUE(log->entries.empty());
    engine::Time::set_time_scale(1);
    steps(50);
    // Fifty steps are one second of falling, about 4.9 units, which carries the ball into the
    // volume, whose top is at y = -2.
    EXPECT_LT(b->transform().position().y, -3.0f);
    EXPECT_EQ(log->count("enter"), 1);
}

TEST_F(Contacts, FiftyStepsPerSecondOfGameTime) {
    auto* b = ball("Ball", {0, 0, 0}, 0.5f);
    auto* rb = get<engine::Rigidbody>(b);
    rb->set_use_gravity(false);
    rb->set_velocity({1, 0, 0});
    // The frames are shorter than the 0.02 s step, so 60 of them must yield 50 steps. At 1 unit a
    // second a lost or extra step would shift x by 0.02, twenty times the tolerance.
    for (int i = 0; i < 60; ++i) engine_->step(1.0 / 60.0);  // one second in 60 frames
    EXPECT_NEAR(b->transform().position().x, 1.0f, 1e-3f);
}

// Builds a small pile, runs two seconds, and returns every body's position.
std::vector<Vec3> run_pile() {
    // Each call builds its own engine and scene, so nothing from the first run can reach the
    // second.
    engine::EngineConfig cfg;
    engine::Engine e(cfg);
    e.add_system(std::make_unique<engine::PhysicsWorld>());
    e.load_empty_scene("Pile");
    auto* floor = engine::create_object("Floor");
    floor->transform().set_position({0, -0.5f, 0});
    floor->add_component<engine::BoxCollider>()->set_size({20, 1, 20});
    std::vector<engine::GameObject*> bodies;
    for (int i = 0; i < 12; ++i) {
        auto* o = engine::create_object("B" + std::to_string(i));
        // The bodies are stacked 1.1 apart with small sideways offsets and growing tilts, so that
        // they knock against each other instead of landing in a neat column. Body 5, for example,
        // starts at (0.6, 6.5, 0.2), turned 50 and 35 degrees. Odd numbers become boxes and even
        // ones spheres.
        o->transform().set_position({0.3f * (i % 3), 1.0f + 1.1f * i, 0.2f * (i % 2)});
        o->transform().set_euler_angles({10.0f * i, 7.0f * i, 0});
        if (i % 2)
            o->add_component<engine::BoxCollider>();
        else
            o->add_component<engine::SphereCollider>();
        o->add_component<engine::Rigidbody>();
        bodies.push_back(o);
    }
    for (int i = 0; i < 100; ++i) e.step(0.02);
    std::vector<Vec3> out;
    // Positions are copied out because the objects belong to the local engine, which ends with
    // this function.
    for (auto* o : bodies) out.push_back(o->transform().position());
    return out;
}

TEST(PhysicsRepeatability, TheSameInputsGiveTheSameRun) {
    engine::Log::set_stderr_enabled(false);
    auto a = run_pile();
    auto b = run_pile();
    ASSERT_EQ(a.size(), b.size());
    bool moved = false;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i], b[i]) << i;  // bit for bit
        // Two runs in which nothing happened would also be equal. At least one body must have
        // dropped more than 0.5 below its starting height for the comparison to mean anything.
        moved |= a[i].y < 1.0f + 1.1f * static_cast<float>(i) - 0.5f;
    }
    EXPECT_TRUE(moved);
}

}  // namespace
