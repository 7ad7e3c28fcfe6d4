#pragma once
// The systems the game runs the level with, in frame order, all but the renderer, which each level
// benchmark adds itself (none that draws, or the desktop one).

#include <filesystem>
#include <memory>

#include "engine/anim/animationsystem.h"
#include "engine/audio/audiosystem.h"
#include "engine/core/core.h"
#include "engine/input/inputsystem.h"
#include "engine/nav/navmeshsystem.h"
#include "engine/physics/physicsworld.h"
#include "engine/render/particlesystemupdater.h"
#include "engine/render/renderworld.h"
#include "engine/sdk/analytics.h"
#include "engine/ui/uisystem.h"

namespace nsbench {

// False when the bundled input settings do not load.
inline bool add_level_systems(engine::Engine& eng, const std::filesystem::path& data_dir) {
    engine::InputConfig input;
    if (!engine::InputConfig::load_bundled(&input)) return false;
    eng.add_system(std::make_unique<engine::InputSystem>(std::move(input)));
    engine::AnalyticsOptions an;
    an.data_dir = data_dir;
    eng.add_system(std::make_unique<engine::Analytics>(an));
    eng.add_system(std::make_unique<engine::PhysicsWorld>());
    eng.add_system(std::make_unique<engine::NavMeshSystem>());
    eng.add_system(std::make_unique<engine::AnimationSystem>());
    eng.add_system(std::make_unique<engine::AudioSystem>());
    eng.add_system(std::make_unique<engine::ParticleSystemUpdater>());
    eng.add_system(std::make_unique<engine::UiSystem>());
    eng.add_system(std::make_unique<engine::RenderWorld>());
    return true;
}

}  // namespace nsbench
