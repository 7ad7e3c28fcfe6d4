// Whole runs on the firing range (the WeaponCheck scene with the game's player): what a player's
// inputs do to the weapons, read back from the trace.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/enginefixture.h"
#include "support/run.h"

namespace nstest {
namespace {

using nlohmann::json;

const std::string kArsenal =
    "playerController/mycamera/recoilCamera/head/Main Camera/WeaponCamera/weaponroot/"
    "gunsway/Arsenal/";

struct Trace {
    std::vector<json> events;

    // Events of a kind whose `key` holds `value` (every one of the kind when key is empty).
    std::vector<json> of(const std::string& ev, const std::string& key = "",
                         const std::string& value = "") const {
        std::vector<json> out;
        for (const auto& e : events)
            if (e["ev"] == ev && (key.empty() || (e.contains(key) && e[key] == value))) out.push_back(e);
        return out;
    }
    std::vector<double> times(const std::vector<json>& list) const {
        std::vector<double> out;
        for (const auto& e : list) out.push_back(e["t"].get<double>());
        return out;
    }
    // Times at which the object at `path` was switched on (or off).
    std::vector<double> switched(const std::string& path, bool on) const {
        std::vector<double> out;
        for (const auto& e : of("active", "path", path))
            if (e["on"] == on) out.push_back(e["t"].get<double>());
        return out;
    }
    std::vector<double> sounds(const std::string& clip) const { return times(of("sound", "clip", clip)); }
    std::vector<double> logged(const std::string& msg) const { return times(of("log", "msg", msg)); }
    std::vector<json> probes(const std::string& path) const { return of("probe", "path", path); }
};

class RangeTest : public ::testing::Test {
protected:
    Trace run(const std::string& script, const std::string& scene = "WeaponCheck",
              const std::vector<std::string>& more = {}) {
        auto file = dir_.write("range.txt", script);
        std::vector<std::string> args = {"--headless", "--scene",     scene,
                                         "--script",   file.string(), "--trace",
                                         "-",          "--data-dir",  (dir_.path() / "data").string()};
        args.insert(args.end(), more.begin(), more.end());
        auto r = run_nightshore(args);
        EXPECT_EQ(r.status, 0) << r.err;
        Trace t;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] == '{') t.events.push_back(json::parse(line));
        return t;
    }
    static int count_between(const std::vector<double>& times, double from, double to) {
        int n = 0;
        for (double t : times) n += (t >= from && t < to);
        return n;
    }
    TempDir dir_;
};

