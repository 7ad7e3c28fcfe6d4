// The monster: its patrol, the chase and the run, giving up on a hidden or distant player, the flight after
// a shot, the kill and its sequence, and a player who dies of hit points instead.

#include <gtest/gtest.h>

#include "engine/audio/audiolistener.h"
#include "engine/audio/audiosource.h"
#include "engine/input/inputsystem.h"
#include "engine/nav/navcharacter.h"
#include "engine/nav/navfollower.h"
#include "engine/nav/navmeshagent.h"
#include "game/level_fixture.h"

namespace leveltest {
namespace {

using engine::math::Vec3;

constexpr double kFrame = 1.0 / 60;
constexpr double kSpared = 2.0;  // seconds after a dialog's OK without a chase or a kill
// Open ground on the path from the control room to the tower: the player here, the monster 13.3 units
// away (inside its search range of 14), and a point far from both.
const Vec3 kPlayerSpot{4, 0, -10};
const Vec3 kMonsterSpot{17, 0, -13};
const Vec3 kFarAway{-40, 0, 10};
// The middle of a hiding shed's back half, out of the monster's reach from outside.
const Vec3 kHidden{0, 0, -0.8f};

class LevelMonster : public LevelFixture {
protected:
    void open() {
        open_level();
        if (HasFatalFailure()) return;
        run(16.5);
        ASSERT_TRUE(click("TextOkBtn"));
        teleport(kPlayerSpot);
        run(kSpared + 0.1);  // the monster leaves the player be for a while after an OK
    }
    engine::Transform* player() const { return &obj("playerController")->transform(); }
    float move_speed() const { return monster().TPS->move_speed_multiplier; }
    float anim_speed() const { return monster().TPS->anim_speed_multiplier; }
    bool attack() const { return monster().AIAnimator->get_bool("Attack"); }
    engine::Transform* target() const { return monster().Target->target; }
    bool is_waypoint(const engine::Transform* t) const { return t && t->parent() == monster().WayPoint; }
    void expect_patrol(const char* when) {
        EXPECT_FALSE(monster().disfromPlayerCheck) << when;
        EXPECT_FALSE(monster().OneTimeAttackCheck) << when;
        EXPECT_FALSE(attack()) << when;
        EXPECT_EQ(move_speed(), 0.5f) << when;
        EXPECT_EQ(anim_speed(), 0.7f) << when;
        EXPECT_TRUE(is_waypoint(target())) << when;
        EXPECT_EQ(target(), monster().DestinationPoint) << when;
    }
    // A point `dist` units from the player, towards the monster's spot.
    Vec3 near_player(float dist) const {
        Vec3 p = player()->position();
        Vec3 d = kMonsterSpot - p;
        d.y = 0;
        return p + glm::normalize(d) * dist;
    }
};

TEST_F(LevelMonster, ItPatrolsFromWaypointToWaypointAtAWalk) {
    open();
    teleport(obj("Shed0")->transform().transform_point(kHidden));
    expect_patrol("at the start");
    // Each new waypoint comes when the monster is within 0.5 of the last one: it gets there on its own.
    engine::Transform* current = monster().DestinationPoint;
    float last_dis = monster().dis;
    int arrivals = 0;
    for (int f = 0; f < 150 * 60 && arrivals < 3; ++f) {
        step();
        if (monster().DestinationPoint != current) {
            EXPECT_LT(last_dis, 0.5f + 0.2f) << "drawn on arrival";
            current = monster().DestinationPoint;
            ++arrivals;
        }
        last_dis = monster().dis;
        ASSERT_FALSE(monster().PlayerDead);
    }
    EXPECT_GE(arrivals, 3) << "three waypoints reached in 150 s";
    expect_patrol("after its rounds");
}

TEST_F(LevelMonster, AChaseWalksForThreeSecondsThenRunsAndEndsWhenThePlayerGetsAway) {
    open();
    place_monster(kMonsterSpot);
    step();
    EXPECT_TRUE(monster().disfromPlayerCheck);
    EXPECT_TRUE(monster().OneTimeAttackCheck);
    EXPECT_EQ(target(), player());
    EXPECT_EQ(move_speed(), 0.5f) << "it starts at the walk it had";
    EXPECT_FALSE(attack());
    const float start = monster().disfromPlayer;
    run(3 - 2 * kFrame);
    EXPECT_LT(monster().disfromPlayer, start - 5) << "it comes for the player";
    EXPECT_EQ(move_speed(), 0.5f);
    run(3 * kFrame);
    EXPECT_TRUE(attack());
    EXPECT_EQ(move_speed(), 0.7f);
    EXPECT_EQ(anim_speed(), 0.7f);
    ASSERT_FALSE(monster().PlayerDead);

    teleport(kFarAway);
    step(2);
    expect_patrol("the player out of range");
}

TEST_F(LevelMonster, HidingEndsTheChaseButNotAKillWithinReach) {
    open();
    engine::GameObject* shed = obj("Shed1");
    const Vec3 door = shed->transform().transform_point(Vec3(0, 0, 4.5f));
    const Vec3 inside = shed->transform().transform_point(kHidden);
    teleport(door);
    run(0.3);
    place_monster(shed->transform().transform_point(Vec3(0, 0, 14)));
    step();
    ASSERT_TRUE(monster().disfromPlayerCheck);
    teleport(inside);
    run(0.3);
    ASSERT_TRUE(gm().PlayerHide);
    expect_patrol("the player hiding");
    // It cannot get at the player in there, wherever it goes round the shed.
    monster().Target->target = player();
    run(12);
    EXPECT_FALSE(monster().PlayerDead);
    EXPECT_GT(monster().disfromPlayer, 2.5f);

    // A hidden player within 2.5 is killed all the same.
    open();
    gm().PlayerHide = true;
    place_monster(near_player(2));
    step();
    EXPECT_TRUE(monster().PlayerDead);
}

TEST_F(LevelMonster, AShotSendsItRunningToAWaypointUntilItGetsThere) {
    open();
    place_monster(kMonsterSpot);
    step();
    ASSERT_TRUE(monster().disfromPlayerCheck);
    monster().GetHit();
    EXPECT_TRUE(monster().AttackHitRun);
    EXPECT_TRUE(is_waypoint(target()));
    EXPECT_EQ(target(), monster().DestinationPoint);
    EXPECT_TRUE(attack());
    EXPECT_EQ(move_speed(), 0.7f);
    EXPECT_EQ(anim_speed(), 0.7f);
    engine::Transform* refuge = target();

    // Out of range does not end the flight.
    teleport(kFarAway);
    run(1);
    EXPECT_TRUE(monster().AttackHitRun);
    EXPECT_EQ(target(), refuge);
    EXPECT_TRUE(attack());

    // Arriving ends it: patrol, the player being away.
    place_monster(refuge->position() + Vec3(0.3f, 0, 0));
    step(2);
    EXPECT_FALSE(monster().AttackHitRun);
    expect_patrol("at the refuge");

    // Arriving with the player in range: it turns on the player again, still running.
    open();
    place_monster(kMonsterSpot);
    step();
    ASSERT_TRUE(monster().OneTimeAttackCheck);
    monster().GetHit();
    refuge = target();
    place_monster(refuge->position() + Vec3(0.3f, 0, 0));
    teleport(refuge->position() + Vec3(8, 0, 0));
    run(0.4);
    step(3);
    EXPECT_EQ(target(), player());
    EXPECT_TRUE(monster().OneTimeAttackCheck);
    EXPECT_EQ(move_speed(), 0.7f);
    EXPECT_TRUE(attack());
}

TEST_F(LevelMonster, AShotSendsItToAWaypointFartherFromThePlayerAlongAPathClearOfThem) {
    // The player on open ground, the monster close by on each side of them.
    struct Case {
        Vec3 player;
        Vec3 offset;
    };
    const std::vector<Case> cases = {{kPlayerSpot, {5, 0, 0}},      {kPlayerSpot, {-5, 0, 0}},
                                     {kPlayerSpot, {0, 0, 5}},      {kPlayerSpot, {0, 0, -5}},
                                     {{34, 0, 6}, {4, 0, 3}},       {{-22, 0, -22}, {-4, 0, -3}},
                                     {{16, 0, -13.5f}, {-3, 0, 4}}, {{0.5f, 0, 17.5f}, {4, 0, -2}}};
    for (uint64_t seed : {1u, 2u}) {
        open_level(seed);
        run(16.5);
        ASSERT_TRUE(click("TextOkBtn"));
        run(kSpared + 0.1);
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", case " + std::to_string(i));
            teleport(cases[i].player);
            place_monster(cases[i].player + cases[i].offset);
            step();
            const Vec3 player_at = player()->position();
            const float before = monster().disfromPlayer;
            monster().GetHit();
            ASSERT_TRUE(is_waypoint(target()));
            EXPECT_GT(glm::distance(target()->position(), player_at), before) << "a refuge farther off";
            // It never comes nearer the player than it was, nor within reach, on its way.
            float nearest = before;
            for (int f = 0; f < 6 * 60 && monster().AttackHitRun; ++f) {
                step();
                teleport(player_at);  // the player stands
                nearest = std::min(nearest, monster().disfromPlayer);
            }
            EXPECT_GE(nearest, std::min(before, 4.0f) - 0.3f);
            ASSERT_FALSE(monster().PlayerDead);
            monster().AttackHitRun = false;
        }
    }
}

