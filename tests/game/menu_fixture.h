#pragma once
// A headless engine with the sound, interface and analytics systems, that loads the bundled menu
// scenes, records the trace as parsed events and keeps the stored keys in memory.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/sdk/analytics.h"
#include "engine/ui/uisystem.h"
#include "support/enginefixture.h"

namespace menutest {

using Json = nlohmann::json;

// Stands in for the ad door while it is not part of the build: records the operations asked of it.
struct AdDoorCalls {
    static std::vector<std::string>& list();
    // Puts a recording "RemoteValues" in the current scene; false when the build has the real one.
    static bool attach_recorder();
};

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new engine (seed, fixed frame time) with its systems, before any scene.
    void start_engine(uint64_t seed = 1, double frame_time = 1.0 / 60.0);
    // start_engine, then the bundled scene `name` (its awake hooks have run; start comes with the next
    // frame).
    void load(const std::string& scene, uint64_t seed = 1, double frame_time = 1.0 / 60.0);
    void step(int frames = 1);
    void run_for(double seconds);

    // An object of the loaded scenes by name (active first, as scripts find them).
    engine::GameObject* obj(const std::string& name) const;
    bool active(const std::string& name) const;
    // Presses a control as a script's click does; fails the test when nothing was clicked.
    void click(const std::string& name);

    // Trace events of one kind, optionally only those whose `key` equals `value`.
    std::vector<Json> events(const std::string& ev) const;
    std::vector<Json> events(const std::string& ev, const std::string& key, const Json& value) const;

    nstest::TempDir data_;
    std::unique_ptr<engine::Engine> engine_;
    engine::UiSystem* ui_ = nullptr;
    engine::Analytics* analytics_ = nullptr;
    std::vector<Json> trace_;
    std::vector<std::string> log_;
};

}  // namespace menutest