TEST_F(RangeTest, TheShotgunFiresEightPelletsPumpsAfterEveryShellButTheLastAndReloadsShellByShell) {
    Trace t =
        run("0.5 click ShotGunOn\n"
            "1.5 lookat TagBoard\n"
            "2 tap Fire1\n"
            "3 tap Fire1\n"
            "4 tap Fire1\n"
            "5 tap Fire1\n"
            "6 tap Fire1\n"
            "10.2 lookat FleshTarget\n"
            "10.5 tap Fire1\n"
            "11.5 quit\n");
    const auto fired = t.sounds("weapons/shotgun_fire");
    ASSERT_EQ(fired.size(), 6u);
    EXPECT_DOUBLE_EQ(fired[0], 2.0);

    // One shot: eight rays, eight tracers, and impacts by the tag of each panel hit.
    EXPECT_EQ(t.logged("Tracer 8"), std::vector<double>({2.0, 3.0, 4.0, 5.0, 6.0, 10.5}));
    int impacts = 0;
    for (const auto& s : t.of("sound")) {
        const std::string path = s["path"];
        if (path.rfind("TagBoard/Panel_", 0) != 0 || s["t"] != 2.0) continue;
        const std::string tag = path.substr(15, path.find('/', 15) - 15);
        const std::string impact = path.substr(path.rfind('/') + 1);
        const std::map<std::string, std::string> by_tag = {
            {"Untagged", "ImpactNormal"}, {"concrete", "ImpactConcrete"}, {"nodecal", "ImpactNodecal"},
            {"metal", "ImpactMetal"},     {"wood", "ImpactWood"},         {"water", "ImpactWater"},
            {"glass", "ImpactGlass"},     {"flesh", "ImpactBlood"}};
        EXPECT_EQ(impact, by_tag.at(tag)) << path;
        impacts++;
    }
    EXPECT_GE(impacts, 6);  // most of the spread lands on the board

    // A pump (and a case) after each of the first four shells, none after the fifth.
    const auto pumps = t.sounds("weapons/shotgun_pump");
    ASSERT_EQ(pumps.size(), 5u);  // the shot after the reload pumps again
    for (int i : {0, 1, 2, 3, 5}) EXPECT_NEAR(pumps[i < 5 ? i : 4], fired[i] + 0.3, 0.02);
    EXPECT_EQ(count_between(pumps, fired[4], fired[5]), 0);
    // Then the tube is refilled from the reserve one shell at a time, and closed.
    const auto inserts = t.sounds("weapons/shell_insert");
    ASSERT_EQ(inserts.size(), 5u);
    EXPECT_NEAR(inserts[0], 6.3 + 0.4, 0.04);  // the fire clip, then the opening
    for (size_t i = 1; i < inserts.size(); ++i) EXPECT_NEAR(inserts[i] - inserts[i - 1], 0.5, 0.02);
    const auto closing = t.sounds("weapons/shell_insert_last");
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_NEAR(closing[0], inserts.back() + 0.5, 0.02);

    // The cartridge icons go out as the magazine empties and come back shell by shell as it is
    // refilled (icon k with the (k+1)-th shell in).
    for (int i = 0; i < 5; ++i) {
        const int k = 4 - i;
        const std::string icon = "RangeCanvas/CartigesPanel/Cartige" + std::to_string(k);
        const auto off = t.switched(icon, false);
        ASSERT_GE(off.size(), 1u) << i;
        EXPECT_NEAR(off[0], fired[i], 0.05);
        const auto on = t.switched(icon, true);
        ASSERT_GE(on.size(), 1u) << "icon " << k << " back after the reload";
        EXPECT_GT(on[0], inserts[static_cast<size_t>(k)]);
        EXPECT_LT(on[0], inserts[static_cast<size_t>(k)] + 0.5);
    }

    // Pellets in the monster's flesh call its hit reaction.
    EXPECT_FALSE(t.logged("GetHit 1").empty());
    EXPECT_GE(t.logged("GetHit 1")[0], 10.5);
}

TEST_F(RangeTest, RifleReloadsTakeWholeMagazinesAndAnEmptyRifleClicksUntilAmmunitionArrives) {
    std::string script =
        "0.5 tap Inventory\n"
        "2.1 axis Vertical -1\n"
        "4.3 axis Vertical 0\n"
        "4.6 tap Fire1\n"
        "6 lookat Backstop\n";
    auto fifteen = [&](double from) {
        for (int i = 0; i < 15; ++i) script += std::to_string(from + 0.25 * i) + " tap Fire1\n";
    };
    fifteen(6.0);
    script +=
        "10 probe Rifle genericShooter.currentammo genericShooter.ammo\n"
        "10.2 tap Reload\n"
        "12.2 probe Rifle genericShooter.currentammo genericShooter.ammo\n"
        "12.5 tap Inventory\n"
        "12.6 axis Vertical -1\n"
        "12.7 axis Vertical 0\n"
        "13 tap Fire1\n";
    fifteen(14.5);
    script +=
        "18.5 probe Carbine genericShooter.currentammo genericShooter.ammo\n"
        "18.7 tap Reload\n"
        "20.5 probe Carbine genericShooter.currentammo genericShooter.ammo\n"
        "21 tap Fire1\n"
        "21.25 tap Fire1\n"
        "21.5 tap Fire1\n"
        "22 tap Fire1\n"
        "22.5 tap Fire1\n"
        "23 teleport AmmoPickup\n"
        "24.5 probe Carbine genericShooter.currentammo genericShooter.ammo\n"
        "25 quit\n";
    Trace t = run(script);
    auto fields = [&](const std::string& rifle) {
        std::vector<std::pair<int, int>> out;
        for (const auto& p : t.probes(kArsenal + rifle))
            out.push_back({p["fields"]["genericShooter.currentammo"], p["fields"]["genericShooter.ammo"]});
        return out;
    };
    // Slot 2 came up 0.5 s after the inventory closed on it.
    const auto up = t.switched(kArsenal + "Rifle", true);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_NEAR(up[0], 4.6 + 0.5, 0.04);
    // Five in the magazine and 200 in reserve reload to 20 and 180; five with three to three and none.
    EXPECT_EQ(fields("Rifle"), (std::vector<std::pair<int, int>>{{5, 200}, {20, 180}}));
    EXPECT_EQ(fields("Carbine"), (std::vector<std::pair<int, int>>{{5, 3}, {3, 0}, {10, 0}}));
    // Dry: each pull clicks; the pickup's rounds reach the rifle in hand, which reloads by itself.
    EXPECT_EQ(count_between(t.sounds("weapons/dry_fire"), 21.9, 23.0), 2);
    const auto reloads = t.sounds("weapons/rifle_reload");
    ASSERT_EQ(reloads.size(), 3u);
    EXPECT_GT(reloads[2], 23.0);
    EXPECT_LT(reloads[2], 23.5);
    const auto texts = t.of("text", "path", "playerController/HUD/WeaponHud/ammotext");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back()["text"], "10 / 0");
}

