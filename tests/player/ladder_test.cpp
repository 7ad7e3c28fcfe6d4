// Ladders: the point of the ladder's line at the player's height, and climbing the test ground's
// slanted ladder (bottom (0, 0, 0), top (0, 4, 2)) to the platform at its top.

#include <cmath>

#include "engine/physics/boxcollider.h"
#include "player/ladder.h"
#include "playerground.h"
#include "weapons/handling/weaponselector.h"

namespace {

using engine::math::Vec3;
using nstest::PlayerGround;

class Ladders : public PlayerGround {
protected:
    // What the volume tells the controller for a player standing at `at`.
    Vec3 point_for(Ladder& ladder, Vec3 at) {
        body_->transform().set_position(at);
        pc_->climbladder = false;
        ladder.on_trigger_stay(*mover_, 0.02f);
        EXPECT_TRUE(pc_->climbladder);
        return pc_->ladderposition;
    }
    Ladder* make_ladder(Vec3 bottom, Vec3 top) {
        engine::GameObject* o = engine::create_object("TestLadder");
        o->add_component<engine::BoxCollider>()->set_is_trigger(true);
        engine::GameObject* b = engine::create_object("ladderBottom", &o->transform());
        engine::GameObject* t = engine::create_object("ladderTop", &o->transform());
        b->transform().set_position(bottom);
        t->transform().set_position(top);
        auto* l = o->add_component<Ladder>();
        l->ladderBottom = &b->transform();
        l->ladderTop = &t->transform();
        step();  // before its first frame it takes the direction
        return l;
    }
};

TEST_F(Ladders, TheLadderPointLiesOnTheLineAtThePlayersHeight) {
    auto* slanted = object("Ladder")->get_component<Ladder>();
    ASSERT_NE(slanted, nullptr);
    Ladder* vertical = make_ladder({30, 0, 30}, {30, 5, 30});
    Ladder* level = make_ladder({40, 1, 40}, {44, 1, 40});
    struct Case {
        const char* what;
        Ladder* ladder;
        Vec3 player;
        Vec3 point;
    };
    const Case cases[] = {
        {"slanted, at height 2", slanted, {0.3f, 2, -1}, {0, 2, 1}},
        {"slanted, at the bottom", slanted, {0, 0, -1}, {0, 0, 0}},
        {"slanted, above the top", slanted, {0, 5, 0}, {0, 5, 2.5f}},
        {"slanted, below the bottom", slanted, {0, -1, 0}, {0, -1, -0.5f}},
        {"vertical, low", vertical, {31, 0.5f, 29}, {30, 0.5f, 30}},
        {"vertical, high", vertical, {29, 7, 30.5f}, {30, 7, 30}},
        {"level: the nearest point", level, {41.5f, 1, 42}, {41.5f, 1, 40}},
    };
    for (const Case& c : cases) {
        Vec3 p = point_for(*c.ladder, c.player);
        EXPECT_NEAR(glm::distance(p, c.point), 0, 1e-4f) << c.what;
    }
    point_for(*slanted, {0, 2, -1});
    EXPECT_NEAR(glm::distance(pc_->climbdirection, glm::normalize(Vec3(0, 4, 2))), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(pc_->ladderforward, Vec3(0, 0, 1)), 0, 1e-5f);  // the volume faces -z

    // Other tags are ignored; leaving ends the climb.
    body_->set_tag("Untagged");
    pc_->climbladder = false;
    slanted->on_trigger_stay(*mover_, 0.02f);
    EXPECT_FALSE(pc_->climbladder);
    body_->set_tag("Player");
    slanted->on_trigger_stay(*mover_, 0.02f);
    slanted->on_trigger_exit(*mover_);
    EXPECT_FALSE(pc_->climbladder);
}

// The weapon selector's `hideweapons`, as the controller last set it.
bool weapons_hidden(const playercontroller& pc) {
    const engine::FieldInfo* f = pc.inventory ? pc.inventory->class_info().field("hideweapons") : nullptr;
    EXPECT_NE(f, nullptr);
    return f && f->write(*pc.inventory).get<bool>();
}

TEST_F(Ladders, ClimbingTheSlantedLadderReachesThePlatformAtItsTop) {
    ASSERT_NE(pc_->inventory, nullptr);
    // The shotgun in hand: the climb puts it away (not the torch in slot 0) and gives it back.
    auto* sel = dynamic_cast<weaponselector*>(pc_->inventory);
    ASSERT_NE(sel, nullptr);
    sel->ShotGunOn();
    step(40);
    engine::GameObject& torch = sel->Weapons[0]->game_object();
    engine::GameObject& gun = sel->Weapons[1]->game_object();
    ASSERT_TRUE(gun.active_self());
    bool torch_ever_out = false, gun_out_on_ladder = false;
    bool ever_hidden = false;
    place({0, 0, -0.6f});
    yaw_->face_yaw(90);  // looking sideways: the ladder turns the body to face it
    in().set_axis("Vertical", 1);
    in().set_axis("Horizontal", 1);  // no part in climbing
    pc_->nextjump = 0;               // jumping allowed now
    in().tap("Jump");

    float worst_off_line = 0;
    float highest = 0;
    bool went_down = false;
    for (int i = 0; i < 60 * 6; ++i) {
        step();
        const Vec3 p = pos();
        const bool climbing = pc_->climbladder && !mover_->is_grounded();
        if (climbing && i > 30) {
            worst_off_line = std::max({worst_off_line, std::fabs(p.x), std::fabs(p.z - p.y / 2)});
            ever_hidden = ever_hidden || weapons_hidden(*pc_);
            EXPECT_TRUE(weapons_hidden(*pc_));
            EXPECT_TRUE(yaw_->climbing);
            gun_out_on_ladder = gun_out_on_ladder || (i > 60 && gun.active_self());
        }
        torch_ever_out = torch_ever_out || torch.active_self();
        if (i == 60) {
            EXPECT_NEAR(engine::math::delta_angle(0, body_->transform().euler_angles().y), 0, 1.0f);
            // Backwards goes down the ladder.
            highest = p.y;
            in().set_axis("Vertical", -1);
        }
        if (i == 80) {
            went_down = p.y < highest - 0.5f;
            in().set_axis("Vertical", 1);
        }
        if (mover_->is_grounded() && p.y > 3.9f) break;  // off the ladder, on the platform
    }
    release_all();
    step(10);
    EXPECT_TRUE(went_down);
    EXPECT_LT(worst_off_line, 0.1f);
    EXPECT_TRUE(ever_hidden);
    // On the platform: standing on its top (y 4), past its front (z 2.4), off the ladder.
    EXPECT_TRUE(mover_->is_grounded());
    EXPECT_NEAR(pos().y, 4, 0.05f);
    EXPECT_GT(pos().z, 2.4f);
    EXPECT_FALSE(pc_->climbladder);
    EXPECT_FALSE(weapons_hidden(*pc_));
    EXPECT_FALSE(yaw_->climbing);
    EXPECT_FALSE(torch_ever_out);
    EXPECT_FALSE(gun_out_on_ladder);
    EXPECT_TRUE(gun.active_self());
    EXPECT_EQ(sel->weaponInHand, 1);
}

TEST_F(Ladders, WithoutAWeaponSelectorThePlayerStillClimbs) {
    ASSERT_NE(pc_->inventory, nullptr);
    engine::destroy_immediate(pc_->inventory);
    place({0, 0, -0.6f});
    pc_->nextjump = 0;
    in().set_axis("Vertical", 1);
    in().tap("Jump");
    step(60);
    EXPECT_TRUE(pc_->climbladder);
    EXPECT_GT(pos().y, 1.5f);
}

TEST_F(Ladders, OnTheGroundInsideTheVolumeThePlayerWalks) {
    place({0, 0, -0.6f});
    in().set_axis("Vertical", -1);
    step(30);
    EXPECT_TRUE(mover_->is_grounded());
    EXPECT_NEAR(pos().y, 0, 0.05f);
    EXPECT_LT(pos().z, -1.5f);  // walked backwards, away from the ladder
}

}  // namespace
