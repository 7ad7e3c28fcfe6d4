#pragma once
// Helpers of the animation tests: an engine with the animation system, and clips and controllers
// written as JSON in the test.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animationsystem.h"
#include "engine/anim/animator.h"
#include "support/enginefixture.h"

namespace nstest {

class AnimFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine_->add_system(std::make_unique<engine::AnimationSystem>());
    }
    const engine::AnimationClip* clip(const std::string& json, const std::string& name = "") {
        auto c = engine::AnimationClip::parse(nlohmann::json::parse(json), name);
        EXPECT_TRUE(c) << c.message();
        clips_.push_back(c ? std::move(c).value() : nullptr);
        return clips_.back().get();
    }
    const engine::AnimatorController* controller(const std::string& json) {
        auto c = engine::AnimatorController::parse(nlohmann::json::parse(json), "test");
        EXPECT_TRUE(c) << c.message();
        controllers_.push_back(c ? std::move(c).value() : nullptr);
        return controllers_.back().get();
    }
    // A clip of `length` seconds moving its object along x from 0 to `to`.
    const engine::AnimationClip* slide(const std::string& name, float length, float to,
                                       const std::string& wrap = "once") {
        return clip(R"({"name": ")" + name + R"(", "length": )" + std::to_string(length) + R"(, "wrap": ")" +
                    wrap + R"(", "tracks": [{"path": "", "position": [[0, 0, 0, 0], [)" +
                    std::to_string(length) + ", " + std::to_string(to) + ", 0, 0]]}]}");
    }
    float x(engine::GameObject* o) const { return o->transform().local_position().x; }

    std::vector<std::unique_ptr<engine::AnimationClip>> clips_;
    std::vector<std::unique_ptr<engine::AnimatorController>> controllers_;
};

// The same with the assets folder moved to a temporary one that the test fills.
class AnimAssetsFixture : public AnimFixture {
protected:
    void SetUp() override {
        AnimFixture::SetUp();
        old_root_ = engine::Assets::root();
        engine::Assets::set_root(dir_.path());
        engine::Assets::clear();
    }
    void TearDown() override {
        engine::Assets::clear();
        engine::Assets::set_root(old_root_);
        AnimFixture::TearDown();
    }
    TempDir dir_;
    std::filesystem::path old_root_;
};

}  // namespace nstest
