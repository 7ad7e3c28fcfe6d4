// Thrown and spawned things: the explosion, the grenade and its thrower, rockets, arrows, bottles,
// bombs, explosive objects, crates, lights, spent cases, the random sound and the self-destruct timer.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "common/shared.h"
#include "engine/anim/animation.h"
#include "weapons/handling/arrow.h"
#include "weapons/handling/breakablelight.h"
#include "weapons/handling/crate.h"
#include "weapons/handling/explosionforce.h"
#include "weapons/handling/explosive.h"
#include "weapons/handling/flamedamage.h"
#include "weapons/handling/grenade.h"
#include "weapons/handling/molotovcocktail.h"
#include "weapons/handling/playrandomsound.h"
#include "weapons/handling/remotebomb.h"
#include "weapons/handling/rocket.h"
#include "weapons/handling/shell.h"
#include "weapons/handling/throwgrenade.h"
#include "weapons/handling/waitanddestroy.h"
#include "weapons/weaponsfixture.h"

namespace nstest {
namespace {

using engine::math::Vec3;

// Each test gets its own instance and scene, and the tests drive time by hand with step() for
// frames and run() for seconds. Objects are counted by name, so explosions left over from earlier
// in a test stay in the count until their 5 seconds are up.
class BlastTest : public WeaponsFixture {
protected:
    // An explosion made in code: no sound list unless given.
    explosionForce* blast(Vec3 at, std::vector<const engine::AudioClip*> sounds = {}) {
        engine::GameObject* o = make("Explosion");
        o->transform().set_position(at);
        // Keeps the source silent by itself, so whatever sounds later was started by the
        // explosion.
        o->add_component<engine::AudioSource>()->play_on_awake = false;
        auto* e = o->add_component<explosionForce>();
        // The list has to be in place before the caller's first step, because the explosion picks
        // its sound when it starts.
        e->explodeSounds = std::move(sounds);
        return e;
    }
    // The Rigidbody pointer is used unchecked, so pass only objects that have one, such as those
    // from body().
    Vec3 velocity(engine::GameObject* o) { return o->get_component<engine::Rigidbody>()->velocity(); }
};

// Three targets probe the reach and the counting: Near has its face at 1.75, Twice carries two
// colliders at distance 3, and Far has its nearest face at 6.75, outside the sphere.
TEST_F(BlastTest, AnExplosionHurtsEveryColliderInItsSphereOnceAndPushesBodiesAway) {
    engine::GameObject* near = body("Near", {2, 0, 0}, {0.5f, 0.5f, 0.5f}, 1);
    auto* near_log = near->add_component<DamageLog>();
    engine::GameObject* twice = wall("Twice", {0, 0, 3}, {0.5f, 0.5f, 0.5f});
    twice->add_component<engine::SphereCollider>()->set_radius(0.3f);  // a second collider
    auto* twice_log = twice->add_component<DamageLog>();
    engine::GameObject* far = body("Far", {7, 0, 0}, {0.5f, 0.5f, 0.5f}, 1);
    auto* far_log = far->add_component<DamageLog>();
    step();

    explosionForce* e = blast({0, 0, 0});
    // Set before the first frame, since the explosion turns itself to this rotation when it
    // starts; the 90 degrees are read back from its transform below.
    e->myrotation = Vec3(0, 90, 0);
    step(2);

    EXPECT_FLOAT_EQ(near_log->total, 150);  // no fall-off with distance
    EXPECT_EQ(near_log->messages, 1);
    // Damage goes out per collider and not per object: the box and the sphere bring 150 each, so
    // 300.
    EXPECT_FLOAT_EQ(twice_log->total, 300);
    EXPECT_EQ(far_log->messages, 0);
    EXPECT_GT(velocity(near).x, 0.5f);  // away from the centre
    EXPECT_GT(velocity(near).y, 0.0f);  // and lifted
    // Zero on all axes also relies on body() making bodies that gravity does not pull.
    EXPECT_NEAR(glm::length(velocity(far)), 0.0f, 1e-5f);
    EXPECT_NEAR(e->transform().euler_angles().y, 90, 1e-3f);

    // It acts once and goes after its 5 seconds.
    run(4.8);
    EXPECT_EQ(near_log->messages, 1);
    // Two frames and 4.8 s make about 4.83 s of age, so it still exists; 0.3 s more takes it past
    // 5.
    EXPECT_EQ(count("Explosion"), 1);
    run(0.3);
    EXPECT_EQ(count("Explosion"), 0);
}

// The explosion picks among slots 1 and up and swaps the pick into slot zero. Each round builds a
// new explosion from the same list, so clips[0] stays excluded for the whole test while the other
// four take turns.
TEST_F(BlastTest, TheExplosionSoundIsNeverTheOneInSlotZero) {
    const std::vector<const engine::AudioClip*> clips = {
        sound("weapons/explosion_1"), sound("weapons/explosion_2"), sound("weapons/explosion_3"),
        sound("impacts/generic"), sound("impacts/dirt")};
    std::set<const engine::AudioClip*> heard;
    // With even odds, the chance that 40 picks miss one of the four clips is about 4 * 0.75^40, or
    // 0.00004.
    for (int i = 0; i < 40; ++i) {
        explosionForce* e = blast({0, 100, 0}, clips);
        step();
        auto* source = e->get_component<engine::AudioSource>();
        EXPECT_NE(source->clip(), clips[0]);
        // The pick is stored as the source's clip and also sounded as a one-shot, so both are
        // checked.
        EXPECT_EQ(source->one_shots_sounding(), 1u);
        // The swap into slot zero is what would keep the same clip from being picked again from
        // this list.
        EXPECT_EQ(e->explodeSounds[0], source->clip());
        heard.insert(source->clip());
        // Must come after the reads above, because the source dies with its object. The clips
        // belong to the sound library and not to the explosion, so the pointers in heard stay
        // good.
        engine::destroy_immediate(&e->game_object());
    }
    EXPECT_EQ(heard.size(), 4u);
}

TEST_F(BlastTest, AGrenadeExplodesAfterTwoSecondsOrAsSoonAsAnExplosionHurtsIt) {
    engine::GameObject* g =
        engine::instantiate(tpl("weapons/handgrenade"), Vec3(0, 0, 0), engine::math::identity());
    // Without gravity the grenade stays where it was put, so its distance to a blast is known.
    g->get_component<engine::Rigidbody>()->set_use_gravity(false);
    run(1.95);
    // The two checks at 1.95 s and 2.05 s enclose the fuse of two seconds.
    EXPECT_EQ(count("Explosion"), 0);
    run(0.1);
    EXPECT_EQ(count("Explosion"), 1);
    EXPECT_TRUE(g->destroyed());

    // A second grenade inside that explosion's sphere takes 150 and goes off in the next frame.
    engine::GameObject* g2 =
        engine::instantiate(tpl("weapons/handgrenade"), Vec3(1, 0, 0), engine::math::identity());
    g2->get_component<engine::Rigidbody>()->set_use_gravity(false);
    // Lets the grenade start before the blast reaches it, well short of its own two seconds.
    step();
    engine::instantiate(tpl("weapons/explosion"), Vec3(0, 0, 0), engine::math::identity());
    step(2);  // the explosion starts (150 damage) and the grenade goes off in the frame that sees it
    EXPECT_TRUE(g2->destroyed());
    // The three are the first grenade's explosion, the one spawned here and the one g2 made. The
    // first is far younger than 5 s and so still counted, but it has already acted and cannot be
    // what set g2 off.
    EXPECT_EQ(count("Explosion"), 3);
}

// One kind of breakable object: add puts the component on a bare solid and gives it its templates,
// and hitpoints is the damage that breaks it. The name in what is more than a label, since the
// loop compares it to choose the expected push.
struct SolidCase {
    const char* what;
    std::function<engine::Component*(engine::GameObject*)> add;
    float hitpoints;
};

// The damage is sent in two parts to hit the limit exactly: with 100 points, 99 leave the object
// standing and 1 more breaks it, so reaching zero is enough.
TEST_F(BlastTest, ExplosivesCratesAndLightsBreakInTheFrameAfterTheirHitPointsRunOut) {
    // All three kinds leave the same wreck, which lets one count of BrokenCrate serve every case.
    // The lambdas hold this pointer by reference and are called only inside this test.
    const engine::Template* wreck = tpl("weapons/brokencrate");
    const SolidCase cases[] = {
        {"explosive",
         [&](engine::GameObject* o) {
             auto* c = o->add_component<explosive>();
             c->spawnobject = wreck;
             // An explosive also spawns an explosion besides its wreck, which is why the loop
             // clears both names at its end.
             c->explosion = tpl("weapons/explosion");
             return c;
         },
         100},
        {"crate",
         [&](engine::GameObject* o) {
             auto* c = o->add_component<crate>();
             c->spawnobject = wreck;
             return c;
         },
         100},
        {"breakablelight",
         [&](engine::GameObject* o) {
             auto* c = o->add_component<breakablelight>();
             c->brokenobject = wreck;
             return c;
         },
         50},
    };
    for (const SolidCase& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GameObject* solid = wall("Solid", {0, 0, 0}, {1, 1, 1});
        c.add(solid);
        // Its near face is at 1.8, inside the push radius of 3 units around the solid.
        engine::GameObject* loose = body("Loose", {2, 0, 0}, {0.4f, 0.4f, 0.4f}, 1);
        step();
        SendDamage(*solid, c.hitpoints - 1);
        // Three frames give a wrong break time to show, as breaking happens in a frame after the
        // damage and not in the call.
        step(3);
        EXPECT_FALSE(solid->destroyed());
        SendDamage(*solid, 1);
        step();
        EXPECT_TRUE(solid->destroyed());
        EXPECT_EQ(count("BrokenCrate"), 1);
        // The push turns into velocity only in a physics step, which may fall in the frame after
        // the break.
        step();
        // Explosives and crates push what is within 3 units; a light does not.
        if (std::string(c.what) == "breakablelight")
            EXPECT_NEAR(glm::length(velocity(loose)), 0.0f, 1e-5f);
        else
            EXPECT_GT(velocity(loose).x, 0.1f);
        // Leftovers would make the next case count two wrecks, and a remaining body would stand
        // where the next one is placed. The solid has already removed itself.
        for (auto* o : named("BrokenCrate")) engine::destroy_immediate(o);
        for (auto* o : named("Explosion")) engine::destroy_immediate(o);
        engine::destroy_immediate(loose);
    }
}

TEST_F(BlastTest, TheThrowerTakesOneGrenadeAndThrowsItForwardAndUpAfterItsDelay) {
    Rig r = rig();
    engine::GameObject* thrower = engine::instantiate(tpl("weapons/grenadethrower"), &r.holder->transform());
    step();
    // Exactly one, so that the second throw below finds the inventory empty.
    r.inventory->grenade = 1;
    // The grenade is taken and the animation started within the call, so both are checked before a
    // frame passes; only the grenade itself comes later.
    thrower->broadcast_message("throwstuff");
    EXPECT_EQ(r.inventory->grenade, 0);
    EXPECT_TRUE(thrower->get_component<engine::Animation>()->is_playing("throwAnim"));
    // Nothing at 0.95 s and one grenade at 1.05 s enclose the delay of one second.
    run(0.95);
    EXPECT_EQ(count("HandGrenade"), 0);
    run(0.1);
    ASSERT_EQ(count("HandGrenade"), 1);
    // Three frames, so that at least one physics step has turned the throw into velocity.
    run(0.05);
    const Vec3 v = named("HandGrenade")[0]->get_component<engine::Rigidbody>()->velocity();
    // 200 forward and 50 up for one physics step, on 1 kg; gravity has taken some of the rise since.
    EXPECT_NEAR(v.z, 200 * 0.02f, 0.3f);
    // The upward push gives 50 * 0.02 = 1 unit per second at first. Only the sign is checked,
    // because what is left depends on how many physics steps gravity has had.
    EXPECT_GT(v.y, 0.0f);

    // No grenade left: nothing, not even a sound.
    run(1.0);
    auto* source = thrower->get_component<engine::AudioSource>();
    // Silences the source first, so that a sound heard after the message could come only from the
    // refused throw.
    source->stop();
    thrower->broadcast_message("throwstuff");
    EXPECT_EQ(r.inventory->grenade, 0);
    EXPECT_FALSE(source->is_playing());
    run(1.5);
    // The first grenade is about 2.6 s old here, past its fuse, so it counts as an explosion.
    // Adding both names gives 1 whichever state it is in, and a second throw would make it 2.
    EXPECT_EQ(count("HandGrenade") + count("Explosion"), 1);
}

TEST_F(BlastTest, AThrowIsRefusedWhileTheThrowAnimationPlays) {
    Rig r = rig();
    engine::GameObject* thrower = engine::instantiate(tpl("weapons/grenadethrower"), &r.holder->transform());
    step();
    thrower->broadcast_message("throwstuff");
    run(0.5);
    thrower->broadcast_message("throwstuff");
    // The rig starts with 10 grenades; the second message comes half a second into the animation
    // and takes none, so 9 and not 8.
    EXPECT_EQ(r.inventory->grenade, 9);
}

TEST_F(BlastTest, ARocketExplodesOnItsFirstContactOrVanishesAfterFiveSeconds) {
    const engine::Template* explosion = tpl("weapons/explosion");
    // Builds a weightless rocket that flies at the component's own default speed from its first
    // frame.
    auto make_rocket = [&](Vec3 at) {
        engine::GameObject* o = make("Rocket");
        o->transform().set_position(at);
        o->add_component<engine::SphereCollider>()->set_radius(0.1f);
        o->add_component<engine::Rigidbody>()->set_use_gravity(false);
        auto* r = o->add_component<rocket>();
        r->explosion = explosion;
        return o;
    };
    // High above the scene, where it meets nothing and its lifetime has to end it.
    engine::GameObject* lost = make_rocket({0, 50, 0});
    run(4.95);
    EXPECT_FALSE(lost->destroyed());
    run(0.1);
    EXPECT_TRUE(lost->destroyed());
    // Running out of time removes the rocket without an explosion; only a contact makes one.
    EXPECT_EQ(count("Explosion"), 0);

    wall("Wall", {0, 0, 2}, {4, 4, 1});
    engine::GameObject* hit = make_rocket({0, 0, 0});
    run(1.0);
    EXPECT_TRUE(hit->destroyed());
    auto explosions = named("Explosion");
    ASSERT_EQ(explosions.size(), 1u);
    // The wall's face is at 1.5 and the rocket's radius is 0.1, so its centre is near 1.4 at
    // contact. The tolerance covers the distance flown within a physics step.
    EXPECT_NEAR(explosions[0]->transform().position().z, 1.4f, 0.3f);
    // A quaternion with w = 1 is no rotation: the explosion is not turned to the surface it arose
    // on.
    EXPECT_FLOAT_EQ(explosions[0]->transform().rotation().w, 1.0f);
}

TEST_F(BlastTest, AnArrowSticksWhereItHitsAndPushesABodyByAHundred) {
    // The speed is set before the first frame. At 40 units per second the arrow covers the 3 units
    // to a target in under a tenth of a second.
    auto shoot = [&](Vec3 at) {
        engine::GameObject* o = make("Arrow");
        o->transform().set_position(at);
        o->add_component<engine::SphereCollider>()->set_radius(0.05f);
        o->add_component<engine::Rigidbody>()->set_use_gravity(false);
        o->add_component<arrow>()->speed = 40;
        return o;
    };
    engine::GameObject* target = body("Target", {0, 0, 3}, {2, 2, 0.5f}, 10);
    auto* log = target->add_component<DamageLog>();
    engine::GameObject* a = shoot({0, 0, 0});
    // Losing its Rigidbody is the sign that the arrow has stuck. The cap of 120 frames ends the
    // loop on a miss, and the assertion after it tells the two apart.
    for (int i = 0; i < 120 && a->get_component<engine::Rigidbody>(); ++i) step();
    ASSERT_EQ(a->get_component<engine::Rigidbody>(), nullptr);  // stuck
    EXPECT_EQ(a->transform().parent(), &target->transform());
    EXPECT_FLOAT_EQ(log->total, 50);
    step();
    // The push of 100 along the flight (one step on 10 kg) adds to what the collision gave.
    EXPECT_GT(velocity(target).z, 100 * 0.02f / 10 * 0.5f);
    const Vec3 stuck_at = a->transform().position();
    run(0.5);
    // Compares the arrow's offset from the target now with the offset when it stuck, taking (0, 0,
    // 3) as the target's place then. An arrow left behind in the world would drift away from the
    // moving body.
    EXPECT_NEAR(engine::math::distance(a->transform().position() - target->transform().position(),
                                       stuck_at - Vec3(0, 0, 3)),
                0, 0.2f);

    // Static scenery: it only sticks and hurts.
    engine::GameObject* rock = wall("Rock", {5, 0, 3}, {2, 2, 0.5f});
    // Five units to the side, clear of the first target. The rock has no body to push, so the
    // arrow has to cope with a hit that carries no Rigidbody.
    auto* rock_log = rock->add_component<DamageLog>();
    engine::GameObject* b = shoot({5, 0, 0});
    for (int i = 0; i < 120 && b->get_component<engine::Rigidbody>(); ++i) step();
    EXPECT_EQ(b->transform().parent(), &rock->transform());
    EXPECT_FLOAT_EQ(rock_log->total, 50);
}

TEST_F(BlastTest, ABottleBurstsOnContactAndABombGoesOffAfterItsDelay) {
    const engine::Template* explosion = tpl("weapons/explosion");
    wall("Floor", {0, -1, 0}, {10, 0.2f, 10});
    engine::GameObject* bottle = make("Bottle");
    bottle->add_component<engine::SphereCollider>()->set_radius(0.1f);
    // Gravity stays on here: the bottle has to fall about 0.8 units to the floor's top at -0.9,
    // which takes roughly 0.4 s of the second that follows.
    bottle->add_component<engine::Rigidbody>();
    auto* m = bottle->add_component<molotovcocktail>();
    m->explosion = explosion;
    m->brokenmodel = tpl("weapons/brokencrate");
    run(1.0);
    EXPECT_TRUE(bottle->destroyed());
    EXPECT_EQ(count("Explosion"), 1);
    EXPECT_EQ(count("BrokenCrate"), 1);

    engine::GameObject* bomb = make("Bomb");
    bomb->transform().set_position({5, 0, 5});
    auto* rb = bomb->add_component<remotebomb>();
    rb->explosion = explosion;
    step();
    // The bomb waits for this call; its delay counts from here and ends between 0.75 s and 0.85 s.
    rb->detonate();
    run(0.75);
    // This one is the bottle's explosion, still within its 5 seconds; the bomb's makes it two
    // below.
    EXPECT_EQ(count("Explosion"), 1);
    run(0.1);
    EXPECT_TRUE(bomb->destroyed());
    EXPECT_EQ(count("Explosion"), 2);
}

TEST_F(BlastTest, ACaseClinksOnLandingUnlessItStillSoundsMovesToItsLayerAndGoesAfterTwoSeconds) {
    engine::GameObject* floor = wall("Floor", {0, -0.5f, 0}, {10, 1, 10});
    engine::GameObject* c =
        engine::instantiate(tpl("weapons/shotgunshell"), Vec3(0, 0.5f, 0), engine::math::identity());
    // The case keeps the layer of its template until it touches something.
    EXPECT_EQ(c->layer(), 8);
    auto* source = c->get_component<engine::AudioSource>();
    run(1.0);
    EXPECT_EQ(c->layer(), 2);
    EXPECT_EQ(source->clip(), sound("weapons/shell_drop_1"));

    shell* s = c->get_component<shell>();
    // Started by hand, so that the next contact meets a source that is already sounding.
    source->play();
    const float t = source->time();
    // A contact built by hand with only the other collider filled in, passed straight to the
    // handler; no frame passes, so the play time can be compared exactly.
    engine::Collision contact;
    contact.other = floor->get_component<engine::BoxCollider>();
    s->on_collision_enter(contact);
    EXPECT_EQ(source->time(), t);  // not restarted
    // Together with the second before it this makes 2.05 s, just past the lifetime.
    run(1.05);
    EXPECT_TRUE(c->destroyed());
}

TEST_F(BlastTest, SpawnedEffectsPlayARandomSoundAndRemoveThemselves) {
    engine::GameObject* fx = make("Fx");
    auto* source = fx->add_component<engine::AudioSource>();
    source->play_on_awake = false;
    auto* p = fx->add_component<playrandomsound>();
    // With two sounds the pick is certain: slot zero is skipped, which leaves only the second.
    p->Sounds = {sound("impacts/wood_1"), sound("impacts/wood_2")};
    fx->add_component<waitAndDestroy>()->waitTime = 0.5f;
    step();
    EXPECT_EQ(source->clip(), sound("impacts/wood_2"));
    EXPECT_EQ(source->one_shots_sounding(), 1u);
    // One frame and 0.45 s are about 0.47 s, short of the wait of 0.5 s; another 0.1 s goes past
    // it.
    run(0.45);
    EXPECT_FALSE(fx->destroyed());
    run(0.1);
    EXPECT_TRUE(fx->destroyed());
}

TEST_F(BlastTest, FlamesHurtWhatTheirParticlesTouch) {
    engine::GameObject* victim = make("Victim");
    auto* log = victim->add_component<DamageLog>();
    auto* f = make("Flames")->add_component<flamedamage>();
    // The handler is called directly, so the victim needs no collider and no frame has to pass.
    // Each touch brings 5, so two make 10.
    f->on_particle_collision(*victim);
    f->on_particle_collision(*victim);
    EXPECT_FLOAT_EQ(log->total, 10);
}

}  // namespace
}  // namespace nstest