TEST_F(RangeTest, AGrenadeExplodesTwoSecondsAfterItLeavesTheHandHurtsThePlayerAndPushesTheCrates) {
    Trace t =
        run("0.5 click ShotGunOn\n"
            "1.5 lookat GrenadeSpot\n"
            "1.9 probe Crate1\n"
            "1.9 probe Crate2\n"
            "2 press ThrowGrenade\n"
            "2.1 release ThrowGrenade\n"
            "2.5 press ThrowGrenade\n"
            "2.6 release ThrowGrenade\n"
            "5.05 probe playerController playercontroller.hitpoints\n"
            "6 probe Crate1\n"
            "6 probe Crate2\n"
            "6.5 quit\n");
    // Two presses within a second: one throw.
    const auto counter = t.of("text", "path", "playerController/HUD/WeaponHud/grenadetext");
    ASSERT_EQ(counter.size(), 2u);
    EXPECT_EQ(counter[1]["text"], "9");
    EXPECT_EQ(t.sounds("weapons/grenade_throw").size(), 1u);
    const auto thrown = t.logged("HandGrenade 1");
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_NEAR(thrown[0], 3.0, 0.02);  // released one second into the throw
    const auto blast = t.logged("Explosion 1");
    ASSERT_EQ(blast.size(), 1u);
    EXPECT_NEAR(blast[0], thrown[0] + 2.0, 0.02);
    EXPECT_EQ(t.logged("HandGrenade 0").size(), 1u);
    // The damage message reached the player: 150 off, then regenerating.
    const auto hp = t.probes("playerController");
    ASSERT_EQ(hp.size(), 1u);
    EXPECT_LT(hp[0]["fields"]["playercontroller.hitpoints"].get<double>(), 870);
    for (const char* c : {"Crate1", "Crate2"}) {
        const auto p = t.probes(c);
        ASSERT_EQ(p.size(), 2u);
        const double dx = p[1]["pos"][0].get<double>() - p[0]["pos"][0].get<double>();
        const double dz = p[1]["pos"][2].get<double>() - p[0]["pos"][2].get<double>();
        EXPECT_GT(std::hypot(dx, dz), 0.2) << c;
    }
}