TEST_F(LevelMonster, AShotgunHitOnItsBodySendsItRunning) {
    open();
    ui().GunPicked();
    run(2);  // the shotgun drawn and ready
    place_monster(kMonsterSpot);
    look_at(obj("Enemy")->transform().position() + Vec3(0, 1.2f, 0));
    step();
    ASSERT_TRUE(monster().disfromPlayerCheck);
    clear_trace();
    engine_->system<engine::InputSystem>()->script_source().set_button("Fire1", true);
    step(2);
    engine_->system<engine::InputSystem>()->script_source().set_button("Fire1", false);
    step(2);
    EXPECT_FALSE(events("sound", "clip", "weapons/shotgun_fire").empty());
    EXPECT_TRUE(monster().AttackHitRun);
    EXPECT_EQ(move_speed(), 0.7f);
}

TEST_F(LevelMonster, TheKillShowsTheDeathCameraAtOnceTheBlowAt08sAndThePanelAt38s) {
    struct Case {
        bool revive_used;
        const char* panel;
    };
    for (const Case& c : {Case{false, "Extralife"}, Case{true, "GameOverPanel"}}) {
        SCOPED_TRACE(c.panel);
        open();
        ui().onelifeCheck = c.revive_used;
        ASSERT_TRUE(ui().is_invoking("Waitforads"));
        clear_trace();
        place_monster(near_player(2));
        step();
        ASSERT_TRUE(monster().PlayerDead);
        const double kill = engine_->clock().unscaled;
        EXPECT_TRUE(active("DeathCam"));
        EXPECT_FALSE(active("playerController"));
        EXPECT_EQ(ui().ControlPanel->alpha, 0.0f);
        EXPECT_FALSE(ui().ControlPanel->interactable);
        EXPECT_TRUE(monster().AI_Player->is_stopped());
        EXPECT_FALSE(ui().is_invoking("Waitforads"));
        step(10);
        EXPECT_EQ(monster().AIAnimator->current_state(), "Kill");

        run(4);
        const auto blows = events("sound", "path", "Enemy/HitSound");
        ASSERT_EQ(blows.size(), 1u);
        EXPECT_NEAR(blows[0]["t"].get<double>() - kill, 0.8, 2 * kFrame);
        ASSERT_EQ(events("vibrate").size(), 1u) << "the camera shake";
        EXPECT_NEAR(events("vibrate")[0]["t"].get<double>() - kill, 0.8, 2 * kFrame);
        const auto panel = shown_at(std::string("Canvas/") + c.panel);
        ASSERT_EQ(panel.size(), 1u);
        EXPECT_NEAR(panel[0] - kill, 3.8, 2 * kFrame);
        EXPECT_FALSE(active(c.revive_used ? "Extralife" : "GameOverPanel"));
        EXPECT_EQ(engine::Time::time_scale(), c.revive_used ? 0.0f : 1.0f);
        EXPECT_FALSE(obj("Enemy")->get_component<engine::AudioSource>()->enabled());
    }
}

