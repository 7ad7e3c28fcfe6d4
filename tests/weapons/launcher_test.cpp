// The weapons that shoot objects instead of rays, on the game's templates in the player's rig: the bow
// and its draw, and the crossbow, rocket launcher, pulser and slugger with their projectiles.

#include <gtest/gtest.h>

#include "weapons/family/bow.h"
#include "weapons/family/launcher.h"
#include "weapons/weaponsfixture.h"

namespace nstest {
namespace {

using engine::math::Vec3;

class LauncherTest : public WeaponsFixture {
protected:
    void SetUp() override {
        WeaponsFixture::SetUp();
        r_ = rig();
        wall("Backstop", {0, 1.75f, 40}, {40, 40, 1}, "wood");
    }
    template <class W>
    W* take(const std::string& name) {
        engine::GameObject* w = weapon(r_, name);
        step();
        run(1.0);  // past the draw
        return w->get_component<W>();
    }
    bool shown(engine::Transform* t) const { return t->game_object().active_self(); }
    Rig r_;
};

TEST_F(LauncherTest, TheBowShootsOnlyOnceADrawHasCompleted) {
    auto* b = take<bow>("weapons/bow");
    EXPECT_FALSE(r_.aim->active_self());  // the bow never shows the crosshair
    tap("Fire1");
    run(0.2);
    EXPECT_EQ(count("Arrow"), 0);  // not drawn

    press("Aim");
    step();
    ASSERT_TRUE(b->myanimation->is_playing(b->aimAnim->name()));
    const float draw = b->aimAnim->length();
    press("Fire1");
    run(draw - 0.1);
    EXPECT_EQ(count("Arrow"), 0);  // still drawing
    run(0.15);
    ASSERT_EQ(count("Arrow"), 1);
    engine::GameObject* arrow = named("Arrow")[0];
    release("Fire1");
    EXPECT_FALSE(shown(b->arrow));
    EXPECT_EQ(b->currentammo, 0);
    EXPECT_EQ(r_.recoil->kicks, std::vector<float>{5});
    // It leaves from the launch point, along it, and flies off.
    const Vec3 from = b->projectilePos->position();
    run(0.3);
    EXPECT_GT(glm::dot(arrow->transform().position() - from, b->projectilePos->forward()), 2.0f);

    // One arrow per reload: the reload starts when the release has played, shows the arrow at 0.6 of
    // it, and the bow, still held drawn, draws again by itself afterwards.
    EXPECT_FALSE(b->isreloading);
    run(b->fireAnim->length() - 0.3 + 0.02);
    ASSERT_TRUE(b->isreloading);
    EXPECT_FALSE(b->canfire);
    const float reload = b->reloadAnim->length();
    run(reload * 0.5);
    EXPECT_FALSE(shown(b->arrow));
    run(reload * 0.2);
    EXPECT_TRUE(shown(b->arrow));
    EXPECT_EQ(b->currentammo, 1);
    EXPECT_EQ(b->ammo, 29);
    run(reload * 0.35);
    EXPECT_FALSE(b->isreloading);
    press("Fire1");
    run(0.1);
    EXPECT_EQ(count("Arrow"), 1);  // a new draw first
    run(draw);
    EXPECT_EQ(count("Arrow"), 2);
}

TEST_F(LauncherTest, ABowRelaxedDuringTheReleaseStillShootsWhenTheReleaseEnds) {
    engine::GameObject* w = weapon(r_, "weapons/bow");
    auto* b = w->get_component<bow>();
    b->currentammo = 3;  // three ready per reload
    step();
    run(1.0);
    press("Aim");
    run(b->aimAnim->length() + 0.05);
    tap("Fire1");
    step();
    ASSERT_EQ(count("Arrow"), 1);
    release("Aim");  // during the release animation: the relax ends without effect
    run(b->fireAnim->length() + 0.05);
    EXPECT_TRUE(b->canfire);
    tap("Fire1");
    step();
    EXPECT_EQ(count("Arrow"), 2);
    EXPECT_FALSE(shown(b->arrow));  // hidden between shots until the next reload
}

struct LaunchCase {
    const char* weapon;
    const char* projectile;
    const char* loaded;  // the round shown on the weapon, or null
    float transfer;      // share of the reload before it is shown
    const char* cases;   // a case thrown out per shot, or null
};

class LaunchCases : public LauncherTest, public ::testing::WithParamInterface<LaunchCase> {};

// Each shot creates exactly one projectile at the launch point, kicks the view by the recoil of 5 (aiming
// does not change it), and the last round's reload refills the magazine, showing the loaded round again
// at its share of the reload animation.
TEST_P(LaunchCases, OneProjectilePerShotAtTheLaunchPointAndTheReloadShowsTheRoundAgain) {
    const LaunchCase& c = GetParam();
    auto* l = take<Launcher>(c.weapon);
    engine::Transform* loaded = c.loaded ? l->game_object().transform().find(c.loaded) : nullptr;
    if (c.loaded) {
        ASSERT_TRUE(loaded);
    }
    const int magazine = l->clipSize;
    const int reserve = l->ammo;
    press("Aim");
    run(0.5);
    tap("Fire1");
    step();
    EXPECT_EQ(count(c.projectile), 1);
    engine::GameObject* p = named(c.projectile)[0];
    EXPECT_LT(engine::math::distance(p->transform().position(), l->projectilePos->position()), 0.3f);
    EXPECT_GT(glm::dot(p->transform().forward(), l->projectilePos->forward()), 0.99f);
    EXPECT_EQ(r_.recoil->kicks, std::vector<float>{5});
    EXPECT_EQ(l->currentammo, magazine - 1);
    if (loaded) {
        EXPECT_FALSE(loaded->game_object().active_self());
    }
    release("Aim");
    if (c.cases) {
        run(0.3);
        EXPECT_EQ(count(c.cases), 1);
    }
    // Fire the rest; the last shot's reload follows its animation.
    press("Fire1");
    double t = 0;
    while (l->currentammo > 0 && t < 20) {
        step();
        t += 1.0 / 60;
    }
    release("Fire1");
    for (int i = 0; i < 200 && !l->isreloading; ++i) step();
    ASSERT_TRUE(l->isreloading);
    const float length = l->reloadAnim->length();
    run(length * c.transfer - 0.05);
    EXPECT_EQ(l->currentammo, 0);
    if (loaded) {
        EXPECT_FALSE(loaded->game_object().active_self());
    }
    run(0.1);
    EXPECT_EQ(l->currentammo, magazine);
    EXPECT_EQ(l->ammo, reserve - magazine);
    EXPECT_EQ(r_.inventory->WeaponsAmmo[0], reserve - magazine);
    if (loaded) {
        EXPECT_TRUE(loaded->game_object().active_self());
    }
    run(length);
    EXPECT_FALSE(l->isreloading);
    EXPECT_TRUE(r_.inventory->canswitch);
}

INSTANTIATE_TEST_SUITE_P(
    Launchers, LaunchCases,
    ::testing::Values(LaunchCase{"weapons/crossbow", "Bolt", "Model/LoadedBolt", 0.6f, nullptr},
                      LaunchCase{"weapons/rpg", "Rocket", "Model/LoadedRocket", 0.2f, nullptr},
                      LaunchCase{"weapons/pulser", "PulserBolt", nullptr, 0.5f, nullptr},
                      LaunchCase{"weapons/slugger", "Slug", nullptr, 0.5f, "SlugCase"}));

TEST_F(LauncherTest, TheCrossbowShowsTheCrosshairOnlyWhileItCanShootFromTheHip) {
    take<Launcher>("weapons/crossbow");
    step();
    EXPECT_TRUE(r_.aim->active_self());
    press("Aim");
    run(0.5);
    EXPECT_FALSE(r_.aim->active_self());
    release("Aim");
    run(0.5);
    EXPECT_TRUE(r_.aim->active_self());
    tap("Fire1");
    run(0.6);  // reloading
    EXPECT_FALSE(r_.aim->active_self());
}

}  // namespace
}  // namespace nstest
