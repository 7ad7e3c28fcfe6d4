// The bat, the knives and the chainsaw on the game's templates, in the player's rig: swings that hit
// 0.3 s after they start, the knife's two grips, and the chainsaw that cuts only while the trigger is held.

#include <gtest/gtest.h>

#include "engine/render/meshrenderer.h"
#include "weapons/family/baseballbat.h"
#include "weapons/family/chainsaw.h"
#include "weapons/family/knife.h"
#include "weapons/handling/triggerdamage.h"
#include "weapons/weaponsfixture.h"

namespace nstest {
namespace {

class SwingTest : public WeaponsFixture {
protected:
    void SetUp() override {
        WeaponsFixture::SetUp();
        r_ = rig();
        dummy_ = wall("Dummy", {0, 1.75f, 1.8f}, {1, 1, 0.2f});
        log_ = dummy_->add_component<DamageLog>();
    }
    template <class W>
    W* take(const std::string& name) {
        engine::GameObject* w = weapon(r_, name);
        step();
        run(0.9);  // past the draw
        return w->get_component<W>();
    }
    Rig r_;
    engine::GameObject* dummy_ = nullptr;
    DamageLog* log_ = nullptr;
};

class SwingCases : public SwingTest, public ::testing::WithParamInterface<const char*> {};

// One random sound and one random swing per pull; the hit 0.3 s after the swing starts; a pull while
// the swing plays does nothing; the selector shows no ammunition for the weapon.
TEST_P(SwingCases, ASwingHitsThreeTenthsOfASecondAfterItStartsAndCannotBeRepeatedMidSwing) {
    engine::GameObject* w = weapon(r_, GetParam());
    auto* s = w->get_component<SwingWeapon>();
    step();
    EXPECT_EQ(r_.inventory->WeaponsAmmo[0], -1);
    run(0.9);
    EXPECT_EQ(r_.inventory->currentammo, 0);
    EXPECT_FALSE(s->myanimation->is_playing());

    tap("Fire1");
    step();
    ASSERT_TRUE(s->myanimation->is_playing());
    const engine::AnimationClip* swing = s->myanimation->clip();
    EXPECT_TRUE(std::find(s->fireAnimsA.begin(), s->fireAnimsA.end(), swing) != s->fireAnimsA.end());
    EXPECT_TRUE(std::find(s->fireSounds.begin(), s->fireSounds.end(), s->fireAudioSource->clip()) !=
                s->fireSounds.end());
    EXPECT_GE(s->fireAudioSource->pitch, 0.98f);
    EXPECT_LE(s->fireAudioSource->pitch, 1.08f);
    run(0.25);
    EXPECT_EQ(log_->messages, 0);
    tap("Fire1");  // still swinging: ignored
    run(0.1);
    EXPECT_EQ(log_->messages, 1);
    EXPECT_FLOAT_EQ(log_->total, s->damage);  // the weapon's own blow
    run(0.5);
    EXPECT_EQ(log_->messages, 1);
}

INSTANTIATE_TEST_SUITE_P(HandHeld, SwingCases,
                         ::testing::Values("weapons/baseballbat", "weapons/knife", "weapons/cleaver"));

// Each hand-held weapon deals its own damage and push; a firearm's butt strike keeps the standard blow.
TEST_F(SwingTest, EachWeaponStrikesWithItsOwnDamageAndPush) {
    struct Case {
        const char* weapon;
        float damage;  // as its template gives it
    };
    const Case cases[] = {{"weapons/baseballbat", 50}, {"weapons/knife", 50}, {"weapons/cleaver", 75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        auto* s = take<SwingWeapon>(c.weapon);
        EXPECT_FLOAT_EQ(s->damage, c.damage);
        log_->total = 0;
        log_->messages = 0;
        tap("Fire1");
        run(1.2);
        EXPECT_EQ(log_->messages, 1);
        EXPECT_FLOAT_EQ(log_->total, c.damage);
        s->damage = 20;  // a scene's own value
        tap("Fire1");
        run(1.2);
        EXPECT_EQ(log_->messages, 2);
        EXPECT_FLOAT_EQ(log_->total, c.damage + 20);
        s->game_object().set_active(false);
        run(0.1);
    }
    // The push: a loose crate in reach (nothing behind it) moves farther under a heavier blow.
    dummy_->set_active(false);
    float moved[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        engine::GameObject* crate =
            body("Crate" + std::to_string(k), {0, 1.75f, 1.2f}, {0.4f, 0.4f, 0.4f}, 5);
        auto* s = take<SwingWeapon>("weapons/baseballbat");
        s->force = k == 0 ? 500.0f : 3000.0f;
        const engine::math::Vec3 from = crate->transform().position();
        tap("Fire1");
        run(0.6);
        moved[k] = crate->transform().position().z - from.z;
        engine::destroy(crate);
        s->game_object().set_active(false);
        run(0.1);
    }
    EXPECT_GT(moved[1], moved[0] * 1.5f);
}

TEST_F(SwingTest, TheKnifeStartsInGripAAndAimSwitchesToTheSwingsOfGripB) {
    auto* k = take<knife>("weapons/knife");
    EXPECT_TRUE(k->isA);
    tap("Fire1");
    step();
    EXPECT_NE(std::find(k->fireAnimsA.begin(), k->fireAnimsA.end(), k->myanimation->clip()),
              k->fireAnimsA.end());
    run(0.8);
    tap("Aim");
    step();
    EXPECT_FALSE(k->isA);
    EXPECT_EQ(k->myanimation->clip(), k->switchB);
    tap("Aim");  // the switch still plays: no second switch
    step();
    EXPECT_FALSE(k->isA);
    run(0.5);
    for (int i = 0; i < 6; ++i) {
        tap("Fire1");
        step();
        EXPECT_NE(std::find(k->fireAnimsB.begin(), k->fireAnimsB.end(), k->myanimation->clip()),
                  k->fireAnimsB.end());
        run(0.6);
    }
    // Put away and drawn again: grip A.
    k->doRetract();
    EXPECT_TRUE(k->myanimation->is_playing(k->hideB->name()));
    k->game_object().set_active(false);
    step();
    k->game_object().set_active(true);
    k->game_object().broadcast_message("doNormal");
    EXPECT_TRUE(k->isA);
}

TEST_F(SwingTest, TheChainsawCutsOnlyWhileTheTriggerIsHeldAndNotWhileItIsDrawn) {
    // A damageable block where the blade reaches, and a crate that is not touched.
    engine::GameObject* log = body("Log", {0.2f, 1.45f, 1.0f}, {0.3f, 0.3f, 0.3f}, 50, "wood");
    auto* hurt = log->add_component<DamageLog>();
    engine::GameObject* w = weapon(r_, "weapons/chainsaw");
    auto* saw = w->get_component<chainsaw>();
    auto* blade = saw->bladecollider->game_object().get_component<triggerdamage>();
    auto* chain = saw->blade->game_object().get_component<engine::MeshRenderer>();
    step();
    EXPECT_EQ(r_.inventory->WeaponsAmmo[0], -1);
    press("Fire1");
    run(0.3);  // the draw plays: no cutting
    EXPECT_FALSE(blade->setOn);
    EXPECT_FLOAT_EQ(hurt->total, 0);
    run(0.6);
    EXPECT_TRUE(blade->setOn);
    EXPECT_TRUE(saw->fireAudioSource->is_playing());
    EXPECT_EQ(saw->fireAudioSource->clip(), saw->fireSound);
    EXPECT_FLOAT_EQ(chain->material().get_vector("_panning").y, -1);
    const float before = hurt->total;
    run(1.0);
    // 40 a second of contact.
    EXPECT_NEAR(hurt->total - before, 40, 2);
    EXPECT_TRUE(saw->myanimation->is_playing(saw->fireAnim->name()));

    release("Fire1");
    step();
    EXPECT_FALSE(blade->setOn);
    EXPECT_FALSE(saw->fireAudioSource->is_playing());
    EXPECT_FLOAT_EQ(chain->material().get_vector("_panning").y, 0);
    const float after = hurt->total;
    run(0.5);
    EXPECT_FLOAT_EQ(hurt->total, after);
    EXPECT_FALSE(blade->myAudioSource->is_playing());
    EXPECT_EQ(r_.inventory->currentammo, 0);
}

}  // namespace
}  // namespace nstest
