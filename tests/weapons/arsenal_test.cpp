// Every weapon of slots 19 to 32 as the weapon selector brings it out: activated and sent "doNormal" in
// the same frame, which also runs its first frame's readying.

#include <gtest/gtest.h>

#include "weapons/weaponsfixture.h"

namespace nstest {
namespace {

class ArsenalTest : public WeaponsFixture, public ::testing::WithParamInterface<const char*> {};

// The draw plays once to its end (the weapon comes to rest in its pose instead of freezing at the
// draw's first frame) and the starting reserve is registered once.
TEST_P(ArsenalTest, BroughtOutByTheSelectorItDrawsOnceAndComesToRest) {
    Rig r = rig();
    engine::GameObject* w = weapon(r, GetParam());
    w->set_active(false);
    step();
    w->set_active(true);
    w->broadcast_message("doNormal");
    step();
    auto* anim = w->get_component<engine::Animation>();
    ASSERT_TRUE(anim);
    EXPECT_TRUE(anim->is_playing());
    const int registered = r.inventory->WeaponsAmmo[0];
    run(1.2);
    engine::Transform* model = w->transform().find("Model");
    ASSERT_TRUE(model);
    EXPECT_LT(glm::length(model->local_position()), 0.01f);
    EXPECT_EQ(r.inventory->WeaponsAmmo[0], registered);
    EXPECT_TRUE(r.inventory->canswitch);
}

INSTANTIATE_TEST_SUITE_P(Slots19To32, ArsenalTest,
                         ::testing::Values("weapons/bow", "weapons/crossbow", "weapons/flamethrower",
                                           "weapons/molotov", "weapons/baseballbat", "weapons/knife",
                                           "weapons/chainsaw", "weapons/rpg", "weapons/pulser",
                                           "weapons/slugger", "weapons/remoter", "weapons/longbow",
                                           "weapons/cleaver", "weapons/slugpistol"));

}  // namespace
}  // namespace nstest
