// The firearm variants on the game's own templates in the player's rig: each one's own rule, and the
// reload transfer of every one of them.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "weapons/family/akimboshooter.h"
#include "weapons/family/autoshooter.h"
#include "weapons/family/blaster.h"
#include "weapons/family/machinegun.h"
#include "weapons/family/minigun.h"
#include "weapons/family/revolver.h"
#include "weapons/family/shield.h"
#include "weapons/family/sniper.h"
#include "weapons/family/thumper.h"
#include "weapons/weaponsfixture.h"

namespace nstest {
namespace {

class VariantsTest : public WeaponsFixture {
protected:
    void SetUp() override {
        WeaponsFixture::SetUp();
        r_ = rig();
        wall("Backstop", {0, 1.75f, 30}, {40, 40, 1}, "concrete");
    }
    // The weapon of that template, drawn and ready.
    template <class T>
    T* take(const std::string& name) {
        engine::GameObject* w = weapon(r_, "weapons/" + name);
        step();
        run(0.6);
        return w->get_component<T>();
    }
    template <class Fn>
    double until(Fn done, double seconds = 8) {
        const double t0 = engine::Time::time_precise();
        while (!done() && engine::Time::time_precise() - t0 < seconds) step();
        return engine::Time::time_precise() - t0;
    }
    static bool active(engine::Transform* t) { return t && t->game_object().active_self(); }
    bool playing(Firearm* f, const std::string& clip) { return f->myanimation->is_playing(clip); }

