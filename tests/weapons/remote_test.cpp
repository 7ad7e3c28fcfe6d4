// The remote bomb on the game's template, in the player's rig: placed on a surface by a first pull,
// detonated by a second, one bomb out at a time.

#include <gtest/gtest.h>

#include "weapons/family/remoter.h"
#include "weapons/handling/remotebomb.h"
#include "weapons/weaponsfixture.h"

namespace nstest {
namespace {

using engine::math::Vec3;

class RemoteTest : public WeaponsFixture {
protected:
    void SetUp() override {
        WeaponsFixture::SetUp();
        r_ = rig();
        w_ = weapon(r_, "weapons/remoter");
        rem_ = w_->get_component<remoter>();
        step();
        run(1.0);
    }
    void pull() {
        tap("Fire1");
        step();
    }
    // Puts the weapon away and brings it out again, as the selector does.
    void hide_and_ready() {
        w_->set_active(false);
        step();
        w_->set_active(true);
        w_->broadcast_message("doNormal");
    }
    Rig r_;
    engine::GameObject* w_ = nullptr;
    remoter* rem_ = nullptr;
};

TEST_F(RemoteTest, ABombStuckToAWallFacesAlongItsNormalFollowsItAndGoesOffOnTheSecondPull) {
    engine::GameObject* wall_ = body("Wall", {0, 1.75f, 1.5f}, {3, 3, 0.2f}, 100);
    wall_->get_component<engine::Rigidbody>()->set_is_kinematic(true);
    auto* hurt = wall_->add_component<DamageLog>();
    const float place = rem_->placeAnim->length();
    pull();
    EXPECT_TRUE(rem_->myanimation->is_playing(rem_->placeAnim->name()));
    run(place * 0.25);
    pull();  // still placing: nothing
    EXPECT_EQ(count("RemoteBomb"), 0);
    run(place * 0.3);
    ASSERT_EQ(count("RemoteBomb"), 1);
    engine::GameObject* bomb = named("RemoteBomb")[0];
    EXPECT_FALSE(rem_->handbomb->game_object().active_self());
    EXPECT_EQ(rem_->currentammo, 0);
    EXPECT_EQ(bomb->transform().parent(), &wall_->transform());
    EXPECT_EQ(bomb->get_component<engine::Rigidbody>(), nullptr);
    EXPECT_NEAR(bomb->transform().position().z, 1.4f, 0.01f);  // on the near face
    EXPECT_GT(glm::dot(bomb->transform().forward(), Vec3(0, 0, -1)), 0.99f);
    EXPECT_FALSE(rem_->bombready);
    pull();  // the place animation still plays
    run(place * 0.5);
    EXPECT_TRUE(rem_->bombready);

    // The wall moves and takes the bomb with it.
    const float x = bomb->transform().position().x;
    wall_->transform().set_position({1, 1.75f, 1.5f});
    step();
    EXPECT_NEAR(bomb->transform().position().x, x + 1.0f, 0.01f);

    pull();
    EXPECT_EQ(rem_->bombInstance, nullptr);
    EXPECT_FALSE(rem_->bombready);
    run(0.7);
    EXPECT_EQ(count("Explosion"), 0);
    run(0.15);  // 0.8 s after the pull
    EXPECT_EQ(count("Explosion"), 1);
    EXPECT_TRUE(bomb->destroyed());
    EXPECT_GT(hurt->total, 0);
    // With bombs in the reserve, a new one comes into the hand during the reload, which starts when
    // the detonator's animation has played.
    EXPECT_TRUE(rem_->handbomb->game_object().active_self());
    EXPECT_FALSE(r_.inventory->canswitch);
    run(rem_->readyAnim->length());
    EXPECT_EQ(rem_->currentammo, 1);
    EXPECT_EQ(rem_->ammo, 3);
    EXPECT_TRUE(r_.inventory->canswitch);
}

TEST_F(RemoteTest, WithNothingWithinTwoUnitsTheBombDropsFreely) {
    pull();
    run(rem_->placeAnim->length() * 0.55);
    ASSERT_EQ(count("RemoteBomb"), 1);
    engine::GameObject* bomb = named("RemoteBomb")[0];
    EXPECT_EQ(bomb->transform().parent(), nullptr);
    const float y = bomb->transform().position().y;
    run(0.5);
    EXPECT_LT(bomb->transform().position().y, y - 0.5f);
}

TEST_F(RemoteTest, OneBombIsOutAtATimeAndNoneIsLostOrLeftBehind) {
    rem_->ammo = 0;
    pull();
    run(rem_->placeAnim->length() + 0.1);
    ASSERT_EQ(count("RemoteBomb"), 1);
    // No bomb in the hand: pulling only detonates, never places another.
    pull();
    run(1.0);
    EXPECT_EQ(count("RemoteBomb"), 0);
    for (int i = 0; i < 3; ++i) {
        pull();
        run(rem_->placeAnim->length() + 0.1);
    }
    EXPECT_EQ(count("RemoteBomb"), 0);
    EXPECT_EQ(rem_->currentammo, 0);
    // Nothing left anywhere: the trigger clicks.
    run(0.5);
    press("Fire1");
    step();
    EXPECT_EQ(rem_->myAudioSource->one_shots_sounding(), 1u);
    release("Fire1");
}

TEST_F(RemoteTest, ABombPlacedBeforeTheWeaponWasPutAwayCanStillBeDetonated) {
    pull();
    run(rem_->placeAnim->length() + 0.1);
    ASSERT_TRUE(rem_->bombready);
    hide_and_ready();
    run(1.0);
    EXPECT_FALSE(rem_->handbomb->game_object().active_self());  // the hand is empty
    pull();
    run(0.9);
    EXPECT_EQ(count("Explosion"), 1);
    EXPECT_EQ(count("RemoteBomb"), 0);
}

TEST_F(RemoteTest, PuttingTheWeaponAwayWhilePlacingKeepsTheBombInTheHand) {
    pull();
    run(rem_->placeAnim->length() * 0.3);
    hide_and_ready();
    run(1.0);
    EXPECT_EQ(count("RemoteBomb"), 0);
    EXPECT_EQ(rem_->currentammo, 1);
    EXPECT_TRUE(rem_->handbomb->game_object().active_self());
    pull();
    run(rem_->placeAnim->length() + 0.1);
    EXPECT_EQ(count("RemoteBomb"), 1);
}

TEST_F(RemoteTest, ABombDestroyedByOtherMeansLeavesNoReferenceAndTheDetonatorReArms) {
    pull();
    run(rem_->placeAnim->length() + 0.1);
    ASSERT_TRUE(rem_->bombInstance);
    engine::destroy_immediate(&rem_->bombInstance->game_object());
    step();
    EXPECT_EQ(rem_->bombInstance, nullptr);
    pull();  // detonates nothing; the sound and the animation only
    EXPECT_TRUE(rem_->myanimation->is_playing(rem_->fireAnim->name()));
    run(rem_->fireAnim->length() + rem_->readyAnim->length() + 0.1);
    EXPECT_EQ(count("Explosion"), 0);
    EXPECT_EQ(rem_->currentammo, 1);
    EXPECT_TRUE(r_.inventory->canswitch);
}

}  // namespace
}  // namespace nstest