TEST_F(RangeTest, TheTorchReplacesTheShotgunAndTheInventoryWrapsAndBringsUpItsChoice) {
    Trace t =
        run("0.5 click ShotGunOn\n"
            "2 click TorchLightOn\n"
            "3 tap Inventory\n"
            "3.1 axis Horizontal 1\n"
            "3.2 axis Horizontal 0\n"
            "3.3 probe playerController weaponselector.currentrow weaponselector.currentweapon\n"
            "5.2 axis Horizontal -1\n"
            "5.3 axis Horizontal 0\n"
            "5.4 probe playerController weaponselector.currentrow weaponselector.currentweapon\n"
            "7.3 axis Horizontal -1\n"
            "7.4 axis Horizontal 0\n"
            "9.4 axis Horizontal -1\n"
            "9.5 axis Horizontal 0\n"
            "11.5 axis Horizontal -1\n"
            "11.6 axis Horizontal 0\n"
            "13.6 axis Vertical 1\n"
            "13.7 axis Vertical 0\n"
            "13.8 probe playerController weaponselector.currentrow weaponselector.currentweapon "
            "weaponselector.weaponIndex\n"
            "14 tap Fire1\n"
            "15 quit\n");
    // The torch button with the shotgun in hand: the shotgun goes at 0.15 s, the torch is up at 0.5 s.
    const auto gun_off = t.switched(kArsenal + "Shotgun", false);
    ASSERT_GE(gun_off.size(), 2u);  // put away at the start, and by the torch button
    EXPECT_NEAR(gun_off[1], 2.15, 0.02);
    const auto torch_on = t.switched(kArsenal + "Torch", true);
    ASSERT_EQ(torch_on.size(), 1u);
    EXPECT_NEAR(torch_on[0], 2.5, 0.02);
    // The inventory puts the torch away when it opens.
    const auto torch_off = t.switched(kArsenal + "Torch", false);
    ASSERT_EQ(torch_off.size(), 2u);
    EXPECT_NEAR(torch_off[1], 3.15, 0.02);

    const auto cells = t.probes("playerController");
    ASSERT_EQ(cells.size(), 3u);
    auto cell = [&](int i, const char* f) { return cells[i]["fields"][std::string("weaponselector.") + f]; };
    EXPECT_EQ(cell(0, "currentrow"), 6);  // right from the first row: the last
    EXPECT_EQ(cell(1, "currentrow"), 0);  // left from the last row: the first
    EXPECT_EQ(cell(1, "currentweapon"), 0);
    EXPECT_EQ(cell(2, "currentrow"), 3);
    EXPECT_EQ(cell(2, "currentweapon"), 6);  // up from column 0: the row's last, icon 32
    EXPECT_EQ(cell(2, "weaponIndex"), 32);
    const auto chosen = t.switched(kArsenal + "SlugPistol", true);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_NEAR(chosen[0], 14.0 + 0.5, 0.04);
}

// One shotgun shot from the hip raises the view by the same angle at 30, 60 and 120 frames a second.
TEST_F(RangeTest, AShotgunShotKicksTheViewAlikeAtEveryFrameRate) {
    for (const char* fps : {"30", "60", "120"}) {
        SCOPED_TRACE(fps);
        Trace t =
            run("0.5 click ShotGunOn\n"
                "2 probe recoilCamera camerarotate.rotationY\n"
                "2 tap Fire1\n"
                "2.1 probe recoilCamera camerarotate.rotationY\n"
                "2.5 quit\n",
                "WeaponCheck", {"--fps", fps});
        const auto probes = t.probes("playerController/mycamera/recoilCamera");
        ASSERT_EQ(probes.size(), 2u);
        ASSERT_EQ(t.sounds("weapons/shotgun_fire").size(), 1u);
        const double kick = probes[1]["fields"]["camerarotate.rotationY"].get<double>() -
                            probes[0]["fields"]["camerarotate.rotationY"].get<double>();
        EXPECT_NEAR(kick, 5 * 20.0 / 60, 0.05 * 5 * 20.0 / 60);
    }
}

// The committed walk along the firing range's bench (its screenshots left out): each firearm variant
// is walked to, taken, fired and reloaded. A variant, its shot and reload sounds, and its class.
struct Variant {
    const char* name;
    const char* cls;
    const char* shot;
    std::vector<const char*> reload;  // every one of these sounds during its reload
};

