// The hit scan: pellets with their spread, pushes, damage, tracers and the impact chosen by the tag of
// what was hit; the melee ray; the monster's hit reaction; the knock of loose objects.

#include <gtest/gtest.h>

#include <set>

#include "weapons/handling/impactaudio.h"
#include "weapons/handling/rangemonster.h"
#include "weapons/weaponsfixture.h"

namespace nstest {
namespace {

using engine::math::Vec3;

// The shooter stands at height 1.5 and fires along z, while the muzzle sits beside and below it.
// This separates the two origins: rays start at the shooter, tracers at the muzzle.
class HitscanTest : public WeaponsFixture {
protected:
    void SetUp() override {
        WeaponsFixture::SetUp();
        shooter_ = make("Shooter");
        shooter_->transform().set_position({0, 1.5f, 0});
        rays_ = hitscan(shooter_);
        muzzle_ = make("Muzzle");
        muzzle_->transform().set_position({0.2f, 1.3f, 0.5f});
        // The component keeps a bare pointer to this transform, so the muzzle has to exist for as
        // long as shots are fired.
        rays_->currentmuzzle = &muzzle_->transform();
    }
    // A wall across the line of fire at distance z, with a damage log.
    engine::GameObject* target(const std::string& tag, float z = 10, float size = 4) {
        engine::GameObject* w = wall("Target", {0, 1.5f, z}, {size, size, 0.2f}, tag);
        // Points to the newest target's log; once that target is destroyed it may not be read
        // until target() is called again.
        log_ = w->add_component<DamageLog>();
        // The tests fire without a frame in between, so the new collider has to reach the physics
        // here.
        engine::Physics::sync_transforms();
        return w;
    }
    std::vector<engine::LineRenderer*> tracers() const {
        std::vector<engine::LineRenderer*> out;
        for (engine::GameObject* o : named("Tracer")) out.push_back(o->get_component<engine::LineRenderer>());
        return out;
    }
    static std::vector<engine::GameObject*> children(engine::GameObject* o) { return o->children(); }

    engine::GameObject* shooter_ = nullptr;
    engine::GameObject* muzzle_ = nullptr;
    raycastfire* rays_ = nullptr;
    DamageLog* log_ = nullptr;
};

// A surface tag and the impact expected on it. An empty name stands for a tag without an impact.
struct TagCase {
    const char* tag;
    const char* impact;  // the impact's name, or "" for none
};

TEST_F(HitscanTest, TheTagOfWhatIsHitChoosesTheImpactGluedToIt) {
    const TagCase cases[] = {
        {"Untagged", "ImpactNormal"}, {"concrete", "ImpactConcrete"}, {"nodecal", "ImpactNodecal"},
        {"metal", "ImpactMetal"},     {"wood", "ImpactWood"},         {"water", "ImpactWater"},
        {"glass", "ImpactGlass"},     {"flesh", "ImpactBlood"},       {"paper", ""},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.tag);
        engine::GameObject* w = target(c.tag);
        // With no spread the end of the ray can be given exactly: the wall at 10 is 0.2 thick, so
        // its face is at 9.9.
        rays_->inaccuracy = 0;
        rays_->fire();

        EXPECT_FLOAT_EQ(log_->total, 50);
        auto lines = tracers();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]->get_position(0), muzzle_->transform().position());
        EXPECT_NEAR(lines[0]->get_position(1).z, 9.9f, 1e-3f);
        // The muzzle is at x = 0.2, so an end at 0 shows that the tracer leads to the ray's hit
        // and does not run parallel to it.
        EXPECT_NEAR(lines[0]->get_position(1).x, 0.0f, 1e-4f);
        auto glued = children(w);
        // Tests the first character, which is zero for an empty name. Such a hit still does its
        // damage and leaves its tracer.
        if (*c.impact) {
            ASSERT_EQ(glued.size(), 1u);
            EXPECT_EQ(glued[0]->name(), c.impact);
            // Its up axis stands on the surface, facing the shooter.
            EXPECT_NEAR(glued[0]->transform().up().z, -1.0f, 1e-4f);
            EXPECT_NEAR(glued[0]->transform().position().z, 9.9f, 1e-3f);
        } else {
            EXPECT_TRUE(glued.empty());
        }
        // The impacts are children and go with the wall. The tracers are separate objects and need
        // their own clearing, or the next case would count two.
        engine::destroy_immediate(w);
        for (engine::GameObject* t : named("Tracer")) engine::destroy_immediate(t);
    }
}

