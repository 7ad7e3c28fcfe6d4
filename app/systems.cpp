/*
 * Reads the settings the engine systems need and adds the systems to the engine in the order they
 * run. Key bindings are layered, the bundled ones first and the player's over them, before the
 * input system takes them. A fault in the bundled bindings or analytics settings ends the
 * installation with a status, while a fault in the player's bindings is only logged. The check of
 * the ads and settings options stands apart and needs no engine.
 */
#include "app/systems.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/anim/animationsystem.h"
#include "engine/audio/audiosystem.h"
#include "engine/core/core.h"
#include "engine/core/jsonlines.h"
#include "engine/core/scene_builder.h"
#include "engine/input/inputsystem.h"
#include "engine/nav/navmeshsystem.h"
#include "engine/physics/particlecollisions.h"
#include "engine/physics/physicsworld.h"
#include "engine/platform/assetfiles.h"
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

// Where analytics events are posted and how many are kept: the bundled settings/analytics.json
// ("endpoint", empty: nowhere; "max_queued"; "batch_size"). A fault names the file and line.
engine::Status read_analytics_options(const engine::EngineConfig& cfg, engine::AnalyticsOptions* a) {
    // `a` is filled key by key, so after a failure it can hold a mix of old and new values;
    // `install_systems` then drops it.
    a->data_dir = cfg.data_dir;
    const std::string name = "settings/analytics.json";
    const std::string label = engine::AssetFiles::label(name);
    std::string text;
    if (engine::Status s = engine::AssetFiles::read(name, &text); !s) return s;
    engine::Json doc;
    if (engine::Status s = engine::parse_json_text(text, label, &doc); !s) return s;
    if (!doc.is_object()) return engine::Status::fail(label + ":1: expected an object");
    // Finds the line a key stands on, so that `fail` can point at it.
    const engine::JsonLines lines(text);
    auto fail = [&](const std::string& key, const std::string& what) {
        return engine::Status::fail(lines.at(label, {key}) + key + ": " + what);
    };
    // Testing for less than 1 on the signed value first keeps a negative number from turning into
    // a huge unsigned one: -5 and 0 fail there, and a batch_size of 10001 fails against the
    // maximum.
    auto count = [&](const std::string& key, uint64_t max, size_t* out) {
        const auto& v = doc[key];
        if (!v.is_number_integer() || v.get<int64_t>() < 1 || static_cast<uint64_t>(v.get<int64_t>()) > max)
            return fail(key,
                        "expected a whole number from 1 to " + std::to_string(max) + ", got " + v.dump());
        *out = static_cast<size_t>(v.get<int64_t>());
        return engine::Status::ok();
    };
    // Keys the file leaves out keep the defaults of `AnalyticsOptions`; an unknown key is an
    // error, so a misspelt one does not go unnoticed.
    for (const auto& [key, v] : doc.items()) {
        // For the endpoint, the comma expression stores the text and then yields ok, which gives
        // both branches the same type.
        engine::Status s;
        if (key == "endpoint")
            s = v.is_string() ? (a->endpoint = v.get<std::string>(), engine::Status::ok())
                              : fail(key, "expected a text, got " + v.dump());
        else if (key == "max_queued")
            s = count(key, 10000000, &a->max_queued);
        else if (key == "batch_size")
            s = count(key, 10000, &a->batch_size);
        else
            s = fail(key, "unknown key (endpoint, max_queued, batch_size)");
        if (!s) return s;
    }
    return engine::Status::ok();
}

}  // namespace

void apply_player_bindings(const std::filesystem::path& data_dir, engine::InputConfig* input) {
    if (data_dir.empty()) return;
    const std::filesystem::path file = data_dir / "input.json";
    // With an error code `exists` does not throw; a path that cannot be examined counts as having
    // no bindings.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    if (engine::Status s = input->load_override(file); !s)
        engine::Log::report(engine::LogLevel::warning,
                            s.message() + " (ignored: the bundled key bindings stay)");
}

// The order of the `add_system` calls is the frame order, so moving one changes what the others
// see within a frame. On a failure the systems added so far stay in the engine, and the caller
// should not run it.
engine::Status install_systems(engine::Engine& engine, const Options& options) {
    engine::InputConfig input;
    if (engine::Status s = engine::InputConfig::load_bundled(&input); !s) return s;
    // Has to come before the next line, which moves `input` into the input system.
    apply_player_bindings(engine.config().data_dir, &input);
    engine.add_system(std::make_unique<engine::InputSystem>(std::move(input)));
    engine::RemoteConfigOptions rc;
    rc.source = options.settings;
    rc.data_dir = engine.config().data_dir;
    engine.add_system(std::make_unique<engine::RemoteConfig>(rc));
    engine::AnalyticsOptions analytics;
    if (engine::Status s = read_analytics_options(engine.config(), &analytics); !s) return s;
    engine.add_system(std::make_unique<engine::Analytics>(analytics));
    engine.add_system(std::make_unique<engine::PhysicsWorld>());
    engine.add_system(std::make_unique<engine::NavMeshSystem>());
    engine.add_system(std::make_unique<engine::AdNetworks>(options.ads));
    engine.add_system(std::make_unique<engine::AnimationSystem>());
    engine.add_system(std::make_unique<engine::AudioSystem>(engine::make_audio_backend(options.headless)));
    // `add_system` returns the system it added, which lets the collision query be set on the spot.
    engine.add_system(std::make_unique<engine::ParticleSystemUpdater>())
        ->set_collision_query(engine::physics_particle_collisions());
    engine.add_system(std::make_unique<engine::UiSystem>());
    engine.add_system(std::make_unique<engine::RenderWorld>());
    // Both kinds of run get a renderer, in the same last place; without a window it is the null
    // one.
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
    // Unlike the ads name, an empty settings source is not checked at all. The option's name is
    // put before the message so the user can tell which argument to correct.
    if (settings && !options.settings.empty()) {
        engine::Status s = engine::RemoteConfig::check_source(options.settings);
        if (!s) return engine::Status::fail("--settings: " + s.message());
    }
    return engine::Status::ok();
}

}  // namespace app
