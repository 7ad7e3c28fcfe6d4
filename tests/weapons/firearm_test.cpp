// The firearms on the game's own templates: the rifle (genericShooter) and the pump shotgun, in the
// player's rig. Reloads, cadence, the empty gun, poses, grenades and melee strikes, fields of view.

#include <gtest/gtest.h>

#include "weapons/family/genericshooter.h"
#include "weapons/family/shotgun.h"
#include "weapons/weaponsfixture.h"

namespace nstest {
namespace {

using engine::math::Vec3;

// Puts the player's rig in front of a concrete wall that logs damage, so a test can count hits as
// well as cartridges. The weapons read the keys once a frame, hence the pattern of press, step and
// release.
class FirearmTest : public WeaponsFixture {
protected:
    // The base set-up has to come first, since rig() and wall() build into the scene it prepares.
    void SetUp() override {
        WeaponsFixture::SetUp();
        r_ = rig();
        // Its face is 29.5 units away and it is 40 units wide and high, so shots with the hip
        // spread still land on it.
        engine::GameObject* backstop = wall("Backstop", {0, 1.75f, 30}, {40, 40, 1}, "concrete");
        backstop_ = backstop->add_component<DamageLog>();
    }
    // Returns the gun ready to fire: its draw takes 0.5 s, and a shot or reload asked for earlier
    // would be refused.
    genericShooter* rifle() {
        engine::GameObject* w = weapon(r_, "weapons/rifle");
        step();
        run(0.6);  // past the draw
        return w->get_component<genericShooter>();
    }
    // Frames until `done` holds (at most `seconds`); the time it took.
    template <class Fn>
    double until(Fn done, double seconds = 5) {
        // Time moves in whole frames, so the result can be up to a frame too long. On a timeout it
        // is at least the limit, which fails the caller's comparison.
        const double t0 = engine::Time::time_precise();
        while (!done() && engine::Time::time_precise() - t0 < seconds) step();
        return engine::Time::time_precise() - t0;
    }

    Rig r_;
    DamageLog* backstop_ = nullptr;
};

// Cartridges in the gun and in reserve before a reload, and what both must be after it.
struct ReloadCase {
    int magazine, reserve;
    int want_magazine, want_reserve;
};

// Cartridges left in the gun are dropped and not added to the new magazine. With 5 and 200 the gun
// gets 20 and the reserve falls by 20 to 180; with 5 and 3 it ends with 3, fewer than before.
TEST_F(FirearmTest, AReloadTakesAWholeMagazineFromTheReserve) {
    genericShooter* g = rifle();
    ASSERT_EQ(g->clipSize, 20);
    const ReloadCase cases[] = {{5, 200, 20, 180}, {5, 3, 3, 0}, {0, 7, 7, 0}};
    for (const ReloadCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.magazine) + " with " + std::to_string(c.reserve));
        g->currentammo = c.magazine;
        g->ammo = c.reserve;
        press("Reload");
        step();
        release("Reload");
        ASSERT_TRUE(g->isreloading);
        // Switching weapons and climbing stay blocked from the first frame of the reload to its
        // end, and the magazine model is hidden until the transfer.
        EXPECT_FALSE(r_.inventory->canswitch);
        EXPECT_FALSE(r_.mover->canclimb);
        EXPECT_FALSE(g->clipShell->game_object().active_self());
        run(0.78);  // the transfer comes at half of the 1.6 s clip
        EXPECT_EQ(g->currentammo, c.magazine);
        // One frame and 0.78 s are just short of 0.8 s; these 0.05 s go past it.
        run(0.05);
        EXPECT_EQ(g->currentammo, c.want_magazine);
        EXPECT_EQ(g->ammo, c.want_reserve);
        // The inventory keeps its own copy of the reserve, in slot 0 for this gun, and the
        // transfer must update both.
        EXPECT_EQ(r_.inventory->WeaponsAmmo[0], c.want_reserve);
        EXPECT_TRUE(g->clipShell->game_object().active_self());
        run(0.8);
        EXPECT_FALSE(g->isreloading);
        EXPECT_TRUE(r_.inventory->canswitch);
        EXPECT_TRUE(r_.mover->canclimb);
    }
    // A full magazine does not reload.
    g->currentammo = 20;
    // A reserve is given on purpose, so that only the full magazine can be the reason for
    // refusing.
    g->ammo = 50;
    press("Reload");
    run(0.2);
    EXPECT_FALSE(g->isreloading);
}