TEST_F(HitscanTest, AFleshHitCallsTheMonstersHitReactionWhereverTheMonsterIs) {
    // The monster is a separate object without a collider: the wall is what gets hit, and the hit
    // only has to find a RangeMonster in the scene.
    auto* monster = make("Monster")->add_component<RangeMonster>();
    target("flesh");
    rays_->projectilecount = 3;
    rays_->fire();
    // The reaction is called for each pellet, not for each shot.
    EXPECT_EQ(monster->hits, 3);

    // Other tags leave it alone.
    engine::destroy_immediate(named("Target")[0]);
    target("wood");
    rays_->fire();
    EXPECT_EQ(monster->hits, 3);
}

TEST_F(HitscanTest, EachPelletHasItsOwnSpreadWithinTheInaccuracy) {
    // A wall of 20 units catches the whole spread, which reaches only about 1 unit to each side at
    // this distance.
    target("concrete", 10, 20);
    rays_->projectilecount = 8;
    rays_->inaccuracy = 0.1f;
    rays_->fire();

    auto lines = tracers();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_FLOAT_EQ(log_->total, 8 * 50);
    EXPECT_EQ(log_->messages, 8);
    EXPECT_EQ(count("ImpactConcrete"), 8);
    // Collects the exact end points: pellets sharing one random direction would fall together and
    // make the set smaller than eight.
    std::set<std::pair<float, float>> ends;
    for (auto* l : lines) {
        Vec3 end = l->get_position(1);
        // Direction forward + up a + right b with |a|, |b| <= 0.1 meets the wall's face (z 9.9) here.
        const float t = 9.9f;
        // At most 0.1 * 9.9 = 0.99 to each side; the factor leaves room for rounding. Height is
        // measured from the shooter's 1.5.
        EXPECT_LE(std::abs(end.x), 0.1f * t * 1.001f);
        EXPECT_LE(std::abs(end.y - 1.5f), 0.1f * t * 1.001f);
        ends.insert({end.x, end.y});
    }
    EXPECT_EQ(ends.size(), 8u);  // eight different rays
}

TEST_F(HitscanTest, WithoutInaccuracyEveryPelletFollowsTheForwardAxis) {
    target("concrete");
    rays_->projectilecount = 8;
    rays_->inaccuracy = 0;
    rays_->fire();
    auto lines = tracers();
    ASSERT_EQ(lines.size(), 8u);
    for (auto* l : lines) {
        EXPECT_NEAR(l->get_position(1).x, 0.0f, 1e-5f);
        EXPECT_NEAR(l->get_position(1).y, 1.5f, 1e-5f);
    }
}

TEST_F(HitscanTest, AHitBodyIsPushedAlongTheShootersForwardAxis) {
    // Aim slightly up and to the side: the push follows the unspread forward axis all the same.
    shooter_->transform().set_rotation(engine::math::euler(0, 20, 0));
    const Vec3 forward = shooter_->transform().forward();
    engine::GameObject* crate = body("Crate", Vec3(0, 1.5f, 0) + forward * 40.0f, {1, 1, 1}, 10, "wood");
    // Turned with the shooter, so that the face lies squarely across the ray, 39.5 units away.
    crate->transform().set_rotation(engine::math::euler(0, 20, 0));  // square to the shot
    auto* log = crate->add_component<DamageLog>();
    engine::Physics::sync_transforms();
    rays_->inaccuracy = 0;
    // Fires one pellet directly, without the count that fire() works through.
    rays_->firebullet();
    step(2);  // the first physics step of 0.02 s comes in the second frame

    const Vec3 v = crate->get_component<engine::Rigidbody>()->velocity();
    // 250 for one physics step of 0.02 s on 10 kg.
    EXPECT_NEAR(glm::dot(v, forward), 250 * 0.02f / 10, 0.02f);
    // What remains after taking out the forward part must be zero: no sideways push and no fall.
    EXPECT_NEAR(glm::length(v - forward * glm::dot(v, forward)), 0.0f, 0.02f);
    EXPECT_FLOAT_EQ(log->total, 50);
    auto lines = tracers();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(engine::math::distance(lines[0]->get_position(1), Vec3(0, 1.5f, 0) + forward * 39.5f), 0,
                1e-2f);
    ASSERT_EQ(crate->children().size(), 1u);
    EXPECT_EQ(crate->children()[0]->name(), "ImpactWood");
}