TEST_F(RangeTest, AWalkAlongTheBenchTakesFiresAndReloadsEveryVariantWithOneSoundAtATime) {
    std::ifstream in("tests/weapons/scripts/range_walk.script");
    ASSERT_TRUE(in) << "the walk's script";
    std::string script;
    for (std::string line; std::getline(in, line);)
        if (line.find(" screenshot ") == std::string::npos) script += line + "\n";
    Trace t = run(script, "Range");

    const std::vector<Variant> variants = {
        {"MachineGun", "machinegun", "weapons/machinegun_fire", {"weapons/belt_reload"}},
        {"Akimbo", "akimboShooter", "weapons/pistol_fire", {"weapons/pistol_reload"}},
        {"Minigun", "minigun", "weapons/minigun_fire", {"weapons/belt_reload"}},
        {"ShieldGun", "shield", "weapons/pistol_fire", {"weapons/pistol_reload"}},
        {"Blaster", "blaster", "weapons/blaster_fire", {"weapons/thumper_reload"}},
        {"Sniper", "sniper", "weapons/sniper_fire", {"weapons/rifle_reload", "weapons/bolt_cycle"}},
        {"Revolver",
         "revolver",
         "weapons/revolver_fire",
         {"weapons/revolver_open", "weapons/revolver_load", "weapons/revolver_close"}},
        {"Thumper", "Thumper", "weapons/thumper_fire", {"weapons/thumper_reload"}},
        {"AutoShooter", "AutoShooter", "weapons/rifle_fire", {"weapons/pistol_reload"}},
    };
    // Where the player stood each time the grid was opened: walked up to the bench (not teleported),
    // beside each weapon's rack slot in turn (slots 5 to 13, one unit apart from z = -4.5).
    const auto stands = t.probes("playerController");
    ASSERT_EQ(stands.size(), variants.size());
    for (size_t i = 0; i < stands.size(); ++i) {
        EXPECT_NEAR(stands[i]["pos"][0].get<double>(), -3.75, 0.1) << variants[i].name;
        EXPECT_NEAR(stands[i]["pos"][2].get<double>(), -4.5 + static_cast<double>(i), 0.6)
            << variants[i].name;
    }
    const auto ammo_texts = t.of("text", "path", "playerController/HUD/WeaponHud/ammotext");
    for (size_t i = 0; i < variants.size(); ++i) {
        const Variant& v = variants[i];
        SCOPED_TRACE(v.name);
        const std::string path = kArsenal + v.name;
        const auto up = t.switched(path, true);
        ASSERT_EQ(up.size(), 1u);
        const double from = up[0];
        const double to =
            i + 1 < variants.size() ? t.switched(kArsenal + variants[i + 1].name, true).at(0) : 1e9;
        auto own = [&](const std::string& source, const std::string& clip) {
            int n = 0;
            for (const auto& e : t.of("sound", "clip", clip))
                n += e["path"] == path + "/" + source && e["t"] >= from && e["t"] < to;
            return n;
        };
        // Shots: its own sound from its own source(s), impacts where they land, the magazine's count
        // going down on the ammunition text.
        const int shots = own("FireAudio", v.shot) + own("FireAudio2", v.shot);
        EXPECT_GE(shots, 2);
        int impacts = 0;
        for (const auto& e : t.of("sound"))
            impacts += e["path"].get<std::string>().find("/Impact") != std::string::npos && e["t"] >= from &&
                       e["t"] < to;
        EXPECT_GE(impacts, 1);
        std::vector<int> magazine;
        for (const auto& e : ammo_texts)
            if (e["t"] >= from && e["t"] < to) magazine.push_back(std::stoi(e["text"].get<std::string>()));
        ASSERT_GE(magazine.size(), 3u);
        int fell_by_one = 0;  // a shot taking one cartridge shows on the text
        for (size_t k = 1; k < magazine.size(); ++k) fell_by_one += magazine[k] == magazine[k - 1] - 1;
        EXPECT_GE(fell_by_one, 1);
        // The reload: its sounds, and a fuller magazine from a smaller reserve.
        for (const char* clip : v.reload) EXPECT_GE(own("MyAudio", clip), 1) << clip;
        const auto counts = t.probes(path);
        ASSERT_EQ(counts.size(), 2u);
        const std::string mag = std::string(v.cls) + ".currentammo", reserve = std::string(v.cls) + ".ammo";
        EXPECT_GT(counts[1]["fields"][mag].get<int>(), counts[0]["fields"][mag].get<int>());
        EXPECT_LT(counts[1]["fields"][reserve].get<int>(), counts[0]["fields"][reserve].get<int>());
    }
    // No clip starts twice in one frame on one source (a first draw readied twice), and pickups taken
    // together (a weapon and its ammunition) make one switch sound. Spawned impacts and cases share
    // their names: several of them sound together.
    std::map<std::pair<std::string, std::string>, int> last_frame;
    std::vector<double> switches;
    for (const auto& e : t.of("sound")) {
        const std::string where = e["path"];
        if (where == "Shell" || where.find("/Impact") != std::string::npos) continue;
        const std::pair<std::string, std::string> key{where, e["clip"]};
        const int frame = e["frame"];
        if (last_frame.count(key)) {
            EXPECT_NE(frame, last_frame[key]) << where << " " << key.second << " at " << e["t"];
        }
        last_frame[key] = frame;
        if (where == "playerController/HUD/WeaponHud/myaudioSource") switches.push_back(e["t"]);
    }
    EXPECT_GE(switches.size(), 9u);  // at least one a rack slot
    for (size_t i = 1; i < switches.size(); ++i) EXPECT_GT(switches[i] - switches[i - 1], 0.1) << switches[i];
}