    Rig r_;
};

// The reload transfer of every variant: magazines take up to a full one from the reserve and lose
// what was left; the revolver loads cartridge by cartridge and the double barrel barrel by barrel,
// losing nothing.
struct TransferCase {
    const char* weapon;
    int magazine, reserve;
    int want_magazine, want_reserve;
};

TEST_F(VariantsTest, EachVariantsReloadMovesItsOwnShareOfTheReserve) {
    const TransferCase cases[] = {
        {"machinegun", 10, 100, 50, 50}, {"machinegun", 3, 20, 20, 0},   {"akimbo", 5, 200, 24, 176},
        {"akimbo", 5, 3, 3, 0},          {"minigun", 20, 600, 150, 450}, {"shieldgun", 4, 10, 10, 0},
        {"blaster", 2, 40, 6, 34},       {"sniper", 1, 30, 5, 25},       {"autoshooter", 10, 180, 30, 150},
        {"autoshooter", 10, 5, 5, 0},    {"revolver", 2, 36, 6, 32},     {"revolver", 2, 3, 5, 0},
        {"thumper", 0, 24, 2, 22},       {"thumper", 1, 24, 2, 23},      {"thumper", 0, 1, 1, 0},
    };
    for (const TransferCase& c : cases) {
        SCOPED_TRACE(std::string(c.weapon) + " " + std::to_string(c.magazine) + " with " +
                     std::to_string(c.reserve));
        engine::GameObject* w = weapon(r_, std::string("weapons/") + c.weapon);
        step();
        run(0.6);
        Firearm* f = w->get_component<Firearm>();
        ASSERT_NE(f, nullptr);
        f->currentammo = c.magazine;
        f->ammo = c.reserve;
        press("Reload");
        step();
        release("Reload");
        ASSERT_TRUE(f->isreloading);
        EXPECT_FALSE(r_.inventory->canswitch);
        until([&] { return !f->isreloading; });
        EXPECT_EQ(f->currentammo, c.want_magazine);
        EXPECT_EQ(f->ammo, c.want_reserve);
        EXPECT_EQ(r_.inventory->WeaponsAmmo[0], c.want_reserve);
        EXPECT_TRUE(r_.inventory->canswitch);
        EXPECT_TRUE(r_.mover->canclimb);
        engine::destroy(w);
        step();
    }
}

TEST_F(VariantsTest, TheMachineGunsBeltShowsWhatIsLeftAndAShortBeltTakesTheQuickReload) {
    machinegun* m = take<machinegun>("machinegun");
    engine::Transform* belt[] = {m->bullet1, m->bullet2, m->bullet3, m->bullet4,
                                 m->bullet5, m->bullet6, m->bullet7, m->bullet8};
    auto shown = [&] {
        int n = 0;
        for (engine::Transform* b : belt) n += active(b);
        return n;
    };
    m->ammo = 0;  // no reload gets in the way
    struct Row {
        int ammo, shown;
        engine::Transform* next;
    };
    // Seven leaves the belt as eight left it; below that the belt shortens from its far end.
    const Row rows[] = {{9, 8, nullptr},    {7, 8, nullptr},    {6, 7, m->bullet7},
                        {3, 4, m->bullet4}, {1, 2, m->bullet2}, {0, 0, m->bullet1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ammo);
        m->currentammo = row.ammo;
        step();
        EXPECT_EQ(shown(), row.shown);
        EXPECT_EQ(m->nextbullet, row.next);
    }
    struct Choice {
        int magazine, reserve;
        bool quick;
    };
    for (const Choice& c : {Choice{3, 100, true}, Choice{10, 100, false}, Choice{10, 5, true}}) {
        SCOPED_TRACE(std::to_string(c.magazine) + " with " + std::to_string(c.reserve));
        m->currentammo = c.magazine;
        m->ammo = c.reserve;
        m->reload();
        EXPECT_EQ(playing(m, "weapons/machinegun_reload2"), c.quick);
        EXPECT_EQ(playing(m, "weapons/machinegun_reload"), !c.quick);
        until([&] { return !m->isreloading; });
    }
}

TEST_F(VariantsTest, TheAkimboPistolsAlternateFromTheFirstGunOneCartridgeEach) {
    akimboShooter* a = take<akimboShooter>("akimbo");
    EXPECT_FALSE(a->fireleft);
    const int start = a->currentammo;
    std::vector<int> guns;
    for (int shot = 0; shot < 4; ++shot) {
        press("Fire1");
        step();
        release("Fire1");
        ASSERT_EQ(a->currentammo, start - shot - 1);
        const bool first = active(a->muzzle1), second = active(a->muzzle2);
        EXPECT_NE(first, second);
        EXPECT_EQ(playing(a, "weapons/akimbo_fire1"), first);
        guns.push_back(first ? 1 : 2);
        until([&] { return !a->myanimation->is_playing(); });
        run(0.1);
    }
    EXPECT_EQ(guns, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(count("Shell"), 4);
}

TEST_F(VariantsTest, TheMinigunFiresOnlyAtFullSpin) {
    minigun* m = take<minigun>("minigun");
    const int start = m->currentammo;
    press("Fire1");
    run(0.5);
    EXPECT_EQ(m->currentammo, start);  // not spinning: the trigger does nothing
    EXPECT_FALSE(r_.aim->active_self());
    press("Aim");
    double first = -1;
    const double t0 = engine::Time::time_precise();
    while (engine::Time::time_precise() - t0 < 3) {
        step();
        if (m->currentammo < start && first < 0) {
            first = engine::Time::time_precise() - t0;
            EXPECT_GE(m->wantedspeed, minigun::kFiringSpin);
        }
        if (first < 0) {
            EXPECT_LT(m->wantedspeed, minigun::kFiringSpin + 1e-3f);
        }
    }
    ASSERT_GT(first, 0.5);               // the spin-up from rest takes most of a second
    EXPECT_TRUE(r_.aim->active_self());  // the crosshair stays while aiming
    release("Aim");
    until([&] { return m->wantedspeed < minigun::kFiringSpin; });
    step();
    const int left = m->currentammo;
    run(0.5);
    EXPECT_EQ(m->currentammo, left);   // below full spin the firing stops at once
    EXPECT_GT(m->wantedspeed, 0.35f);  // still running down
}

TEST_F(VariantsTest, TheShieldIsRaisedByAimAndBlocksFiring) {
    shield* s = take<shield>("shieldgun");
    const int start = s->currentammo;
    const float fov = r_.main->field_of_view;
    press("Aim");
    step();
    EXPECT_TRUE(s->isguarding);
    EXPECT_FALSE(s->canfire);
    EXPECT_TRUE(playing(s, "weapons/shieldgun_guard"));
    press("Fire1");
    run(1.0);
    EXPECT_EQ(s->currentammo, start);
    EXPECT_FALSE(r_.aim->active_self());
    EXPECT_GE(r_.main->field_of_view, fov);  // no zoom behind the shield
    EXPECT_EQ(s->nextField, s->normalFOV);
    release("Aim");
    step();
    EXPECT_TRUE(playing(s, "weapons/shieldgun_unguard"));
    run(0.5);
    EXPECT_LT(s->currentammo, start);
}

TEST_F(VariantsTest, PumpAndBoltCyclesFollowTheirShots) {
    // The blaster pumps after every shot, its last too; the sniper works the bolt after every shot
    // but the last cartridge's.
    blaster* b = take<blaster>("blaster");
    b->currentammo = 2;
    b->clipSize = 2;
    b->ammo = 0;
    for (int shot = 0; shot < 2; ++shot) {
        press("Fire1");
        step();
        release("Fire1");
        until([&] { return playing(b, "weapons/blaster_pump"); }, 1);
        EXPECT_TRUE(playing(b, "weapons/blaster_pump")) << shot;
        until([&] { return !b->myanimation->is_playing(); });
        run(0.05);
    }
    EXPECT_EQ(count("Shell"), 2);
    engine::destroy(&b->game_object());
    step();

    sniper* s = take<sniper>("sniper");
    s->currentammo = 2;
    s->ammo = 0;
    std::vector<bool> bolts;
    for (int shot = 0; shot < 2; ++shot) {
        press("Fire1");
        step();
        release("Fire1");
        bool bolt = false;
        until([&] {
            bolt = bolt || playing(s, "weapons/sniper_bolt");
            return !s->is_routine_running("setfire");
        });
        bolts.push_back(bolt);
    }
    EXPECT_EQ(bolts, (std::vector<bool>{true, false}));
    EXPECT_EQ(count("Shell"), 1);
}

TEST_F(VariantsTest, TheSnipersEmptyMagazineMakesNoShotAndNeverGoesBelowZero) {
    sniper* s = take<sniper>("sniper");
    auto lowest = s->currentammo;
    auto watch = [&](double seconds) {
        const double t0 = engine::Time::time_precise();
        while (engine::Time::time_precise() - t0 < seconds) {
            step();
            lowest = std::min(lowest, s->currentammo);
        }
    };
    // The last cartridge with the trigger held on: one shot, no bolt, then dry clicks and no more.
    s->currentammo = 1;
    s->ammo = 0;
    press("Fire1");
    watch(2.5);
    release("Fire1");
    EXPECT_EQ(r_.recoil->kicks.size(), 1u);
    EXPECT_EQ(s->currentammo, 0);
    EXPECT_EQ(count("Shell"), 0);

    // A shot asked for by its operation on an empty magazine starts the reload instead of firing.
    s->ammo = 12;
    s->fire();
    lowest = std::min(lowest, s->currentammo);
    EXPECT_TRUE(s->isreloading);
    watch(3);
    EXPECT_EQ(r_.recoil->kicks.size(), 1u);
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(s->currentammo, 5);
    EXPECT_EQ(s->ammo, 7);
}

TEST_F(VariantsTest, TheRevolverThrowsNoCasePerShotAndRefillsItsChambersInOrder) {
    revolver* v = take<revolver>("revolver");
    for (int shot = 0; shot < 4; ++shot) {
        press("Fire1");
        step();
        release("Fire1");
        until([&] { return !v->myanimation->is_playing(); });
        step();
    }
    EXPECT_EQ(v->currentammo, 2);
    EXPECT_EQ(count("Shell"), 0);
    engine::Transform* chambers[] = {v->bullet1, v->bullet2, v->bullet3, v->bullet4, v->bullet5, v->bullet6};
    auto loaded = [&] {
        std::vector<int> out;
        for (int i = 0; i < 6; ++i)
            if (active(chambers[i])) out.push_back(i + 1);
        return out;
    };
    EXPECT_EQ(loaded().size(), 6u);  // firing leaves the display alone
    v->ammo = 36;
    v->reload();
    until([&] { return v->bulletactivator == 2; }, 2);
    step();
    EXPECT_EQ(loaded(), (std::vector<int>{5, 6}));  // the cartridges still loaded
    EXPECT_EQ(count("Shell"), 1);                   // the cylinder was emptied
    // Each cartridge shows as its loading clip starts.
    std::vector<std::vector<int>> steps;
    int last = v->bulletactivator;
    until([&] {
        if (v->bulletactivator != last) {
            last = v->bulletactivator;
            step();
            steps.push_back(loaded());
        }
        return !v->isreloading;
    });
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0], (std::vector<int>{3, 5, 6}));
    EXPECT_EQ(steps[1], (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(steps[2], (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(steps[3], (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(v->ammo, 32);
}

TEST_F(VariantsTest, ThumperFiresLeftThenRightAndDropsACaseForEachFiredBarrel) {
    Thumper* t = take<Thumper>("thumper");
    t->ammo = 0;
    std::vector<std::string> barrels;
    for (int shot = 0; shot < 2; ++shot) {
        press("Fire1");
        step();
        release("Fire1");
        barrels.push_back(active(t->muzzleLeft) ? "left" : active(t->muzzleRight) ? "right" : "none");
        until([&] { return !t->myanimation->is_playing(); });
        step();
    }
    EXPECT_EQ(barrels, (std::vector<std::string>{"left", "right"}));
    EXPECT_EQ(count("Shell"), 0);  // no case per shot
    t->ammo = 1;
    until([&] { return t->isreloading; }, 1);
    run(0.1);
    EXPECT_EQ(count("Shell"), 2);
    until([&] { return !t->isreloading; });
    EXPECT_EQ(t->currentammo, 1);
    EXPECT_EQ(t->ammo, 0);
}

TEST_F(VariantsTest, TheAutoShooterTakesOneActionAtATimeFireFirst) {
    AutoShooter* a = take<AutoShooter>("autoshooter");
    a->nextambient = 1e9f;
    press("Fire1");
    press("Melee");
    bool struck = false;
    until([&] {
        struck = struck || playing(a, "weapons/autoshooter_melee");
        return a->currentammo <= 0;
    });
    EXPECT_FALSE(struck);
    EXPECT_EQ(a->currentammo, 0);
    release("Fire1");
    release("Melee");
    // An empty magazine with a reserve: the action step changes it (the full reload clip).
    until([&] { return a->isreloading; }, 1);
    EXPECT_TRUE(playing(a, "weapons/autoshooter_reload"));
    until([&] { return !a->isreloading; });
    EXPECT_EQ(a->currentammo, 30);
    // Idle: the idle clip plays when its time comes, and any action cuts it short.
    a->nextambient = engine::Time::time() + 0.1f;
    run(0.2);
    EXPECT_TRUE(playing(a, "weapons/autoshooter_idle"));
    tap("Fire1");
    step();
    EXPECT_EQ(a->currentammo, 29);
    EXPECT_TRUE(playing(a, "weapons/autoshooter_fire"));
    // A grenade: its own throw clip, one grenade fewer.
    until([&] { return !a->myanimation->is_playing(); });
    const int grenades = r_.inventory->grenade;
    press("ThrowGrenade");
    step();
    release("ThrowGrenade");
    EXPECT_TRUE(playing(a, "weapons/autoshooter_throw"));
    EXPECT_EQ(r_.inventory->grenade, grenades - 1);
    run(0.5);
    EXPECT_EQ(count("HandGrenade"), 1);
}

// A throw cut short by putting the weapon away (a switch or a ladder does the same) gives the grenade
// back; once it has left the hand it is out in the world. Either way the next throw works.
TEST_F(VariantsTest, TheAutoShootersThrowCutShortGivesItsGrenadeBack) {
    AutoShooter* a = take<AutoShooter>("autoshooter");
    a->nextambient = 1e9f;
    struct Case {
        const char* what;
        double cut_after;  // seconds into the throw (the grenade leaves the hand at 0.3 s)
        int in_hand, in_world;
    };
    const Case cases[] = {
        {"before the grenade leaves", 0.1, 0, 0},
        {"after it has left", 0.5, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run(1.2);  // past the grenade interval
        const int grenades = r_.inventory->grenade;
        press("ThrowGrenade");
        step();
        release("ThrowGrenade");
        ASSERT_EQ(r_.inventory->grenade, grenades - 1) << "the throw began";
        run(c.cut_after);
        a->game_object().set_active(false);
        run(0.5);
        EXPECT_EQ(r_.inventory->grenade, grenades + c.in_hand);
        EXPECT_EQ(count("HandGrenade"), c.in_world);
        for (auto* h : named("HandGrenade")) engine::destroy(h);
        a->game_object().set_active(true);
        a->game_object().broadcast_message("doNormal");
        run(1.2);
        press("ThrowGrenade");
        step();
        release("ThrowGrenade");
        run(0.5);
        EXPECT_EQ(count("HandGrenade"), 1) << "the next throw";
        EXPECT_EQ(r_.inventory->grenade, grenades + c.in_hand - 1);
        for (auto* h : named("HandGrenade")) engine::destroy(h);
        step();
    }
}

}  // namespace
}  // namespace nstest
