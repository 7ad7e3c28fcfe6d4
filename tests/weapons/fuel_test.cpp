// The flamethrower and the molotov on the game's templates, in the player's rig: a tank measured in
// fractional fuel, flames that hurt what their particles touch, and bottles lit, thrown and re-armed.

#include <gtest/gtest.h>

#include "weapons/family/flamethrower.h"
#include "weapons/family/molotov.h"
#include "weapons/handling/molotovcocktail.h"
#include "weapons/weaponsfixture.h"

namespace nstest {
namespace {

using engine::math::Vec3;

class FuelTest : public WeaponsFixture {
protected:
    void SetUp() override {
        WeaponsFixture::SetUp();
        r_ = rig();
    }
    template <class W>
    W* take(const std::string& name) {
        engine::GameObject* w = weapon(r_, name);
        step();
        run(1.0);  // past the draw
        return w->get_component<W>();
    }
    // Puts the weapon away and brings it out again, as the selector does.
    void hide_and_ready(engine::Component* w) {
        w->game_object().set_active(false);
        step();
        w->game_object().set_active(true);
        w->game_object().broadcast_message("doNormal");
    }
    Rig r_;
};

TEST_F(FuelTest, AFullTankLastsEightSecondsOfJetThenTheReloadStopsTheJet) {
    auto* f = take<flamethrower>("weapons/flamethrower");
    auto* jet = f->flames->game_object().get_component<engine::ParticleSystem>();
    EXPECT_FLOAT_EQ(jet->emission_rate, 0);
    press("Fire1");
    step();
    EXPECT_FLOAT_EQ(jet->emission_rate, 50);
    EXPECT_TRUE(f->fireAudioSource->is_playing());
    EXPECT_TRUE(f->fireAudioSource->loop);
    run(7.9);
    EXPECT_FALSE(f->isreloading);
    EXPECT_GT(f->currentammo, 0);
    run(0.15);
    // Dry: the frame after, the refill starts and the jet, its sound and its animation stop.
    step();
    EXPECT_TRUE(f->isreloading);
    EXPECT_FLOAT_EQ(jet->emission_rate, 0);
    EXPECT_FALSE(f->fireAudioSource->is_playing());
    EXPECT_FLOAT_EQ(f->myanimation->state(f->fireAnim)->speed, 0);
    EXPECT_FALSE(r_.inventory->canswitch);
    release("Fire1");
    run(f->reloadAnim->length());
    EXPECT_FLOAT_EQ(f->currentammo, 40);
    EXPECT_FLOAT_EQ(f->ammo, 160);
    EXPECT_EQ(r_.inventory->WeaponsAmmo[0], 160);
    EXPECT_TRUE(r_.inventory->canswitch);
}

TEST_F(FuelTest, TheSelectorShowsTheTankRoundedHalvesToEven) {
    auto* f = take<flamethrower>("weapons/flamethrower");
    const std::vector<std::pair<float, int>> cases = {
        {2.5f, 2}, {3.5f, 4}, {3.49f, 3}, {39.6f, 40}, {-0.4f, 0}};
    for (auto [tank, shown] : cases) {
        f->currentammo = tank;
        step();
        EXPECT_EQ(r_.inventory->currentammo, shown) << tank;
    }
}

struct RefillCase {
    float tank, reserve;
    bool refills;
    float want_tank, want_reserve;
};

class RefillCases : public FuelTest, public ::testing::WithParamInterface<RefillCase> {};

// "Reload" refills a tank that is not exactly full from a reserve that shows at least one unit; what
// is left in the tank is not returned.
TEST_P(RefillCases, ReloadRefillsATankNotQuiteFull) {
    const RefillCase& c = GetParam();
    auto* f = take<flamethrower>("weapons/flamethrower");
    f->currentammo = c.tank;
    f->ammo = c.reserve;
    tap("Reload");
    step();
    EXPECT_EQ(f->isreloading, c.refills);
    run(f->reloadAnim->length() + 0.1);
    EXPECT_NEAR(f->currentammo, c.want_tank, 1e-4);
    EXPECT_NEAR(f->ammo, c.want_reserve, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Tanks, RefillCases,
                         ::testing::Values(RefillCase{39.9f, 200, true, 40, 160},
                                           RefillCase{40, 200, false, 40, 200},
                                           RefillCase{10, 0.5f, false, 10, 0.5f},
                                           RefillCase{10, 1.5f, true, 1.5f, 0},
                                           RefillCase{-0.3f, 100, true, 40, 60}));

TEST_F(FuelTest, TheJetBurnsWhatItsFlamesReachAndNothingWhileOff) {
    engine::GameObject* crate = wall("Crate", {0.2f, 1.5f, 3.0f}, {1.5f, 1.5f, 0.4f}, "wood");
    auto* burnt = crate->add_component<DamageLog>();
    auto* f = take<flamethrower>("weapons/flamethrower");
    run(1.0);
    EXPECT_EQ(burnt->messages, 0);
    press("Fire1");
    run(1.5);
    release("Fire1");
    EXPECT_GT(burnt->messages, 10);
    EXPECT_FLOAT_EQ(burnt->total, 5.0f * burnt->messages);  // 5 for each flame that touches it
    run(1.0);                                               // the last flames die out
    const int after = burnt->messages;
    run(1.0);
    EXPECT_EQ(burnt->messages, after);
    // Grenades only while the jet is off: even with none left the weapon retracts for the throw.
    r_.inventory->grenade = 0;
    press("Fire1");
    step();
    press("ThrowGrenade");
    run(0.3);
    EXPECT_FALSE(f->retract);
    release("Fire1");
    run(0.1);
    EXPECT_TRUE(f->retract);
    release("ThrowGrenade");
}

TEST_F(FuelTest, SixBottlesAreThrownAndTheDisplayFollowsTheReleaseAndTheReArm) {
    auto* m = take<molotov>("weapons/molotov");
    auto shown = [&] {
        step();
        return std::to_string(r_.inventory->currentammo) + " / " +
               std::to_string(r_.inventory->WeaponsAmmo[0]);
    };
    EXPECT_EQ(shown(), "1 / 5");
    const float throw_len = m->fireAnim->length();
    const float rearm = m->reloadAnim->length();
    for (int bottle = 0; bottle < 6; ++bottle) {
        tap("Fire1");
        step();
        const double t0 = engine::Time::time_precise();
        EXPECT_TRUE(m->lighterparticles->game_object().active_self());
        for (int i = 0; i < 120 && count("MolotovBottle") == 0; ++i) step();  // the release
        EXPECT_NEAR(engine::Time::time_precise() - t0, throw_len * 0.64, 0.04);
        EXPECT_FALSE(m->handmolotov->game_object().active_self());
        EXPECT_EQ(shown(), "0 / " + std::to_string(5 - bottle));
        ASSERT_EQ(count("MolotovBottle"), 1);
        engine::GameObject* b = named("MolotovBottle")[0];
        EXPECT_LT(engine::math::distance(b->transform().position(), m->transform().position()), 0.05f);
        run(0.1);
        // Pushed forward and up along the weapon's axes, (0, 50, 200) at the default strength.
        const Vec3 v = b->get_component<engine::Rigidbody>()->velocity();
        EXPECT_GT(glm::dot(v, m->transform().forward()), 3.0f);
        EXPECT_GT(glm::dot(v, m->transform().up()), 0.0f);
        EXPECT_NEAR(glm::dot(v, m->transform().right()), 0.0f, 0.01f);
        b->get_component<molotovcocktail>()->explode();
        run(throw_len * 0.36 - 0.1);
        if (bottle == 5) break;
        EXPECT_TRUE(m->isreloading);
        EXPECT_FALSE(r_.inventory->canswitch);
        run(rearm * 0.5);
        EXPECT_EQ(shown(), "1 / " + std::to_string(4 - bottle));
        run(rearm * 0.5 + 0.1);
        EXPECT_FALSE(m->isreloading);
        EXPECT_TRUE(r_.inventory->canswitch);
    }
    EXPECT_EQ(shown(), "0 / 0");
    EXPECT_TRUE(m->myanimation->is_playing(m->emptyAnim->name()));
    EXPECT_FALSE(m->canfire);
    press("Fire1");
    step();
    EXPECT_EQ(m->myAudioSource->one_shots_sounding(), 1u);  // the click
    run(0.5);
    EXPECT_EQ(count("MolotovBottle"), 0);
    release("Fire1");
}

// The hand never counts fewer than no bottles: a re-arm cut short, or bottles picked up for an empty
// hand, bring the next bottle into the hand first, and switching and climbing are given back.
TEST_F(FuelTest, AReArmCutShortIsFinishedWhenTheMolotovIsReadiedAgain) {
    auto* m = take<molotov>("weapons/molotov");
    tap("Fire1");
    run(m->fireAnim->length() + 0.1);
    ASSERT_TRUE(m->isreloading);
    ASSERT_EQ(m->currentammo, 0);
    hide_and_ready(m);  // before the transfer
    for (int i = 0; i < 120; ++i) {
        step();
        EXPECT_GE(r_.inventory->currentammo, 0);
    }
    EXPECT_EQ(m->currentammo, 1);
    EXPECT_EQ(m->ammo, 4);
    EXPECT_FALSE(m->isreloading);
    EXPECT_TRUE(r_.inventory->canswitch);
    EXPECT_TRUE(r_.mover->canclimb);

    // Cut short after the transfer: nothing more is taken.
    tap("Fire1");
    run(m->fireAnim->length() + m->reloadAnim->length() * 0.5 + 0.1);
    ASSERT_TRUE(m->isreloading);
    ASSERT_EQ(m->currentammo, 1);
    hide_and_ready(m);
    run(2.0);
    EXPECT_EQ(m->currentammo, 1);
    EXPECT_EQ(m->ammo, 3);
    EXPECT_TRUE(r_.inventory->canswitch);
    EXPECT_TRUE(r_.mover->canclimb);

    // Put away between the release and the re-arm: readying takes the next bottle.
    tap("Fire1");
    run(m->fireAnim->length() * 0.7);
    ASSERT_EQ(m->currentammo, 0);
    hide_and_ready(m);
    run(m->reloadAnim->length() + 0.1);
    EXPECT_EQ(m->currentammo, 1);
    EXPECT_EQ(m->ammo, 2);
}

TEST_F(FuelTest, BottlesPickedUpForAnEmptyHandAreTakenBeforeTheNextThrow) {
    engine::GameObject* w = weapon(r_, "weapons/molotov");
    auto* m = w->get_component<molotov>();
    m->ammo = 0;
    step();
    run(1.0);
    tap("Fire1");
    run(m->fireAnim->length() + 0.2);
    ASSERT_FALSE(m->canfire);  // empty
    named("MolotovBottle")[0]->get_component<molotovcocktail>()->explode();
    step();
    w->broadcast_message("pickAmmo", 2);
    for (int i = 0; i < 120; ++i) {
        step();
        EXPECT_GE(r_.inventory->currentammo, 0);
    }
    EXPECT_EQ(m->currentammo, 1);
    EXPECT_EQ(m->ammo, 1);
    EXPECT_TRUE(m->canfire);
    tap("Fire1");
    run(m->fireAnim->length() * 0.7);
    EXPECT_EQ(count("MolotovBottle"), 1);
}

TEST_F(FuelTest, TheMolotovStrikesOnlyWhileIdle) {
    auto* m = take<molotov>("weapons/molotov");
    run(1.0);
    ASSERT_TRUE(m->myanimation->is_playing(m->idleAnim->name()));
    tap("Fire1");
    step();
    press("Melee");
    run(0.3);
    EXPECT_FALSE(m->meleeweapon->game_object().active_self());  // throwing
    run(m->fireAnim->length() + m->reloadAnim->length() + 0.5);
    EXPECT_TRUE(m->meleeweapon->game_object().active_self());
    EXPECT_TRUE(m->retract);
    release("Melee");
}

}  // namespace
}  // namespace nstest
