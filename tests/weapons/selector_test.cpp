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
            std::string err;
            char name[64];
            std::snprintf(name, sizeof name, "sprites/weapons/weapon_%02d.png", i);
            sel_->weaponsprites.push_back(engine::Assets::get<engine::Sprite>(name, &err));
            ASSERT_TRUE(sel_->weaponsprites.back()) << err;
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
    // The reserve is the slot of the current column.
    sel_->currentweapon = 2;
    sel_->WeaponsAmmo[2] = 40;
    step();
    EXPECT_EQ(sel_->ammotext->text(), "3 / 40");
}

TEST_F(SelectorTest, CartridgeIconsGoOutAsTheShotgunMagazineEmpties) {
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
    sel_->currentammo = 0;
    step();
    EXPECT_EQ(on(), std::vector<bool>({false, false, true, true, false}));
    // A reload never brings them back from here.
    sel_->currentammo = 5;
    step();
    EXPECT_EQ(on(), std::vector<bool>({false, false, true, true, false}));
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
    sel_->ShotGunOn();
    sel_->ShotGunOff();
    run(0.6);
    EXPECT_TRUE(w(1)->active_self());  // put away at 0.15 s, brought up at 0.5 s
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
