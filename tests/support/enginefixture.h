#pragma once
// A headless engine with an empty scene, for tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"

namespace nstest {

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Steps `frames` frames of 1/60 s.
    void step(int frames = 1);
    engine::GameObject* make(const std::string& name, engine::GameObject* parent = nullptr);

    std::unique_ptr<engine::Engine> engine_;
    engine::Scene* scene_ = nullptr;
    std::vector<std::string> log_;  // every log line of the test
};

// A file's whole content; empty when it cannot be read.
std::string read_file(const std::filesystem::path& file);

// A fresh temporary folder, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    // Writes a file below the folder (creating its parents) and returns its path.
    std::filesystem::path write(const std::string& relative, const std::string& content) const;

private:
    std::filesystem::path path_;
};

}  // namespace nstest