TEST_F(FirearmTest, HoldingTheTriggerFiresOncePerFireAnimation) {
    genericShooter* g = rifle();
    std::vector<double> shots;
    int last = g->currentammo;
    press("Fire1");
    // Has no time limit and ends only after six shots; the magazine of 20 covers them without a
    // reload in between.
    while (shots.size() < 6) {
        step();
        if (g->currentammo != last) {
            shots.push_back(engine::Time::time_precise());
            last = g->currentammo;
        }
    }
    // 0.12 / 1.1 is about 0.109 s. A shot may not come sooner, and as frames are 1/60 s long it
    // may come up to two frames later, at about 0.142 s.
    const double pace = 0.12 / 1.1;  // the fire clip at its speed
    for (size_t i = 1; i < shots.size(); ++i) {
        EXPECT_GE(shots[i] - shots[i - 1], pace);
        EXPECT_LE(shots[i] - shots[i - 1], pace + 2.0 / 60);
    }
    // 300 in all: each of the six bullets has to reach the wall.
    EXPECT_FLOAT_EQ(backstop_->total, 6 * 50);
    // Each shot kicks the view by the hip recoil.
    EXPECT_EQ(r_.recoil->kicks, std::vector<float>(6, 5.0f));
}

TEST_F(FirearmTest, NoShotDuringTheDrawOrAReload) {
    // Takes the weapon directly and not through rifle(), which would wait the draw out.
    engine::GameObject* w = weapon(r_, "weapons/rifle");
    auto* g = w->get_component<genericShooter>();
    press("Fire1");
    run(0.45);  // the draw takes 0.5 s
    EXPECT_EQ(g->currentammo, 20);
    // Now 0.55 s have passed. The held trigger has fired once, and the next shot is at least 0.109
    // s away, so exactly 19 remain.
    run(0.1);
    EXPECT_EQ(g->currentammo, 19);
    release("Fire1");
    g->currentammo = 10;
    // Lets the shot's animation end, so that it cannot hold the reload back.
    run(0.2);
    press("Reload");
    step();
    release("Reload");
    press("Fire1");
    // The transfer comes at 0.8 s and the reload ends at 1.6 s, so the trigger is held on both
    // sides of the refill; one shot in that time would leave 19.
    run(1.0);
    EXPECT_EQ(g->currentammo, 20);  // refilled, nothing fired
}

TEST_F(FirearmTest, TheLastCartridgeStartsTheReloadWhenTheShotEnds) {
    genericShooter* g = rifle();
    g->currentammo = 1;
    tap("Fire1");
    step();
    EXPECT_EQ(g->currentammo, 0);
    // The gun is empty but the shot still plays; the reload waits for its end, which until() then
    // measures.
    EXPECT_FALSE(g->isreloading);
    const double t = until([&] { return g->isreloading; });
    EXPECT_NEAR(t, 0.12 / 1.1, 2.0 / 60);
}

TEST_F(FirearmTest, AnEmptyGunClicksOncePerPullAndReloadsItselfWhenAmmunitionArrives) {
    genericShooter* g = rifle();
    g->currentammo = 0;
    g->ammo = 0;
    step();
    auto* source = g->myAudioSource;
    int clicks = 0;
    // The 0.3 s after each pull let the click die away, so each pass counts only its own sound.
    for (int pull = 0; pull < 3; ++pull) {
        tap("Fire1");
        step();
        clicks += static_cast<int>(source->one_shots_sounding());
        run(0.3);
        EXPECT_FALSE(source->is_playing());
    }
    EXPECT_EQ(clicks, 3);
    EXPECT_FALSE(g->canfire);

    // Ammunition arrives with the trigger released: the gun reloads by itself in the next frame.
    g->pickAmmo(30);
    // Nobody presses Reload: the gun finds an empty magazine and a filled reserve in its own
    // update.
    step();
    EXPECT_TRUE(g->isreloading);
    run(1.7);
    EXPECT_EQ(g->currentammo, 20);
    // Of the 30 picked up, 20 went into the gun.
    EXPECT_EQ(g->ammo, 10);
}

