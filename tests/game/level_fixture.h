#pragma once
// A headless engine with every system the game runs with, that opens the application's first scene (for
// the services: remote settings and the two ad networks) and goes on into the level "GamePlay", as the
// menu does. The trace is kept as parsed events; stored keys live in memory.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/ui/uisystem.h"
#include "game/_gamemanager.h"
#include "game/ai_controller.h"
#include "game/crosshairraycast.h"
#include "game/ui_manager.h"
#include "support/enginefixture.h"

namespace leveltest {

using Json = nlohmann::json;

class LevelFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new engine on `seed`, the splash scene, then the level; returns with the level's first frame run.
    void open_level(uint64_t seed = 1);
    void step(int frames = 1);
    // Runs `seconds` of unscaled time.
    void run(double seconds);
    // Runs frames while a full-screen advertisement holds the level (at most 30 s).
    void wait_out_ad();
    // Seconds of the level's own clock (scaled game time since it loaded).
    double level_time() const;

    engine::GameObject* obj(const std::string& name) const;
    bool active(const std::string& name) const;  // its own flag
    bool shown(const std::string& name) const;   // active in the hierarchy
    // Presses a control as a script's click does; false when it was not clickable or not found.
    bool click(const std::string& name);
    // The player: to a point or `dist` units short of an object, facing a point or an object.
    void teleport(engine::math::Vec3 point);
    void teleport_to(const std::string& object, float dist);
    void look_at(const std::string& object);
    void look_at(engine::math::Vec3 point);
    // Puts the monster on the navigation mesh at the point nearest to `point`.
    void place_monster(engine::math::Vec3 point);

    Ui_manager& ui() const;
    _GameManager& gm() const;
    AI_Controller& monster() const;
    CrossHairRayCast& crosshair() const;

    // Trace events of one kind, optionally only those whose `key` equals `value`.
    std::vector<Json> events(const std::string& ev) const;
    std::vector<Json> events(const std::string& ev, const std::string& key, const Json& value) const;
    // Activations ("active" with "on" true) of the object at `path`, as unscaled times.
    std::vector<double> shown_at(const std::string& path) const;
    // Starts of interstitial advertisements on the direct network.
    int interstitials() const;
    // The dialog lines typed, in order: when each began (unscaled time) and as far as its typing went.
    struct Typed {
        double t;
        std::string text;
    };
    std::vector<Typed> dialog_lines() const;
    void clear_trace() { trace_.clear(); }

    nstest::TempDir data_;
    std::unique_ptr<engine::Engine> engine_;
    engine::UiSystem* uisys_ = nullptr;
    std::vector<Json> trace_;
    std::vector<std::string> log_;
    double level_loaded_at_ = 0;  // unscaled time at which the level loaded
};

}  // namespace leveltest
