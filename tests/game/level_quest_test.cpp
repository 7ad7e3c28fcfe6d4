// The quest: the crosshair's ray and hand control, each step's effects, a repeated press, the revive
// restore from the stored keys, and the player's trigger volumes.

#include <gtest/gtest.h>

#include <map>

#include "engine/anim/animator.h"
#include "engine/physics/boxcollider.h"
#include "engine/storage/prefs.h"
#include "game/_player.h"
#include "game/level_fixture.h"
#include "game/storedkeys.h"

namespace leveltest {
namespace {

using engine::math::Vec3;

// Where the player stands to reach each quest object: inside its room, or on the jetty by the boat.
Vec3 StandFor(const std::string& target) {
    static const std::map<std::string, Vec3> stands = {
        {"ShotGun", {-8.5f, 0, -18.3f}},      {"LightBtn", {-6, 0, -19.6f}},
        {"SteeringWheel", {43.8f, 0, 12.3f}}, {"EnvKey", {-40.3f, 0, -34}},
        {"EnvFuelTank", {27.2f, 0, -32.2f}},  {"SteeringPlace", {0.9f, 0.3f, 30.5f}},
        {"KeyPlace", {0.9f, 0.3f, 30.5f}},    {"FuelTankPlace", {0.9f, 0.3f, 28}},
    };
    return stands.at(target);
}

class LevelQuest : public LevelFixture {
protected:
    void open(uint64_t seed = 1) {
        open_level(seed);
        if (HasFatalFailure()) return;
        monster().set_enabled(false);  // the monster stays out of the quest's tests
        run(16.5);
        ASSERT_TRUE(click("TextOkBtn"));
        wait_out_ad();
    }
    // Stands by a quest object and looks at it until the ray has seen it.
    void aim(const std::string& target) {
        teleport(StandFor(target));
        run(0.6);
        look_at(target);
        step(2);
    }
    bool collider_on(const std::string& name) const {
        auto* c = obj(name)->get_component<engine::BoxCollider>();
        return c && c->enabled();
    }
    int key(const char* k) const { return engine::Prefs::get_int(k); }
    // The markers shown now.
    std::vector<int> markers() const {
        std::vector<int> out;
        for (size_t k = 0; k < gm().CheckPoints.size(); ++k)
            if (gm().CheckPoints[k]->active_self()) out.push_back(static_cast<int>(k));
        return out;
    }
    std::vector<int> volumes() const {
        std::vector<int> out;
        for (size_t k = 0; k < gm().ObjectiveCollider.size(); ++k)
            if (gm().ObjectiveCollider[k]->active_self()) out.push_back(static_cast<int>(k));
        return out;
    }
    std::string last_line() const {
        auto lines = dialog_lines();
        return lines.empty() ? std::string() : lines.back().text;
    }
    const std::string& line(size_t i) const { return ui().Dialog[i]; }
};

using Ints = std::vector<int>;

TEST_F(LevelQuest, TheRayAcceptsQuestObjectsAndPlacesOnlyWithTheirItem) {
    open();
    aim("ShotGun");
    EXPECT_EQ(crosshair().DetectObjIndex, 1);
    EXPECT_TRUE(active("HandBtn"));
    EXPECT_EQ(crosshair().DrawerObj, obj("ShotGun"));

    // A place counts only while its item is carried: without it the ray changes nothing.
    gm().Steering = true;
    aim("SteeringPlace");
    EXPECT_EQ(crosshair().DetectObjIndex, 4);
    gm().Steering = false;
    aim("FuelTankPlace");
    EXPECT_EQ(crosshair().DetectObjIndex, 4);
    EXPECT_TRUE(active("HandBtn"));
    EXPECT_EQ(crosshair().DrawerObj, obj("SteeringPlace"));
    // Nor does the sky, or anything out of reach.
    look_at(obj("playerController")->transform().position() + Vec3(0.3f, 50, 0));
    step(2);
    EXPECT_TRUE(active("HandBtn"));
    // Anything that is no quest object hides the hand (the planks underfoot), and the ray keeps what it
    // last accepted.
    look_at(StandFor("FuelTankPlace") + Vec3(0, 0, 1.2f));
    step(2);
    EXPECT_FALSE(active("HandBtn"));
    EXPECT_EQ(crosshair().DetectObjIndex, 4);
    EXPECT_EQ(crosshair().DrawerObj, obj("SteeringPlace"));

    // The keys and the fuel tank cannot be targeted while their colliders are off: the ray meets what
    // is behind them.
    aim("EnvKey");
    EXPECT_FALSE(active("HandBtn"));
    aim("EnvFuelTank");
    EXPECT_FALSE(active("HandBtn"));

    struct Case {
        const char* target;
        int index;
    };
    gm().Steering = gm().Key = gm().Fuel = true;
    gm().EnvKey->set_enabled(true);
    gm().EnvFuelTank->set_enabled(true);
    for (const Case& c :
         {Case{"LightBtn", 2}, Case{"SteeringWheel", 3}, Case{"SteeringPlace", 4}, Case{"EnvKey", 5},
          Case{"KeyPlace", 6}, Case{"EnvFuelTank", 7}, Case{"FuelTankPlace", 8}}) {
        aim(c.target);
        EXPECT_EQ(crosshair().DetectObjIndex, c.index) << c.target;
        EXPECT_TRUE(active("HandBtn")) << c.target;
        EXPECT_EQ(crosshair().DrawerObj, obj(c.target)) << c.target;
    }
}

TEST_F(LevelQuest, EachPressAppliesItsStep) {
    open();
    const auto writes = [&] {
        std::vector<std::string> out;
        for (const Json& j : events("pref"))
            out.push_back(j["key"].get<std::string>() + "=" + j["value"].dump());
        return out;
    };
    using S = std::vector<std::string>;

    aim("ShotGun");
    ASSERT_TRUE(click("HandBtn"));
    EXPECT_FALSE(active("ShotGun"));
    EXPECT_TRUE(ui().GunPick);
    EXPECT_TRUE(ui().GunEquipt);
    EXPECT_TRUE(active("GunOff"));
    EXPECT_TRUE(active("Shotbtn"));
    EXPECT_EQ(writes(), (S{"GunInHand=1"}));

    aim("LightBtn");
    ASSERT_TRUE(click("HandBtn"));
    EXPECT_FALSE(collider_on("LightBtn"));
    EXPECT_TRUE(obj("LightBtn")->get_component<engine::Animator>()->enabled());
    EXPECT_TRUE(active("TowerLight"));
    EXPECT_TRUE(active("ControlRoomLight"));
    EXPECT_EQ(markers(), (Ints{3}));
    EXPECT_EQ(volumes(), (Ints{0, 3}));
    EXPECT_TRUE(active("TextDialog"));
    EXPECT_EQ(last_line(), line(9).substr(0, last_line().size()));
    run(0.5);
    EXPECT_TRUE(obj("LightBtn")->transform().find("Lamp")->game_object().active_self()) << "the press plays";
    ASSERT_TRUE(click("TextOkBtn"));
    wait_out_ad();

    aim("SteeringWheel");
    ASSERT_TRUE(click("HandBtn"));
    EXPECT_FALSE(active("SteeringWheel"));
    EXPECT_TRUE(active("Steering"));
    EXPECT_TRUE(gm().Steering);
    EXPECT_EQ(volumes(), Ints{});
    EXPECT_EQ(markers(), (Ints{6}));

    aim("SteeringPlace");
    ASSERT_TRUE(click("HandBtn"));
    EXPECT_FALSE(active("SteeringSpot"));
    EXPECT_FALSE(active("Steering"));
    EXPECT_TRUE(active("SteeringObjBoat"));
    EXPECT_EQ(last_line(), line(13).substr(0, last_line().size()));
    EXPECT_EQ(markers(), (Ints{7}));
    EXPECT_TRUE(active("HintKeyobj"));
    EXPECT_TRUE(collider_on("EnvKey"));
    ASSERT_TRUE(click("TextOkBtn"));
    wait_out_ad();

    aim("EnvKey");
    ASSERT_TRUE(click("HandBtn"));
    EXPECT_FALSE(active("EnvKey"));
    EXPECT_TRUE(active("Keys"));
    EXPECT_TRUE(gm().Key);
    EXPECT_EQ(markers(), (Ints{8}));

    aim("KeyPlace");
    ASSERT_TRUE(click("HandBtn"));
    EXPECT_FALSE(active("KeySpot"));
    EXPECT_FALSE(active("Keys"));
    EXPECT_TRUE(active("KeysObjBoat"));
    EXPECT_EQ(last_line(), line(14).substr(0, last_line().size()));
    EXPECT_EQ(markers(), (Ints{9}));
    EXPECT_TRUE(active("HintFuelobj"));
    EXPECT_TRUE(collider_on("EnvFuelTank"));
    ASSERT_TRUE(click("TextOkBtn"));
    wait_out_ad();

    aim("EnvFuelTank");
    ASSERT_TRUE(click("HandBtn"));
    EXPECT_FALSE(active("EnvFuelTank"));
    EXPECT_TRUE(active("Fuel"));
    EXPECT_TRUE(gm().Fuel);
    EXPECT_EQ(markers(), (Ints{10}));

    aim("FuelTankPlace");
    ASSERT_TRUE(click("HandBtn"));
    EXPECT_FALSE(active("FuelSpot"));
    EXPECT_FALSE(active("Fuel"));
    EXPECT_EQ(markers(), Ints{});
    EXPECT_FALSE(active("HintFuelobj"));
    // The ending: the boat leaves under the ending camera, the monster's figure watches; 8 s later the
    // victory panel stops time.
    EXPECT_TRUE(obj("Boat")->get_component<engine::Animator>()->enabled());
    EXPECT_TRUE(active("BoatEndingCam"));
    EXPECT_FALSE(active("Enemy"));
    EXPECT_FALSE(active("playerController"));
    EXPECT_TRUE(active("GauntcallEnding"));
    EXPECT_EQ(ui().ControlPanel->alpha, 0.0f);
    EXPECT_FALSE(ui().ControlPanel->interactable);
    const Vec3 moored = obj("Boat")->transform().position();
    run(8 - 1.0 / 30);
    EXPECT_FALSE(active("TheEnd"));
    EXPECT_GT(glm::length(obj("Boat")->transform().position() - moored), 20.0f) << "the boat is on its way";
    run(2.0 / 30);
    EXPECT_TRUE(active("TheEnd"));
    EXPECT_EQ(engine::Time::time_scale(), 0.0f);
    EXPECT_EQ(writes(), (S{"GunInHand=1", "DetectObjIndex2=1", "DetectObjIndex3=1", "DetectObjIndex4=1",
                           "DetectObjIndex5=1", "DetectObjIndex6=1", "DetectObjIndex7=1"}));
}

TEST_F(LevelQuest, TheHandStaysAfterAPressAndASecondPressRepeatsTheStep) {
    open();
    aim("LightBtn");
    ASSERT_TRUE(click("HandBtn"));
    // Looking where the ray reaches nothing keeps the hand, and a press applies the light button again.
    look_at(Vec3(-6, 1.75f, -10));
    ASSERT_TRUE(click("TextOkBtn"));
    wait_out_ad();
    step(3);
    EXPECT_TRUE(active("HandBtn"));
    ASSERT_TRUE(click("HandBtn"));
    EXPECT_EQ(events("pref", "key", "DetectObjIndex2").size(), 2u);
    auto lines = dialog_lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(line(9).rfind(lines.back().text, 0), 0u) << lines.back().text;
    EXPECT_EQ(lines[lines.size() - 2].text, line(9).substr(0, lines[lines.size() - 2].text.size()));
    // The button's collider is off since the first press, so looking back at it meets the wall behind:
    // the hand goes.
    ASSERT_TRUE(click("TextOkBtn"));
    wait_out_ad();
    look_at("LightBtn");
    step(2);
    EXPECT_FALSE(active("HandBtn"));
}

TEST_F(LevelQuest, AReviveLoadRebuildsEachStoredStepOnItsOwn) {
    struct Case {
        std::vector<const char*> keys;
        Ints markers;
        Ints volumes;
        std::vector<std::pair<const char*, bool>> objects;  // own active flags after the restore
    };
    const std::vector<Case> cases = {
        {{"GunInHand"},
         {0},
         {0},
         {{"ShotGun", false},
          {"GunOn", true},
          {"GunOff", false},
          {"CartigesPanel", false},
          {"Shotbtn", false}}},
        {{"DetectObjIndex2"}, {3}, {0, 3}, {{"TowerLight", true}, {"ControlRoomLight", true}}},
        {{"DetectObjIndex3"}, {6}, {}, {{"SteeringWheel", false}, {"Steering", true}}},
        {{"DetectObjIndex3", "DetectObjIndex4"},
         {7},
         {},
         {{"SteeringSpot", false}, {"Steering", false}, {"SteeringObjBoat", true}, {"HintKeyobj", true}}},
        // A later step alone, without the earlier ones.
        {{"DetectObjIndex7"}, {10}, {0}, {{"EnvFuelTank", false}, {"Fuel", true}}},
        {{"DetectObjIndex5", "DetectObjIndex6"},
         {9},
         {0},
         {{"EnvKey", false},
          {"Keys", false},
          {"KeySpot", false},
          {"KeysObjBoat", true},
          {"HintFuelobj", true}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        engine::Prefs::reset_memory();
        engine::Prefs::set_int(keys::ReviveFuction, 1);
        for (const char* k : cases[i].keys) engine::Prefs::set_int(k, 1);
        clear_trace();
        open_level();
        monster().set_enabled(false);
        EXPECT_EQ(markers(), cases[i].markers);
        EXPECT_EQ(volumes(), cases[i].volumes);
        for (auto [name, on] : cases[i].objects) EXPECT_EQ(active(name), on) << name;
        EXPECT_FALSE(active("TextDialog"));
        EXPECT_TRUE(active("ControlPanel"));
        EXPECT_TRUE(ui().onelifeCheck);
        EXPECT_EQ(ui().GunPick, key("GunInHand") == 1);
        EXPECT_FALSE(ui().GunEquipt) << "the shotgun is not put in hand";
        EXPECT_EQ(gm().Steering, key("DetectObjIndex3") == 1);
        EXPECT_EQ(collider_on("EnvKey"), key("DetectObjIndex4") == 1);
        EXPECT_EQ(collider_on("EnvFuelTank"), key("DetectObjIndex6") == 1);
        run(1.5);
        EXPECT_TRUE(dialog_lines().empty()) << "no dialog is opened";
        // The restore writes no progress key; only the revive flag is cleared.
        for (const Json& j : events("pref")) EXPECT_EQ(j["key"], keys::ReviveFuction);
    }
}

TEST_F(LevelQuest, ObjectiveVolumesMoveTheMarkerArmTheNextAndFireOnce) {
    open();
    struct Case {
        const char* volume;
        Ints markers;
        Ints volumes;
        int line;
    };
    const std::vector<Case> walk = {
        {"ObjectiveCollider0", {1}, {1}, 4},
        {"ObjectiveCollider1", {2}, {2}, 6},
        {"ObjectiveCollider2", {2}, {}, 8},
    };
    for (const Case& c : walk) {
        teleport_to(c.volume, 0);
        run(0.3);
        EXPECT_EQ(markers(), c.markers) << c.volume;
        EXPECT_EQ(volumes(), c.volumes) << c.volume;
        EXPECT_EQ(last_line(), line(static_cast<size_t>(c.line)).substr(0, last_line().size())) << c.volume;
        run(10.5);
        ASSERT_TRUE(click("TextOkBtn")) << c.volume;
        wait_out_ad();
    }
    // Back into a volume already passed: it is gone, nothing happens.
    const size_t typed = dialog_lines().size();
    teleport_to("ObjectiveCollider0", 0);
    run(1);
    EXPECT_EQ(dialog_lines().size(), typed);

    // The steering wheel taken before the last two volumes: the light button arms volume 3 again, and
    // volume 4 then moves the marker without a dialog.
    aim("SteeringWheel");
    ASSERT_TRUE(click("HandBtn"));
    aim("LightBtn");
    ASSERT_TRUE(click("HandBtn"));
    ASSERT_TRUE(click("TextOkBtn"));
    wait_out_ad();
    teleport_to("ObjectiveCollider3", 0);
    run(10.5);
    ASSERT_TRUE(click("TextOkBtn"));
    wait_out_ad();
    EXPECT_EQ(volumes(), (Ints{4}));
    const size_t before = dialog_lines().size();
    teleport_to("ObjectiveCollider4", 0);
    run(1);
    // Volume 4 hides markers 0 to 4 only: the marker that the wheel showed stays with marker 5.
    EXPECT_EQ(markers(), (Ints{5, 6}));
    EXPECT_EQ(volumes(), Ints{});
    EXPECT_EQ(dialog_lines().size(), before);
    EXPECT_FALSE(active("TextDialog"));
}

TEST_F(LevelQuest, HidingPlacesSetTheFlagAndLeavingAnyVolumeClearsIt) {
    open();
    engine::GameObject* shed = obj("Shed0");
    const Vec3 inside = shed->transform().transform_point(Vec3(0, 0, -0.8f));
    const Vec3 outside = shed->transform().transform_point(Vec3(0, 0, 6));
    teleport(inside);
    run(0.3);
    EXPECT_TRUE(gm().PlayerHide);
    // Any volume's exit clears it, a hiding place's or another's.
    obj("playerController")
        ->get_component<_Player>()
        ->on_trigger_exit(*obj("WatersWest")->get_component<engine::Collider>());
    EXPECT_FALSE(gm().PlayerHide);
    teleport(outside);
    run(0.3);
    teleport(inside);
    run(0.3);
    EXPECT_TRUE(gm().PlayerHide);
    teleport(outside);
    run(0.3);
    EXPECT_FALSE(gm().PlayerHide);

    // Wading in the shallows writes a line and changes nothing else.
    log_.clear();
    clear_trace();
    teleport({-20, 0, 21.8f});
    run(0.5);
    EXPECT_NE(std::find(log_.begin(), log_.end(), "GameOver"), log_.end());
    for (auto& e : events("active")) {
        const std::string path = e["path"];
        EXPECT_TRUE(path.rfind("Canvas/", 0) && path.rfind("CheckPoints/", 0) && path.rfind("Objectives/", 0))
            << path;
    }
    EXPECT_EQ(engine::Time::time_scale(), 1.0f);
}

}  // namespace
}  // namespace leveltest