TEST_F(FirearmTest, AmmunitionArrivingRightAfterAClickStillGetsLoaded) {
    genericShooter* g = rifle();
    g->currentammo = 0;
    g->ammo = 0;
    step();
    press("Fire1");
    step();  // the click starts in this frame and holds the reload back
    ASSERT_EQ(g->myAudioSource->one_shots_sounding(), 1u);
    // The click clears canreload for the moment. The gun must set it again by itself, or
    // ammunition picked up now would stay in the reserve.
    ASSERT_FALSE(g->canreload);
    // The trigger is still down here, unlike in the test before, so the reload may not depend on
    // its release.
    g->pickAmmo(30);
    step();
    EXPECT_TRUE(g->isreloading);
}

TEST_F(FirearmTest, WhileRunningTheGunNeitherFiresNorShowsTheCrosshair) {
    genericShooter* g = rifle();
    step();
    EXPECT_TRUE(r_.aim->active_self());
    r_.mover->running = true;
    // Gives the gun a frame to see that the player runs before the keys go down.
    step();
    press("Fire1");
    press("Melee");
    press("ThrowGrenade");
    run(1.0);
    EXPECT_EQ(g->currentammo, 20);
    EXPECT_FALSE(r_.aim->active_self());
    EXPECT_EQ(r_.inventory->grenade, 10);
    EXPECT_FALSE(g->meleeweapon->game_object().active_self());
    EXPECT_NEAR(engine::math::distance(g->transform().local_position(), g->runposition), 0, 1e-4f);
    // After 60 frames 0.95^60, about 0.046, of the gap is left, which is less than one degree out
    // of 20.
    EXPECT_NEAR(g->transform().local_euler_angles().x, 20, 1.0f);  // 5 % of the gap closed a frame
    // Released before the running ends, or the held keys would act once the gun is usable again.
    release("Fire1");
    release("Melee");
    release("ThrowGrenade");

    // Back to the hip pose at one unit per second.
    r_.mover->running = false;
    const float gap = engine::math::distance(g->runposition, g->normalposition);
    step();
    // The position moves at a fixed speed, so one frame takes 1/60 unit off the gap, whereas the
    // rotation closes a share of it.
    EXPECT_NEAR(engine::math::distance(g->transform().local_position(), g->normalposition), gap - 1.0f / 60,
                1e-4f);
    step();
    EXPECT_TRUE(r_.aim->active_self());
}

TEST_F(FirearmTest, AimingNarrowsTheViewGraduallyAndHidesTheCrosshair) {
    genericShooter* g = rifle();
    const float before = r_.main->field_of_view;
    press("Aim");
    step(2);  // the first frame picks the aim pose, the next one moves the view toward it
    // The share of the gap closed in a frame, at a rate of 2 per second. A view at 60 heading for
    // 45 would go to 59.5 in one frame.
    const float k = 2.0f / 60;
    const float after_one = before + (g->normalFOV - before) * k;
    EXPECT_NEAR(r_.main->field_of_view, after_one + (45 - after_one) * k, 1e-3f);
    run(3.0);
    // After 180 frames about 0.2 % of the gap is left. The weapon camera narrows in the same way
    // to a value of its own, 20.
    EXPECT_NEAR(r_.main->field_of_view, 45, 0.1f);
    EXPECT_NEAR(r_.weaponcam->field_of_view, 20, 0.1f);
    EXPECT_FALSE(r_.aim->active_self());
    tap("Fire1");
    run(0.2);
    // Aimed, a shot kicks the view by 1 where the hip shot kicks it by 5, and the rays get the
    // smaller spread meant for aiming.
    EXPECT_EQ(r_.recoil->kicks, std::vector<float>({1.0f}));
    EXPECT_FLOAT_EQ(r_.rays->inaccuracy, g->spreadAim);

    // During a reload aiming is refused: the hip pose holds.
    g->currentammo = 3;
    press("Reload");
    run(0.5);
    // Aim has been held since the start of the test, so only the reload can have brought the gun
    // back to the hip.
    EXPECT_NEAR(engine::math::distance(g->transform().local_position(), g->normalposition), 0, 0.02f);
}