TEST_F(HitscanTest, ARayThatHitsNothingLeavesNothing) {
    target("concrete", 150);  // beyond the range of 100
    rays_->fire();
    // A miss draws no tracer at all, not even one to the end of the range.
    EXPECT_EQ(count("Tracer"), 0);
    EXPECT_EQ(log_->messages, 0);
    // With no pellets fire() does nothing, even though the new wall stands well within range.
    rays_->projectilecount = 0;
    engine::destroy_immediate(named("Target")[0]);
    target("concrete");
    rays_->fire();
    EXPECT_EQ(log_->messages, 0);
}

// The two walls lie on either side of the reach of 3: a face at 3.5 is missed, one at 2.5 is hit.
// The damage is the same 50 as a bullet's.
TEST_F(HitscanTest, AMeleeStrikeReachesThreeUnitsAndLeavesNoTracer) {
    engine::GameObject* far = target("Untagged", 3.6f);  // face at 3.5
    rays_->fireMelee();
    EXPECT_EQ(log_->messages, 0);
    engine::destroy_immediate(far);

    engine::GameObject* near = target("Untagged", 2.6f);
    rays_->fireMelee();
    EXPECT_FLOAT_EQ(log_->total, 50);
    EXPECT_EQ(count("Tracer"), 0);
    ASSERT_EQ(near->children().size(), 1u);
    EXPECT_EQ(near->children()[0]->name(), "ImpactMelee");
    // The next target takes the same place, so this one has to go first.
    engine::destroy_immediate(near);

    engine::GameObject* hitbox = target("HitBox", 2.6f);
    rays_->fireMelee();
    ASSERT_EQ(hitbox->children().size(), 1u);
    // The tag counts for a strike too: a HitBox bleeds where an untagged wall gets the plain melee
    // impact.
    EXPECT_EQ(hitbox->children()[0]->name(), "ImpactBlood");
}

TEST_F(HitscanTest, AMeleeStrikePushesHarderThanABullet) {
    engine::GameObject* b = body("Box", {0, 1.5f, 2.5f}, {1, 1, 1}, 10);
    engine::Physics::sync_transforms();
    rays_->fireMelee();
    step(2);
    // 500 for one step of 0.02 s on 10 kg gives 1 unit per second, twice what a bullet gives the
    // same mass.
    EXPECT_NEAR(b->get_component<engine::Rigidbody>()->velocity().z, 500 * 0.02f / 10, 0.05f);
}

class ImpactAudioTest : public WeaponsFixture {};

TEST_F(ImpactAudioTest, KnocksOnlyAboveTwoUnitsPerSecondAndNeverTwiceInARow) {
    engine::GameObject* o = make("Can");
    // Added before the knock component, which looks up its source as it is added; the assertion on
    // myaudio below holds without a frame.
    auto* source = o->add_component<engine::AudioSource>();
    source->play_on_awake = false;
    auto* knock = o->add_component<ImpactAudio>();
    const std::vector<const engine::AudioClip*> clips = {sound("impacts/metal_1"), sound("impacts/metal_2"),
                                                         sound("impacts/generic")};
    knock->impactSounds = clips;
    ASSERT_EQ(knock->myaudio, source);

    engine::Collision hit;
    hit.relative_velocity = Vec3(0, -2, 0);  // exactly 2: too soft
    knock->on_collision_enter(hit);
    EXPECT_FALSE(source->is_playing());

    // Slot zero holds the clip that may not come next, so at the start it stands for the last one
    // played.
    const engine::AudioClip* last = knock->impactSounds[0];
    for (int i = 0; i < 20; ++i) {
        // Just above the limit. The y part is negative, so the length of the velocity has to count
        // and not its sign.
        hit.relative_velocity = Vec3(0, -2.01f, 0);
        knock->on_collision_enter(hit);
        ASSERT_TRUE(source->is_playing());
        EXPECT_NE(source->clip(), last);
        // The pick is swapped into slot zero, which bars it from the following knock.
        EXPECT_EQ(knock->impactSounds[0], source->clip());
        EXPECT_GE(source->pitch, 0.9f);
        EXPECT_LE(source->pitch, 1.0f);
        // A second knock while the first sounds changes nothing.
        const engine::AudioClip* playing = source->clip();
        knock->on_collision_enter(hit);
        EXPECT_EQ(source->clip(), playing);
        last = playing;
        // Each round needs a silent source, as a knock is ignored while the one before still
        // sounds.
        source->stop();
    }
}

}  // namespace
}  // namespace nstest