TEST_F(LevelMonster, WithoutASearchRangeItNeverChasesButKillsOnContact) {
    open();
    monster().BadGuySearchRange = 0;
    place_monster(near_player(6));
    run(1);
    EXPECT_FALSE(monster().disfromPlayerCheck) << "no search range, no chase";
    place_monster(near_player(2.4f));
    step();
    EXPECT_TRUE(monster().PlayerDead);
    EXPECT_TRUE(active("DeathCam"));
}

TEST_F(LevelMonster, ADialogEndsTheChaseAndNobodyDiesBehindItOrInTheTwoSecondsAfterOk) {
    open();
    place_monster(kMonsterSpot);
    run(3.5);
    ASSERT_TRUE(monster().disfromPlayerCheck);
    ASSERT_TRUE(attack()) << "running at the player";
    const float before = monster().disfromPlayer;
    ui().WaitforDialog8();
    expect_patrol("the dialog opened");
    EXPECT_GT(glm::distance(target()->position(), player()->position()), before)
        << "it walks off away from the player";
    EXPECT_TRUE(monster().AI_Player->is_stopped());

    // Right next to the player, behind the dialog and for 2 s after OK: no kill, no chase.
    place_monster(near_player(2));
    run(3);
    EXPECT_FALSE(monster().PlayerDead) << "behind the dialog";
    ASSERT_TRUE(click("TextOkBtn"));
    place_monster(near_player(2));
    monster().AI_Player->set_stopped(true);  // keep it beside the player
    run(kSpared - 0.1);
    EXPECT_FALSE(monster().PlayerDead) << "within 2 s of OK";
    EXPECT_FALSE(monster().disfromPlayerCheck);
    run(0.2);
    EXPECT_TRUE(monster().PlayerDead) << "2 s after OK the monster is a danger again";
}

