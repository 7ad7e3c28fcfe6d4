// The weapon selector: its start, the counters, the cartridge icons, the inventory grid and its
// wrapping, the switching sequences of the level's four operations and of ladder climbs, ammunition.

#include <gtest/gtest.h>

#include "weapons/handling/rangeboard.h"
#include "weapons/weaponsfixture.h"

namespace nstest {
namespace {

class SelectorTest : public WeaponsFixture {
protected:
    void SetUp() override {
        WeaponsFixture::SetUp();
        r_ = rig();
        sel_ = r_.inventory;
        for (int i = 0; i < 33; ++i) {
            engine::GameObject* w = make("Weapon" + std::to_string(i), r_.holder);
            probes_.push_back(w->add_component<WeaponProbe>());
            sel_->Weapons.push_back(&w->transform());
        }
        for (int i = 0; i < 33; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "sprites/weapons/weapon_%02d.png", i);
            auto sprite = engine::Assets::get<engine::Sprite>(name);
            ASSERT_TRUE(sprite) << sprite.message();
            sel_->weaponsprites.push_back(*sprite);
        }
        sel_->weaponspritetemplate = tpl("weapons/inventoryicon");
        engine::GameObject* canvas = make("Inventory");
        sel_->mycanvas = canvas->add_component<engine::RectTransform>();
        sel_->ammotext = make("ammotext")->add_component<engine::Text>();
        sel_->grenadetext = make("grenadetext")->add_component<engine::Text>();
        sel_->selectColor = engine::Color(1, 0, 0, 1);
        sel_->selectedposition = {10, 20};
        step();
    }
    engine::GameObject* w(int i) const { return &sel_->Weapons[i]->game_object(); }
    // Opens the inventory after the first navigation time has passed, on the given cell.
    void open_on(int row, int column) {
        sel_->currentrow = row;
        sel_->currentweapon = column;
        if (engine::Time::time() < 2.1f) run(2.1 - engine::Time::time());
        tap("Inventory");
        step();
        ASSERT_TRUE(sel_->inventoryOn);
    }
    // One navigation step on an axis.
    void push(const std::string& name, float value) {
        axis(name, value);
        step();
        axis(name, 0);
        run(0.3);
    }
    const engine::Sprite* sprite_of(engine::GameObject* icon) {
        return icon->get_component<engine::Image>()->sprite;
    }