// Walked, not teleported: from the start to the second bench, along it through every pickup of slots 19
// to 32, back, a turn toward the targets, the rocket launcher from the grid, one shot.
TEST_F(RangeTest, WalkingAlongTheSecondBenchGivesItsAmmunitionAndTheRocketLauncherFiresFromTheGrid) {
    const Trace t =
        run("1.0 axis Horizontal 1\n1.5 axis Horizontal 0\n1.5 axis Vertical 1\n3.0 axis Vertical 0\n"
            "3.0 axis Horizontal 1\n3.775 axis Horizontal 0\n3.775 axis Vertical 1\n7.2 axis Vertical 0\n"
            "7.3 probe playerController weaponselector.WeaponsAmmo\n"
            "7.4 axis Vertical -1\n8.9 axis Vertical 0\n9.0 axis Mouse X -3\n9.6 axis Mouse X 0\n"
            "9.8 tap Inventory\n10.1 axis Horizontal 1\n10.2 axis Horizontal 0\n10.6 axis Horizontal 1\n"
            "10.7 axis Horizontal 0\n11.1 axis Vertical -1\n11.2 axis Vertical 0\n11.6 axis Vertical -1\n"
            "11.7 axis Vertical 0\n12.1 axis Vertical -1\n12.2 axis Vertical 0\n12.5 tap Fire1\n"
            "13.8 probe playerController weaponselector.weaponIndex\n13.9 tap Fire1\n15.0 quit\n",
            "Range");
    const auto probes = t.probes("playerController");
    ASSERT_EQ(probes.size(), 2u);
    const std::vector<int> ammo = probes[0]["fields"]["weaponselector.WeaponsAmmo"];
    ASSERT_EQ(ammo.size(), 33u);
    // Each box's rounds, once, in its weapon's slot; the bat, knife, chainsaw and cleaver have none.
    EXPECT_EQ(std::vector<int>(ammo.begin() + 19, ammo.end()),
              (std::vector<int>{10, 6, 40, 2, 0, 0, 0, 2, 24, 12, 2, 6, 0, 6}));
    EXPECT_EQ(probes[1]["fields"]["weaponselector.weaponIndex"], 26);
    const std::string rpg = kArsenal + "RPG/FireAudio";
    ASSERT_EQ(t.sounds("weapons/rocket_fire").size(), 1u);
    EXPECT_EQ(t.of("sound", "clip", "weapons/rocket_fire")[0]["path"], rpg);
    // The rocket meets the targets and explodes within half a second.
    const double shot = t.sounds("weapons/rocket_fire")[0];
    double blast = -1;
    for (const auto& e : t.of("log"))
        if (blast < 0 && e["msg"].get<std::string>().rfind("Explosion ", 0) == 0 && e["msg"] != "Explosion 0")
            blast = e["t"].get<double>();
    EXPECT_GT(blast, shot);
    EXPECT_LT(blast, shot + 0.5);
}

}  // namespace
}  // namespace nstest
