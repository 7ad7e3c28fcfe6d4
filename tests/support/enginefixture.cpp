/*
 * Builds a headless engine with an empty scene before each test and destroys it afterwards,
 * collecting log lines in between. Separate helpers read whole files and manage temporary folders
 * that tests fill.
 */
#include "support/enginefixture.h"

#include <fstream>
#include <iterator>
#include <random>

namespace nstest {

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void EngineFixture::SetUp() {
    engine::Log::set_stderr_enabled(false);
    // Set before the engine is built, so its start-up lines are collected too.
    engine::Log::set_listener([this](std::string_view, std::string_view line) { log_.emplace_back(line); });
    engine::EngineConfig cfg;
    cfg.headless = true;
    engine_ = std::make_unique<engine::Engine>(cfg);
    scene_ = &engine_->load_empty_scene("Test");
}

void EngineFixture::TearDown() {
    // The engine goes first, while the listener can still collect its last lines; scene_ must not
    // be used after this.
    engine_.reset();
    engine::Log::set_listener(nullptr);
}

void EngineFixture::step(int frames) {
    for (int i = 0; i < frames; ++i) engine_->step();
}

engine::GameObject* EngineFixture::make(const std::string& name, engine::GameObject* parent) {
    return engine::create_object(name, parent ? &parent->transform() : nullptr);
}

TempDir::TempDir() {
    std::random_device rd;
    path_ =
        std::filesystem::temp_directory_path() / ("ns-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& relative, const std::string& content) const {
    auto p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p;
}

}  // namespace nstest