    Rig r_;
    weaponselector* sel_ = nullptr;
    std::vector<WeaponProbe*> probes_;
};

TEST_F(SelectorTest, BeforeTheFirstFrameEveryWeaponIsPutAwayAndTheCountersStart) {
    for (int i = 0; i < 33; ++i) EXPECT_FALSE(w(i)->active_self()) << i;
    EXPECT_EQ(sel_->HaveWeapons, std::vector<bool>(33, true));
    EXPECT_EQ(sel_->WeaponsAmmo, std::vector<int>(33, 0));
    EXPECT_EQ(sel_->grenadetext->text(), "10");
    EXPECT_EQ(sel_->categorieslist.size(), 7u);
    EXPECT_EQ(sel_->categorieslist[3][6], sel_->weaponsprites[32]);
    for (engine::GameObject* icon : {sel_->sUI, sel_->vUI1, sel_->vUI2, sel_->hUI1, sel_->hUI2}) {
        ASSERT_TRUE(icon);
        EXPECT_FALSE(icon->active_self());
        EXPECT_EQ(icon->transform().parent(), &sel_->mycanvas->transform());
    }
    EXPECT_EQ(sprite_of(sel_->hUI2), sel_->weaponsprites[9]);  // row 2, column 0
    EXPECT_EQ(sel_->sUI->get_component<engine::RectTransform>()->anchored_position,
              engine::math::Vec2(10, 20));
}

TEST_F(SelectorTest, TheAmmunitionTextShowsMagazineAndReserveOrNothing) {
    sel_->currentammo = 3;
    sel_->WeaponsAmmo[0] = 12;
    step();
    EXPECT_EQ(sel_->ammotext->text(), "3 / 12");
    sel_->WeaponsAmmo[0] = -1;
    step();
    EXPECT_EQ(sel_->ammotext->text(), "");
    // The reserve is the slot of the weapon in hand, whatever column the grid was left on.
    sel_->currentweapon = 3;
    sel_->ShotGunOn();
    run(0.6);
    sel_->currentammo = 3;
    sel_->WeaponsAmmo[1] = 40;
    step();
    EXPECT_EQ(sel_->ammotext->text(), "3 / 40");
}

TEST_F(SelectorTest, CartridgeIconsShowTheShotgunMagazineAsItEmptiesAndIsReloaded) {
    auto* board = make("Board")->add_component<RangeBoard>();
    engine::GameObject* panel = make("Panel");
    for (int i = 0; i < 5; ++i) board->Cartiges.push_back(make("Cartige" + std::to_string(i), panel));
    auto on = [&] {
        std::vector<bool> v;
        for (auto* c : board->Cartiges) v.push_back(c->active_self());
        return v;
    };
    board->GunEquipt = true;
    sel_->currentammo = 5;
    step();
    EXPECT_EQ(on(), std::vector<bool>({true, true, true, true, true}));
    sel_->currentammo = 4;
    step();
    EXPECT_EQ(on(), std::vector<bool>({true, true, true, true, false}));
    // Not equipped: the icons stay as they are.
    board->GunEquipt = false;
    sel_->currentammo = 3;
    step();
    EXPECT_EQ(on(), std::vector<bool>({true, true, true, true, false}));
    board->GunEquipt = true;
    sel_->currentammo = 1;
    step();
    EXPECT_EQ(on(), std::vector<bool>({true, false, false, false, false}));
    sel_->currentammo = 0;
    step();
    EXPECT_EQ(on(), std::vector<bool>({false, false, false, false, false}));
    // A reload brings them back as it fills the magazine.
    for (int loaded = 1; loaded <= 5; ++loaded) {
        sel_->currentammo = loaded;
        step();
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(on()[static_cast<size_t>(k)], k < loaded) << loaded << " loaded";
    }
}

TEST_F(SelectorTest, TheInventoryOpensOnlyWhenSwitchingIsAllowedAndOffLadders) {
    run(1.0);
    sel_->canswitch = false;
    tap("Inventory");
    step();
    EXPECT_FALSE(sel_->inventoryOn);
    sel_->canswitch = true;
    r_.mover->climbladder = true;
    step();
    tap("Inventory");
    step();
    EXPECT_FALSE(sel_->inventoryOn);
    r_.mover->climbladder = false;
    step();
    tap("Inventory");
    step();
    EXPECT_TRUE(sel_->inventoryOn);
    // Open: the player stands still, the icons show and the highlighted weapon is put away.
    EXPECT_FALSE(r_.mover->respondstoInput);
    EXPECT_TRUE(sel_->sUI->active_self());
    EXPECT_EQ(probes_[0]->retracts, 0);  // weapon 0 is away already: no receiver
    step();
    tap("Inventory");
    step();
    EXPECT_FALSE(sel_->inventoryOn);
    EXPECT_TRUE(r_.mover->respondstoInput);
    EXPECT_FALSE(sel_->sUI->active_self());
}

struct NavCase {
    int row, column;
    const char* axis;
    float value;
    int want_row, want_column, want_weapon;
};

TEST_F(SelectorTest, NavigationWrapsAroundTheGrid) {
    const NavCase cases[] = {
        {6, 0, "Horizontal", -1, 0, 0, 0},   // left from the last row: the first row, column 0
        {0, 2, "Horizontal", 1, 6, 0, 30},   // right from the first row: the last row
        {2, 3, "Horizontal", -1, 3, 0, 13},  // a row step starts the row at column 0
        {3, 0, "Vertical", 1, 3, 6, 32},     // up from column 0: the row's last column
        {3, 6, "Vertical", -1, 3, 0, 13},    // down from the last column: column 0
        {1, 2, "Vertical", -1, 1, 3, 7},    {6, 1, "Vertical", -1, 6, 0, 30},
    };
    for (const NavCase& c : cases) {
        SCOPED_TRACE(std::string(c.axis) + " from " + std::to_string(c.row) + "," + std::to_string(c.column));
        open_on(c.row, c.column);
        sel_->nextselect = 0;
        push(c.axis, c.value);
        EXPECT_EQ(sel_->currentrow, c.want_row);
        EXPECT_EQ(sel_->currentweapon, c.want_column);
        EXPECT_EQ(sel_->weaponIndex, c.want_weapon);
        EXPECT_EQ(sprite_of(sel_->sUI), sel_->weaponsprites[c.want_weapon]);
        EXPECT_EQ(sel_->sUI->get_component<engine::Image>()->color, sel_->selectColor);
        tap("Inventory");
        run(1.0);
    }
}

TEST_F(SelectorTest, ARowOfTwoShowsNoSecondIconBelowTheHighlight) {
    open_on(5, 0);
    sel_->nextselect = 0;
    push("Horizontal", -1);  // to row 6
    EXPECT_EQ(sel_->currentrow, 6);
    EXPECT_FALSE(sel_->vUI2->active_self());
    EXPECT_TRUE(sel_->vUI1->active_self());
    EXPECT_EQ(sprite_of(sel_->hUI1), sel_->weaponsprites[0]);  // row 7 wraps to row 0
}

TEST_F(SelectorTest, HoldingADirectionStepsOnceEveryTwoSeconds) {
    open_on(5, 0);
    sel_->nextselect = engine::Time::time();
    axis("Vertical", -1);
    std::vector<int> columns;
    for (int i = 0; i < 5; ++i) {
        run(1.0);
        columns.push_back(sel_->currentweapon);
    }
    EXPECT_EQ(columns, std::vector<int>({1, 1, 2, 2, 3}));
}

TEST_F(SelectorTest, ClosingWithFire1BringsUpTheHighlightedWeaponHalfASecondLater) {
    open_on(3, 4);  // icon 17
    tap("Fire1");
    step();
    EXPECT_FALSE(sel_->inventoryOn);
    run(0.45);
    EXPECT_FALSE(w(17)->active_self());
    run(0.1);
    EXPECT_TRUE(w(17)->active_self());
    EXPECT_EQ(probes_[17]->normals, 1);
    EXPECT_FALSE(w(0)->active_self());  // previousWeapon, put away
}

TEST_F(SelectorTest, TorchOnWithTheShotgunInHand) {
    sel_->ShotGunOn();
    run(0.6);
    ASSERT_TRUE(w(1)->active_self());
    ASSERT_FALSE(w(0)->active_self());
    const int retracts = probes_[1]->retracts;

    sel_->TorchLightOn();
    EXPECT_EQ(probes_[1]->retracts, retracts + 1);  // the first step runs at once
    run(0.13);
    EXPECT_TRUE(w(1)->active_self());
    run(0.04);
    EXPECT_FALSE(w(1)->active_self());
    run(0.3);
    EXPECT_FALSE(w(0)->active_self());
    run(0.05);
    EXPECT_TRUE(w(0)->active_self());
    EXPECT_EQ(probes_[0]->normals, 1);
    EXPECT_EQ(sel_->weaponIndex, 0);  // the switching operations leave the highlight alone

    sel_->TorchLightOff();
    run(0.2);
    EXPECT_FALSE(w(0)->active_self());
    // The gun called back before it came up stays away.
    sel_->ShotGunOn();
    sel_->ShotGunOff();
    run(0.6);
    EXPECT_FALSE(w(1)->active_self());
    EXPECT_EQ(sel_->weaponInHand, -1);
}

TEST_F(SelectorTest, ClimbingHidesTheHighlightedWeaponAndShowsItAgain) {
    sel_->TorchLightOn();
    run(0.6);
    ASSERT_TRUE(w(0)->active_self());
    sel_->set_hideweapons(true);  // what the movement controller writes while climbing
    run(0.13);
    EXPECT_TRUE(w(0)->active_self());
    run(0.05);
    EXPECT_FALSE(w(0)->active_self());
    EXPECT_TRUE(sel_->oldhideweapons);
    sel_->set_hideweapons(false);
    run(0.2);
    EXPECT_TRUE(w(0)->active_self());
    EXPECT_FALSE(sel_->oldhideweapons);
}

TEST_F(SelectorTest, PickedAmmunitionReachesTheWeaponInHandOnly) {
    sel_->ShotGunOn();
    run(0.6);
    sel_->PickAmmo(0, 12);  // column 0 is the current slot; the message goes to weapon 0's object
    sel_->TorchLightOn();
    run(0.6);
    sel_->PickAmmo(0, 8);
    EXPECT_EQ(probes_[0]->picked, std::vector<int>({20}));
    sel_->PickAmmo(5, 7);
    EXPECT_EQ(sel_->WeaponsAmmo[5], 7);
    EXPECT_TRUE(probes_[5]->picked.empty());
}

}  // namespace
}  // namespace nstest

