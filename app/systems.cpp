#include "app/systems.h"

#include <cstdio>
#include <filesystem>

#include "engine/anim/animationsystem.h"
#include "engine/audio/audiosystem.h"
#include "engine/core/core.h"
#include "engine/core/scene_builder.h"
#include "engine/input/inputsystem.h"
#include "engine/nav/navmeshsystem.h"
#include "engine/physics/physicsworld.h"
#include "engine/render/gl/glrenderer.h"
#include "engine/render/nullrenderer.h"
#include "engine/render/particlesystemupdater.h"
#include "engine/render/renderworld.h"
#include "engine/sdk/adconfig.h"
#include "engine/sdk/adsystem.h"
#include "engine/sdk/analytics.h"
#include "engine/sdk/remoteconfig.h"
#include "engine/ui/uisystem.h"

namespace app {

namespace {

// Where analytics events are posted: the bundled settings/analytics.json ("endpoint", empty: nowhere).
engine::AnalyticsOptions analytics_options(const engine::EngineConfig& cfg) {
    engine::AnalyticsOptions a;
    a.data_dir = cfg.data_dir;
    engine::Json doc;
    if (engine::read_json_file(engine::Assets::file("settings/analytics.json"), &doc) && doc.is_object()) {
        if (doc.contains("endpoint") && doc["endpoint"].is_string())
            a.endpoint = doc["endpoint"].get<std::string>();
        if (doc.contains("max_queued") && doc["max_queued"].is_number_unsigned())
            a.max_queued = doc["max_queued"].get<size_t>();
        if (doc.contains("batch_size") && doc["batch_size"].is_number_unsigned())
            a.batch_size = doc["batch_size"].get<size_t>();
    }
    return a;
}

}  // namespace

void apply_player_bindings(const std::filesystem::path& data_dir, engine::InputConfig* input) {
    if (data_dir.empty()) return;
    const std::filesystem::path file = data_dir / "input.json";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    if (engine::Status s = input->load_override(file); !s)
        std::fprintf(stderr, "nightshore: %s (ignored: the bundled key bindings stay)\n",
                     s.message().c_str());
}

engine::Status install_systems(engine::Engine& engine, const Options& options) {
    engine::InputConfig input;
    if (engine::Status s = engine::InputConfig::load_bundled(&input); !s) return s;
    apply_player_bindings(engine.config().data_dir, &input);
    engine.add_system(std::make_unique<engine::InputSystem>(std::move(input)));
    engine::RemoteConfigOptions rc;
    rc.source = options.settings;
    rc.data_dir = engine.config().data_dir;
    engine.add_system(std::make_unique<engine::RemoteConfig>(rc));
    engine.add_system(std::make_unique<engine::Analytics>(analytics_options(engine.config())));
    engine.add_system(std::make_unique<engine::PhysicsWorld>());
    engine.add_system(std::make_unique<engine::NavMeshSystem>());
    engine.add_system(std::make_unique<engine::AdNetworks>(options.ads));
    engine.add_system(std::make_unique<engine::AnimationSystem>());
    engine.add_system(std::make_unique<engine::AudioSystem>(engine::make_audio_backend(options.headless)));
    engine.add_system(std::make_unique<engine::ParticleSystemUpdater>());
    engine.add_system(std::make_unique<engine::UiSystem>());
    engine.add_system(std::make_unique<engine::RenderWorld>());
    if (options.headless)
        engine.add_system(std::make_unique<engine::NullRenderer>());
    else
        engine.add_system(std::make_unique<engine::GlRenderer>());
    return engine::Status::ok();
}

engine::Status check_service_inputs(const Options& options, bool settings) {
    // An empty name checks the bundled file.
    if (engine::Status s = engine::AdsConfig::check_file(options.ads); !s)
        return engine::Status::fail("--ads: " + s.message());
    if (settings && !options.settings.empty()) {
        engine::Status s = engine::RemoteConfig::check_source(options.settings);
        if (!s) return engine::Status::fail("--settings: " + s.message());
    }
    return engine::Status::ok();
}

}  // namespace app
