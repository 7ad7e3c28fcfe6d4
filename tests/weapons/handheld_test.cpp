// The melee arm that every firearm carries, and the torch.

#include <gtest/gtest.h>

#include "weapons/family/flashlight.h"
#include "weapons/family/meleeweapon.h"
#include "weapons/weaponsfixture.h"

namespace nstest {
namespace {

// Sets a dummy that logs damage within arm's reach: its face is 1.7 units ahead, and a melee ray
// goes 3.
class HandheldTest : public WeaponsFixture {
protected:
    void SetUp() override {
        WeaponsFixture::SetUp();
        r_ = rig();
        dummy_ = wall("Dummy", {0, 1.75f, 1.8f}, {1, 1, 0.2f});
        log_ = dummy_->add_component<DamageLog>();
    }
    Rig r_;
    engine::GameObject* dummy_ = nullptr;
    DamageLog* log_ = nullptr;
};

TEST_F(HandheldTest, TheMeleeArmHitsAFifthOfASecondAfterTheStrikeStarts) {
    engine::GameObject* arm = weapon(r_, "weapons/meleearm");
    // The arm is switched on by hand here, as it is during a strike from a firearm.
    arm->set_active(true);
    step();
    arm->broadcast_message("melee");
    auto* m = arm->get_component<meleeWeapon>();
    EXPECT_TRUE(m->myanimation->is_playing());
    // 0.18 s and then 0.22 s enclose the delay of 0.2 s.
    run(0.18);
    EXPECT_EQ(log_->messages, 0);
    arm->broadcast_message("melee");  // the strike still plays: ignored
    run(0.04);
    EXPECT_EQ(log_->messages, 1);
    // The impact is glued to what was hit, so it is the dummy's newest child.
    EXPECT_EQ(dummy_->children().back()->name(), "ImpactMelee");
    run(0.5);
    // A strike begun by the second message would have hit at about 0.38 s; by 0.72 s there is
    // still one.
    EXPECT_EQ(log_->messages, 1);
}

TEST_F(HandheldTest, TheTorchIdlesSlowlySwingsOnTheTriggerAndKeepsNoAmmunition) {
    engine::GameObject* w = weapon(r_, "weapons/torch");
    auto* torch = w->get_component<flashlight>();
    step();
    // The draw plays first and passes into the idle animation without any key.
    EXPECT_TRUE(torch->myanimation->is_playing(torch->readyAnim->name()));
    run(0.5);
    ASSERT_TRUE(torch->myanimation->is_playing(torch->idleAnim->name()));
    EXPECT_FLOAT_EQ(torch->myanimation->state(torch->idleAnim)->speed, 0.4f);
    // All 33 slots stay at zero: the torch writes no count of its own into the inventory.
    EXPECT_EQ(r_.inventory->WeaponsAmmo, std::vector<int>(33, 0));
    EXPECT_EQ(r_.inventory->currentammo, 0);
    EXPECT_FALSE(r_.aim->active_self());
    // Its light is part of it.
    auto* beam = w->get_component_in_children<engine::Light>();
    ASSERT_TRUE(beam);
    EXPECT_EQ(beam->type, engine::LightType::Spot);

    press("Fire1");
    step();
    release("Fire1");
    EXPECT_FALSE(torch->myanimation->is_playing(torch->idleAnim->name()));
    EXPECT_TRUE(torch->myanimation->is_playing());
    // The torch hits later than the arm, between 0.27 s and 0.37 s after the trigger.
    run(0.25);
    EXPECT_EQ(log_->messages, 0);
    run(0.1);
    EXPECT_EQ(log_->messages, 1);
    run(0.5);
    EXPECT_TRUE(torch->myanimation->is_playing(torch->idleAnim->name()));
}

TEST_F(HandheldTest, TheTorchThrowsAGrenadeOnlyWhileIdle) {
    engine::GameObject* w = weapon(r_, "weapons/torch");
    auto* torch = w->get_component<flashlight>();
    step();
    tap("ThrowGrenade");
    step();
    // The rig starts with 10, and the press during the draw is dropped, not kept for later.
    EXPECT_EQ(r_.inventory->grenade, 10);  // the draw plays
    run(1.0);
    tap("ThrowGrenade");
    step();
    EXPECT_EQ(r_.inventory->grenade, 9);
    EXPECT_TRUE(torch->retract);
    run(1.4);
    EXPECT_FALSE(torch->retract);
    // Thrown one second after the key, the grenade has not yet reached its two seconds.
    EXPECT_EQ(count("HandGrenade"), 1);
}

}  // namespace
}  // namespace nstest