namespace nstest {
namespace {

// Weapons active at once, checked every frame while `seconds` pass.
class SwitchTest : public SelectorTest {
protected:
    int out() const {
        int n = 0;
        for (int i = 0; i < 33; ++i) n += w(i)->active_self();
        return n;
    }
    // Runs frame by frame; the most weapons seen out in any frame.
    int run_watching(double seconds) {
        int most = 0;
        const double end = engine::Time::time_precise() + seconds - 1e-6;
        while (engine::Time::time_precise() < end) {
            step();
            most = std::max(most, out());
        }
        return most;
    }
    void open_grid_on(int row, int column) {
        sel_->currentrow = row;
        sel_->currentweapon = column;
        if (engine::Time::time() < 2.1f) run(2.1 - engine::Time::time());
        tap("Inventory");
        step();
    }
};

struct SwitchStep {
    double at;         // seconds after the previous step
    const char* what;  // an operation, "grid" (open on row 1 column 2 and choose), "climb", "top"
};

// Every order of the grid, the four operations and a ladder, at every pace: never two weapons out,
// and the last request is what ends up in hand.
TEST_F(SwitchTest, NeverTwoWeaponsOut) {
    struct Case {
        const char* name;
        std::vector<SwitchStep> steps;
        int want;  // weapon in hand at the end, -1 for none
    };
    const Case cases[] = {
        {"gun then torch at once", {{0, "ShotGunOn"}, {0, "TorchLightOn"}}, 0},
        {"gun, torch mid-switch", {{0, "ShotGunOn"}, {0.3, "TorchLightOn"}}, 0},
        {"torch, gun just as the torch comes up", {{0, "TorchLightOn"}, {0.5, "ShotGunOn"}}, 1},
        {"the level's pickup: gun on, torch off",
         {{0, "TorchLightOn"}, {1, "ShotGunOn"}, {0, "TorchLightOff"}},
         1},
        {"gun, then the grid's choice", {{0, "ShotGunOn"}, {1, "grid"}}, 6},
        {"grid, then the gun while it comes up", {{0, "TorchLightOn"}, {1, "grid"}, {0.1, "ShotGunOn"}}, 1},
        {"climb with the gun", {{0, "ShotGunOn"}, {1, "climb"}, {0.5, "top"}}, 1},
        // Chosen on the ladder: it comes up at the top.
        {"torch chosen mid-climb", {{0, "ShotGunOn"}, {1, "climb"}, {0.05, "TorchLightOn"}, {0.5, "top"}}, 0},
        {"off and on and off",
         {{0, "ShotGunOn"}, {0.1, "ShotGunOff"}, {0.1, "ShotGunOn"}, {0.1, "ShotGunOff"}},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int most = 0;
        for (const SwitchStep& s : c.steps) {
            most = std::max(most, run_watching(s.at));
            const std::string what = s.what;
            if (what == "grid") {
                open_grid_on(1, 2);  // weapon 6
                most = std::max(most, run_watching(0.3));
                tap("Fire1");
                step();
            } else if (what == "climb" || what == "top") {
                sel_->set_hideweapons(what == "climb");
                step();
            } else {
                engine::call_operation(*sel_, what);
            }
            most = std::max(most, out());
        }
        most = std::max(most, run_watching(1.0));
        EXPECT_LE(most, 1);
        EXPECT_EQ(sel_->weaponInHand, c.want);
        for (int i = 0; i < 33; ++i) EXPECT_EQ(w(i)->active_self(), i == c.want) << i;
        sel_->TorchLightOff();
        sel_->ShotGunOff();
        for (int i = 0; i < 33; ++i) w(i)->set_active(false);
        sel_->weaponInHand = -1;
        run(0.6);
    }
}

TEST_F(SwitchTest, TheGridPutsAwayTheWeaponInHandAndGivesItBackWhenNothingIsChosen) {
    sel_->ShotGunOn();
    run(0.6);
    ASSERT_TRUE(w(1)->active_self());
    const int retracts = probes_[1]->retracts;
    open_grid_on(4, 0);  // weapon 19 highlighted
    EXPECT_EQ(probes_[1]->retracts, retracts + 1);
    run(0.2);
    EXPECT_FALSE(w(1)->active_self());
    EXPECT_FALSE(w(0)->active_self());
    EXPECT_EQ(sel_->held_weapon(), 1) << "the interface keeps showing the gun while the grid is open";
    // An unowned cell cannot be chosen: the trigger leaves the grid open, closing it brings back the gun.
    sel_->HaveWeapons[19] = false;
    tap("Fire1");
    step();
    EXPECT_TRUE(sel_->inventoryOn);
    tap("Inventory");
    run(0.6);
    EXPECT_TRUE(w(1)->active_self());
    EXPECT_FALSE(w(19)->active_self());
    EXPECT_EQ(sel_->held_weapon(), 1);
    // A choice: the chosen weapon is the one held from the frame the grid closes.
    open_grid_on(4, 0);
    sel_->HaveWeapons[19] = true;
    tap("Fire1");
    for (int i = 0; i < 40; ++i) {
        step();
        ASSERT_NE(sel_->held_weapon(), -1) << "never shown as nothing in hand, frame " << i;
    }
    EXPECT_EQ(sel_->held_weapon(), 19);
    EXPECT_TRUE(w(19)->active_self());
}

TEST_F(SwitchTest, AClimbPutsAwayTheWeaponInHandOnceAndBringsTheSameOneBack) {
    sel_->ShotGunOn();
    run(0.6);
    const int retracts = probes_[1]->retracts, normals = probes_[1]->normals;
    // The movement controller writes the flag every frame of the climb.
    for (int i = 0; i < 30; ++i) {
        sel_->set_hideweapons(true);
        step();
    }
    EXPECT_FALSE(w(1)->active_self());
    EXPECT_FALSE(w(0)->active_self());
    EXPECT_EQ(probes_[1]->retracts, retracts + 1);
    EXPECT_EQ(sel_->held_weapon(), 1) << "the weapon the top gives back";
    for (int i = 0; i < 30; ++i) {
        sel_->set_hideweapons(false);
        step();
    }
    EXPECT_TRUE(w(1)->active_self());
    EXPECT_FALSE(w(0)->active_self());
    EXPECT_EQ(probes_[1]->normals, normals + 1);  // drawn once, not every frame until it is up
    EXPECT_EQ(probes_[0]->normals, 0);
}

// Reserves per weapon number; the grid shows the highlighted weapon's own counts.
TEST_F(SwitchTest, EachWeaponKeepsItsOwnReserveAndTheGridShowsTheHighlightedOnes) {
    sel_->ShotGunOn();
    run(0.6);
    sel_->currentammo = 4;  // what the shotgun writes every frame
    sel_->InitCurrentWeaponAmmo(24);
    sel_->PickAmmo(6, 10);
    sel_->PickAmmo(1, 6);
    step();
    EXPECT_EQ(sel_->WeaponsAmmo[1], 30);
    EXPECT_EQ(sel_->WeaponsAmmo[6], 10);
    EXPECT_EQ(sel_->WeaponsAmmo[0], 0);
    EXPECT_EQ(sel_->ammotext->text(), "4 / 30");
    EXPECT_EQ(probes_[1]->picked, std::vector<int>({30}));  // the weapon in hand hears of its own
    EXPECT_TRUE(probes_[6]->picked.empty());
    open_grid_on(1, 2);  // weapon 6: never out, no magazine known
    EXPECT_EQ(sel_->ammotext->text(), "0 / 10");
    sel_->currentrow = 0;
    sel_->currentweapon = 1;  // the shotgun's cell
    step();
    EXPECT_EQ(sel_->ammotext->text(), "4 / 30");
}

}  // namespace
}  // namespace nstest
