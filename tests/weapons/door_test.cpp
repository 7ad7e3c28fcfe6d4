// The sliding door reads "Action" inside its volume's physics contacts: every press turns it once,
// whether or not the frame of the press runs a physics step.

#include <gtest/gtest.h>

#include "weapons/handling/door1.h"
#include "weapons/weaponsfixture.h"

namespace nstest {
namespace {

class DoorTest : public WeaponsFixture {};

TEST_F(DoorTest, EveryPressInTheVolumeTurnsTheDoorOnce) {
    engine::GameObject* volume = wall("DoorVolume", {0, 1, 0}, {4, 2, 4});
    volume->get_component<engine::BoxCollider>()->set_is_trigger(true);
    engine::GameObject* panel = make("Panel", volume);
    auto* door = volume->add_component<door1>();
    door->door = &panel->transform();
    door->moveposition = {0, 0, 10};  // far: it never reaches an end within the test
    door->speed = 1;
    engine::GameObject* player = body("Player", {0, 1, 0}, {0.5f, 1.8f, 0.5f}, 1, "Player");
    player->get_component<engine::Rigidbody>()->set_is_kinematic(true);
    run(0.5);

    bool open = false;
    // Six frames of 1/60 s hold five physics steps of 0.02 s: a press on each of the six phases.
    for (int phase = 0; phase < 12; ++phase) {
        SCOPED_TRACE(phase);
        for (int i = 0; i < phase % 6; ++i) step();
        const float before = panel->transform().local_position().z;
        tap("Action");
        step();
        run(0.2);
        open = !open;
        const float after = panel->transform().local_position().z;
        if (open)
            EXPECT_GT(after, before + 0.1f);
        else
            EXPECT_LT(after, before - 0.1f);
    }
}

}  // namespace
}  // namespace nstest