TEST_F(FirearmTest, TwoGrenadePressesWithinASecondThrowOnce) {
    genericShooter* g = rifle();
    tap("ThrowGrenade");
    step();
    EXPECT_FALSE(g->retract);  // the level is not a second old yet
    // The level is now over a second old, so the same key works.
    run(0.5);
    tap("ThrowGrenade");
    step();
    EXPECT_TRUE(g->retract);
    EXPECT_TRUE(g->grenadethrower->game_object().active_self());
    run(0.5);
    // About half a second after the accepted throw, and so refused: one grenade is missing in the
    // end, not two.
    tap("ThrowGrenade");
    run(1.0);
    EXPECT_EQ(r_.inventory->grenade, 9);
    // It left the hand one second into the throw and is still within its fuse of two seconds.
    EXPECT_EQ(count("HandGrenade"), 1);
    run(0.3);  // the throw clip has ended
    EXPECT_FALSE(g->retract);
    EXPECT_FALSE(g->grenadethrower->game_object().active_self());
    tap("ThrowGrenade");
    step();
    EXPECT_EQ(r_.inventory->grenade, 8);
}

TEST_F(FirearmTest, AMeleeStrikeHitsAfterItsDelayAndCannotBeRepeatedWhileTheArmIsOut) {
    genericShooter* g = rifle();
    engine::GameObject* dummy = wall("Dummy", {0, 1.75f, 2}, {1, 1, 0.2f});
    auto* log = dummy->add_component<DamageLog>();
    // The dummy was just placed; this hands its collider to the physics, so that rays find it at
    // once.
    engine::Physics::sync_transforms();
    tap("Melee");
    step();
    EXPECT_TRUE(g->meleeweapon->game_object().active_self());
    // About 0.17 s into the strike, before its hit at 0.2 s. The second tap comes here, while the
    // arm is out.
    run(0.15);
    EXPECT_EQ(log->messages, 0);
    tap("Melee");
    run(0.1);
    EXPECT_EQ(log->messages, 1);
    run(0.3);
    EXPECT_FALSE(g->meleeweapon->game_object().active_self());
    // A strike started by the second tap would have hit at about 0.37 s; more than 0.5 s have
    // passed and there is still one hit.
    EXPECT_EQ(log->messages, 1);
    EXPECT_FALSE(g->retract);
}