TEST_F(LevelMonster, AFullScreenAdHoldsTheChaseAndItGoesOnAsItWasWhenTheAdCloses) {
    open();
    place_monster(kMonsterSpot);
    run(3.2);
    ASSERT_TRUE(monster().disfromPlayerCheck);
    ASSERT_TRUE(attack()) << "running at the player";
    ASSERT_FALSE(monster().PlayerDead);
    engine::AudioSource* growl = obj("Enemy")->get_component<engine::AudioSource>();
    ASSERT_TRUE(growl->is_playing());
    ui().showads();  // the periodic interstitial
    ASSERT_EQ(interstitials(), 1);
    EXPECT_TRUE(ui().held_by_ad());
    EXPECT_EQ(engine::Time::time_scale(), 0.0f);
    EXPECT_TRUE(engine::AudioListener::paused()) << "the game's sounds are paused";
    const double gt = level_time();
    const Vec3 where = obj("Enemy")->transform().position();
    run(2);
    EXPECT_DOUBLE_EQ(level_time(), gt) << "no game time passes under the ad";
    EXPECT_LT(glm::distance(obj("Enemy")->transform().position(), where), 0.01f);
    // Not even within reach does it kill under the ad.
    place_monster(near_player(2));
    run(1);
    EXPECT_FALSE(monster().PlayerDead);
    place_monster(where);
    wait_out_ad();
    EXPECT_EQ(engine::Time::time_scale(), 1.0f);
    EXPECT_FALSE(engine::AudioListener::paused());
    EXPECT_TRUE(monster().disfromPlayerCheck) << "the chase goes on";
    EXPECT_EQ(target(), player());
    EXPECT_EQ(move_speed(), 0.7f);
    step(2);
    EXPECT_GT(level_time(), gt);
}

TEST_F(LevelMonster, APlayerDeadOfHitPointsGetsTheSameOfferAndTheMonsterLeavesTheBody) {
    for (bool revive_used : {false, true}) {
        SCOPED_TRACE(revive_used ? "revive used" : "first death");
        open();
        ui().onelifeCheck = revive_used;
        engine::Component* body = obj("playerController")->get_component("playercontroller");
        ASSERT_TRUE(body);
        ASSERT_TRUE(engine::call_operation(*body, "Damage", 5000.0f));
        const Vec3 where = player()->position();
        step(2);
        // The dead copy lies where the body was; the monster passes over it.
        place_monster(where + Vec3(1.5f, 0, 0));
        run(5);
        EXPECT_FALSE(active("DeathCam")) << "no kill of the dead";
        EXPECT_EQ(shown_at(revive_used ? "Canvas/GameOverPanel" : "Canvas/Extralife").size(), 1u);
        EXPECT_FALSE(active(revive_used ? "Extralife" : "GameOverPanel"));
        EXPECT_EQ(ui().ControlPanel->alpha, 0.0f);
        EXPECT_FALSE(ui().is_invoking("Waitforads"));
    }
}

}  // namespace
}  // namespace leveltest
