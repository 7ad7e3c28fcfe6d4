#include "game/splash.h"

#include "engine/render/renderer.h"
#include "game/storedkeys.h"

NS_REGISTER(Splash) {
    c.op("WaitForMainMenu", &Splash::WaitForMainMenu);
}

namespace {
constexpr float kSplashSeconds = 12.0f;
}

void Splash::start() {
    invoke("WaitForMainMenu", kSplashSeconds);
    // The renderer makes its programs ready while the splash shows, so the level's first views
    // do not wait for them.
    if (engine::Renderer* r = engine::Renderer::active()) r->prepare_programs(scenes::GamePlay);
}

void Splash::WaitForMainMenu() {
    engine::SceneManager::load_scene(scenes::MainMenu);
}
