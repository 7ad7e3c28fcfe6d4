// The script commands that move the player (teleport, lookat), in process and in a scripted
// headless run of the test ground.

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/automation/script.h"
#include "engine/physics/physics.h"
#include "playerground.h"
#include "support/enginefixture.h"
#include "support/run.h"

namespace {

using engine::math::Vec3;
using nstest::PlayerGround;

const Vec3 kOpen(25, 0, -25);

class Commands : public PlayerGround {
protected:
    bool run(const std::string& line, std::string* error) {
        engine::Script script;
        engine::Status s = engine::Script::parse("0 " + line + "\n", "test.script", &script);
        EXPECT_TRUE(s) << s.message();
        const engine::ScriptCommands::Handler* h = engine::ScriptCommands::find(script.commands()[0].name);
        EXPECT_NE(h, nullptr) << line;
        if (!h) return false;
        engine::Status done = (*h)(script.commands()[0]);
        *error = done.message();
        return done.is_ok();
    }
    float view_pitch() const {
        return -engine::math::delta_angle(0, pitch_->transform().local_euler_angles().x);
    }
    float body_yaw() const { return engine::math::delta_angle(0, body_->transform().euler_angles().y); }
};

TEST_F(Commands, TeleportPutsTheBodyWhereThePhysicsWorldSeesItAtOnceAndKeepsItOnTheGround) {
    // Falling fast when it is put on the ground: the fall is forgotten, nothing hurts.
    pc_->regen = 0;
    place(kOpen + Vec3(0, 60, 0));
    step(100);  // 28 units down, falling at 33 units a second
    ASSERT_FALSE(mover_->is_grounded());
    std::string err;
    ASSERT_TRUE(run("teleport 20 0 -30", &err)) << err;
    engine::RaycastHit hit;
    ASSERT_TRUE(
        engine::Physics::raycast({20, 5, -30}, {0, -1, 0}, 10, &hit, engine::LayerMask::everything()));
    EXPECT_EQ(&hit.collider->game_object(), body_);
    EXPECT_TRUE(mover_->is_grounded());
    step(60);
    EXPECT_NEAR(glm::distance(pos(), Vec3(20, 0, -30)), 0, 0.03f);
    EXPECT_TRUE(mover_->is_grounded());
    EXPECT_FLOAT_EQ(pc_->hitpoints, 1000);
    EXPECT_FLOAT_EQ(pc_->airTime, 0);

    // A point in the air: exactly there, then it falls from rest.
    ASSERT_TRUE(run("teleport 20 3 -30", &err)) << err;
    EXPECT_EQ(pos(), Vec3(20, 3, -30));
    EXPECT_FALSE(mover_->is_grounded());
    step();
    EXPECT_NEAR(pos().y, 3 - 20.0f / 3600, 1e-4f);

    // A point just above the ground is set down on it.
    ASSERT_TRUE(run("teleport 20 0.2 -30", &err)) << err;
    EXPECT_TRUE(mover_->is_grounded());
    EXPECT_LT(pos().y, 0.03f);
}

TEST_F(Commands, TeleportToAnObjectStopsDistShortOfItTowardsThePlayer) {
    std::string err;
    place({10, 0, -20});
    ASSERT_TRUE(run("teleport Crate 2", &err)) << err;  // the crate is at (4, 0.5, -3)
    const Vec3 crate(4, 0.5f, -3);
    EXPECT_NEAR(flat_distance(pos(), crate), 2, 1e-4f);
    const Vec3 towards = glm::normalize(Vec3(10 - 4, 0, -20 + 3));
    EXPECT_NEAR(glm::distance(pos(), crate + towards * 2.0f), 0, 1e-4f);  // at the crate's height

    // Straight above it: in front of it as the player faces.
    place({4, 3, -3});
    yaw_->face_yaw(90);
    ASSERT_TRUE(run("teleport Crate 1.5", &err)) << err;
    EXPECT_NEAR(glm::distance(pos(), Vec3(2.5f, 0.5f, -3)), 0, 1e-3f);

    EXPECT_FALSE(run("teleport NoSuchThing 2", &err));
    EXPECT_NE(err.find("NoSuchThing"), std::string::npos);
}

TEST_F(Commands, LookAtTurnsBodyAndViewAndTheyKeepTheNewAngles) {
    std::string err;
    place(kOpen);
    step(2);
    const Vec3 eye = pitch_->transform().position();
    struct Case {
        const char* target;
        Vec3 at;
    };
    engine::GameObject* marker = engine::create_object("Marker");
    const Case cases[] = {{"Marker", eye + Vec3(-5, 5, -5)},
                          {"Marker", eye + Vec3(3, -1, 0.5f)},
                          {"Marker", eye + Vec3(0, 2, 8)}};
    for (const Case& c : cases) {
        marker->transform().set_position(c.at);
        ASSERT_TRUE(run(std::string("lookat ") + c.target, &err)) << err;
        const Vec3 to = c.at - eye;
        const float yaw = std::atan2(to.x, to.z) * engine::math::kRad2Deg;
        const float pitch = std::atan2(to.y, std::hypot(to.x, to.z)) * engine::math::kRad2Deg;
        for (int frames : {0, 90}) {
            step(frames);
            EXPECT_NEAR(engine::math::delta_angle(body_yaw(), yaw), 0, 0.01f)
                << c.at.x << " after " << frames;
            // The idle sway drifts the view by a fraction of a degree.
            EXPECT_NEAR(view_pitch(), pitch, 1.0f) << c.at.x << " after " << frames;
        }
        // Walking goes where the view looks.
        EXPECT_NEAR(std::atan2(pc_->forward.x, pc_->forward.z) * engine::math::kRad2Deg, yaw, 0.01f);
    }
    EXPECT_FALSE(run("lookat Nobody", &err));
}

std::vector<nlohmann::json> trace_of(const std::string& text) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(PlayerRun, AScriptedRunOfTheTestGroundTurnsJumpsFallsAndTeleports) {
    nstest::TempDir dir;
    const auto script = dir.write("player.script",
                                  "0 lookat Crate\n"
                                  "1 probe playerController\n"
                                  "1 probe recoilCamera camerarotate.rotationY\n"
                                  "1.5 teleport 25 0 -25\n"
                                  "2 probe playerController playercontroller.airTime\n"
                                  "2.1 tap Jump\n"
                                  "3 teleport 25 62.5 -25\n"
                                  "6 teleport Crate 2\n"
                                  "6.5 probe playerController\n"
                                  "7 quit\n");
    auto r = nstest::run_nightshore({"--headless", "--scene", "PlayerCheck", "--script", script.string(),
                                     "--trace", "-", "--data-dir", (dir.path() / "data").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<nlohmann::json> probes, sounds, texts;
    for (auto& e : trace_of(r.out)) {
        if (e["ev"] == "probe") probes.push_back(e);
        if (e["ev"] == "sound" && e["path"].get<std::string>().rfind("playerController", 0) == 0)
            sounds.push_back(e);
        if (e["ev"] == "text") texts.push_back(e);
        if (e["ev"] == "log") ADD_FAILURE() << e["msg"];
    }
    ASSERT_EQ(probes.size(), 4u);
    // Looked at the crate (4, 0.5, -3) from the eye at (0, 1.77, -6) before the first frame.
    EXPECT_NEAR(probes[0]["rot"][1].get<double>(), std::atan2(4, 3) * 180 / M_PI, 0.01);
    EXPECT_NEAR(probes[1]["fields"]["camerarotate.rotationY"].get<double>(),
                std::atan2(0.5 - 1.77, 5) * 180 / M_PI, 0.5);
    // Put on the ground: it stays there, with no fall and no landing.
    EXPECT_NEAR(probes[2]["pos"][0].get<double>(), 25, 1e-4);
    EXPECT_NEAR(probes[2]["pos"][1].get<double>(), 0, 0.03);
    EXPECT_NEAR(probes[2]["pos"][2].get<double>(), -25, 1e-4);
    EXPECT_EQ(probes[2]["fields"]["playercontroller.airTime"], 0);
    // The jump plays its clip once, on the loop source at the press (not again at the take-off); the
    // landings play theirs.
    auto sounded = [&](const char* clip, const char* source, double from, double to) {
        for (auto& s : sounds)
            if (s["clip"] == clip && s["path"].get<std::string>().find(source) != std::string::npos &&
                s["t"].get<double>() >= from && s["t"].get<double>() <= to)
                return true;
        return false;
    };
    EXPECT_FALSE(sounded("player/land", "myAudioSource2", 1.5, 2.05));
    EXPECT_TRUE(sounded("player/jump", "/myAudioSource", 2.1, 2.15));
    EXPECT_FALSE(sounded("player/jump", "/myAudioSource2", 2.0, 2.3));
    EXPECT_TRUE(sounded("player/land", "/myAudioSource2", 2.5, 2.8));  // half a second up and down
    // 2.5 s of falling at falldamage 50: 250 of 1000 gone; the text shows 75 as it lands.
    bool shown = false;
    for (auto& t : texts)
        if (t["path"] == "playerController/HUD/healthtext" && t["text"] == "75")
            shown = std::fabs(t["t"].get<double>() - 5.5) < 0.02;
    EXPECT_TRUE(shown);
    EXPECT_TRUE(sounded("player/land", "/myAudioSource2", 5.45, 5.55));
    // Two units short of the crate, on the line from it towards the player.
    const double dx = probes[3]["pos"][0].get<double>() - 4, dz = probes[3]["pos"][2].get<double>() + 3;
    EXPECT_NEAR(std::hypot(dx, dz), 2, 0.01);
}

}  // namespace