// Putting a weapon away in the middle of an action and taking it out again: nothing stays locked,
// and it can fire again once its draw is over.
TEST_F(FirearmTest, PuttingTheWeaponAwayMidActionLeavesNothingLocked) {
    genericShooter* g = rifle();
    auto* thrower = g->grenadethrower->game_object().get_component<engine::Animation>();
    ASSERT_TRUE(thrower);
    struct Case {
        const char* what;
        const char* button;
        double cut_after;  // seconds into the action
    };
    const Case cases[] = {
        {"reload, before the transfer", "Reload", 0.2},
        {"reload, after the transfer", "Reload", 1.0},
        {"grenade throw", "ThrowGrenade", 0.3},
        {"melee strike", "Melee", 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g->currentammo = 2;
        g->ammo = 100;
        const int grenades = r_.inventory->grenade;
        run(1.2);  // past the grenade interval
        press(c.button);
        step();
        release(c.button);
        run(c.cut_after);
        const int magazine = g->currentammo, reserve = g->ammo;
        g->game_object().set_active(false);
        // Nothing the action held stays held while the weapon is away.
        EXPECT_TRUE(r_.inventory->canswitch);
        EXPECT_TRUE(r_.mover->canclimb);
        run(1.0);
        // A grenade is either back in the inventory or out in the world.
        EXPECT_EQ(r_.inventory->grenade + count("HandGrenade"), grenades);
        g->game_object().set_active(true);
        g->game_object().broadcast_message("doNormal");
        EXPECT_FALSE(g->isreloading);
        EXPECT_FALSE(g->retract);
        EXPECT_FALSE(g->grenadethrower->game_object().active_self());
        EXPECT_FALSE(g->meleeweapon->game_object().active_self());
        // What a reload moved stays moved, nothing more is taken.
        EXPECT_EQ(g->currentammo, magazine);
        EXPECT_EQ(g->ammo, reserve);
        run(0.55);  // the draw
        EXPECT_TRUE(g->canfire);
        const int before = g->currentammo;
        press("Fire1");
        step();
        release("Fire1");
        EXPECT_EQ(g->currentammo, before - 1) << "cannot fire after the draw";
        run(0.5);
        for (auto* h : named("HandGrenade")) engine::destroy(h);
        run(2.5);  // any reload the empty magazine started ends
    }
}

// Inherits the rig, the backstop and until(), and adds only the way a shotgun is readied.
class ShotgunTest : public FirearmTest {
protected:
    shotgun* gun(int capacity) {
        engine::GameObject* w = weapon(r_, "weapons/shotgun");
        auto* s = w->get_component<shotgun>();
        // Has to happen before the first step, when the gun takes its clipSize from the cartridges
        // it holds; set later it would change only the load.
        s->currentammo = capacity;  // the magazine as placed sets the capacity
        step();
        run(0.6);
        return s;
    }
};

TEST_F(ShotgunTest, EveryShotButTheLastIsFollowedByAPumpAndACase) {
    shotgun* s = gun(5);
    s->currentammo = 2;
    // An empty reserve keeps the reload out of the way after the last shot.
    s->ammo = 0;
    tap("Fire1");
    step();
    EXPECT_EQ(count("Tracer"), 8);  // eight pellets
    EXPECT_EQ(s->currentammo, 1);
    // The shot lasts 0.3 s, and the pump follows it; the case flies out during the pump, within
    // the next 0.3 s.
    run(0.35);
    EXPECT_TRUE(s->myanimation->is_playing(s->pumpAnim->name()));
    run(0.3);
    EXPECT_EQ(count("Shell"), 1);
    run(0.2);

    tap("Fire1");
    step();
    EXPECT_EQ(s->currentammo, 0);
    run(0.35);
    EXPECT_FALSE(s->myanimation->is_playing());
    run(0.3);
    // The first case is still inside its two seconds, so a second one would show up in the count.
    EXPECT_EQ(count("Shell"), 1);  // only the first shot's case
    EXPECT_FALSE(s->isreloading);  // and no reserve: the click takes over
}

// Put away in the middle of a pump or of loading shells, and drawn again: it fires once drawn, and
// every shell is either in the tube or in the reserve.
TEST_F(ShotgunTest, PutAwayMidPumpOrMidLoadingItFiresAgainOnceDrawn) {
    shotgun* s = gun(5);
    s->ammo = 20;
    for (const char* action : {"Fire1", "Reload"}) {
        SCOPED_TRACE(action);
        s->currentammo = 3;
        const int shells = s->currentammo + s->ammo;
        press(action);
        step();
        release(action);
        run(0.35);  // in the pump, or between two shells
        const int fired = shells - s->currentammo - s->ammo;
        s->game_object().set_active(false);
        EXPECT_TRUE(r_.inventory->canswitch);
        EXPECT_TRUE(r_.mover->canclimb);
        run(0.5);
        s->game_object().set_active(true);
        s->game_object().broadcast_message("doNormal");
        EXPECT_FALSE(s->isreloading);
        EXPECT_EQ(s->currentammo + s->ammo, shells - fired);
        run(0.55);
        const int before = s->currentammo;
        press("Fire1");
        step();
        release("Fire1");
        EXPECT_EQ(s->currentammo, before - 1) << "cannot fire after the draw";
        run(2.0);
    }
}

TEST_F(ShotgunTest, TheLastShotStartsTheReloadWhenItsAnimationEnds) {
    shotgun* s = gun(5);
    s->currentammo = 1;
    tap("Fire1");
    step();
    const double t = until([&] { return s->isreloading; });
    // The shotgun's shot takes 0.3 s, and no pump comes between the last shot and the reload.
    EXPECT_NEAR(t, 0.3, 2.0 / 60);
}

TEST_F(ShotgunTest, TheTubeIsLoadedShellByShellUntilTheReserveRunsOut) {
    shotgun* s = gun(8);
    ASSERT_EQ(s->clipSize, 8);
    s->currentammo = 5;
    // Two shells for three free places, so the reserve and not the capacity ends the loading at 7.
    s->ammo = 2;
    press("Reload");
    step();
    release("Reload");
    EXPECT_TRUE(s->isreloading);
    EXPECT_FALSE(r_.inventory->canswitch);
    run(0.4);  // the tube is opened
    std::vector<int> loaded;
    // One sample for each shell's half second; the third shows that nothing more is loaded and
    // that the closing animation has begun.
    for (int i = 0; i < 3; ++i) {
        run(0.5);
        loaded.push_back(s->currentammo);
    }
    EXPECT_EQ(loaded, std::vector<int>({6, 7, 7}));
    EXPECT_EQ(s->ammo, 0);
    EXPECT_EQ(r_.inventory->WeaponsAmmo[0], 0);
    EXPECT_TRUE(s->myanimation->is_playing(s->reloadlastAnim->name()));
    // Locks are lifted when the closing animation ends, before the pump has played.
    run(0.3);
    EXPECT_FALSE(s->isreloading);
    EXPECT_TRUE(r_.inventory->canswitch);
    run(0.5);
    EXPECT_EQ(count("Shell"), 1);  // the closing pump throws a case
}

}  // namespace
}  // namespace nstest

namespace nstest {
namespace {

// Two rifles in the selector (weapons 2 and 3), chosen from the grid.
class ArsenalTest : public FirearmTest {
protected:
    void SetUp() override {
        FirearmTest::SetUp();
        for (int i = 0; i < 2; ++i)
            r_.inventory->Weapons.push_back(&make("Spare" + std::to_string(i), r_.holder)->transform());
        for (int i = 0; i < 2; ++i) {
            engine::GameObject* w = weapon(r_, "weapons/rifle");
            rifles_.push_back(w->get_component<genericShooter>());
            r_.inventory->Weapons.push_back(&w->transform());
        }
        r_.inventory->WeaponsAmmo.clear();
        r_.inventory->ammotext = make("ammotext")->add_component<engine::Text>();
        step();
        run(2.1);  // past the grid's first navigation time
    }
    // Opens the grid on row 0 `column` and closes it with the trigger, which stays held.
    void choose(int column) {
        r_.inventory->currentrow = 0;
        r_.inventory->currentweapon = column;
        tap("Inventory");
        step();
        step();
        press("Fire1");
        step();
        run(0.6);
    }
    std::vector<genericShooter*> rifles_;
};

TEST_F(ArsenalTest, OneTriggerPressNeverFiresTheWeaponItChose) {
    choose(2);
    genericShooter* a = rifles_[0];
    ASSERT_TRUE(a->game_object().active_self());
    run(0.5);
    EXPECT_EQ(a->currentammo, 20) << "the press that chose the rifle fired it";
    release("Fire1");
    step();
    press("Fire1");
    step();
    release("Fire1");
    EXPECT_EQ(a->currentammo, 19);
}

TEST_F(ArsenalTest, AmmunitionForAWeaponInTheBagIsItsOwnAndIsNotLost) {
    choose(2);
    release("Fire1");
    genericShooter* a = rifles_[0];
    genericShooter* b = rifles_[1];
    EXPECT_EQ(r_.inventory->WeaponsAmmo[2], 200);
    // Picked up for the second rifle, never drawn yet, and again once it was put away.
    r_.inventory->PickAmmo(3, 50);
    EXPECT_EQ(r_.inventory->WeaponsAmmo[2], 200);
    choose(3);
    release("Fire1");
    ASSERT_TRUE(b->game_object().active_self());
    EXPECT_FALSE(a->game_object().active_self());
    EXPECT_EQ(b->ammo, 250);
    EXPECT_EQ(r_.inventory->ammotext->text(), "20 / 250");
    b->currentammo = 5;
    run(0.6);  // past the draw
    press("Reload");
    step();
    release("Reload");
    run(2.0);
    EXPECT_EQ(b->currentammo, 20);
    EXPECT_EQ(r_.inventory->WeaponsAmmo[3], 230);
    EXPECT_EQ(r_.inventory->WeaponsAmmo[2], 200);
    r_.inventory->PickAmmo(2, 7);
    choose(2);
    release("Fire1");
    EXPECT_EQ(a->ammo, 207);
    EXPECT_EQ(r_.inventory->WeaponsAmmo[3], 230);
}

}  // namespace
}  // namespace nstest
