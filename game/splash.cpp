/*
 * Schedules one call by its registered operation name; that call replaces the splash scene.
 */
#include "game/splash.h"

#include "game/storedkeys.h"

NS_REGISTER(Splash) {
    c.op("WaitForMainMenu", &Splash::WaitForMainMenu);
}

namespace {
constexpr float kSplashSeconds = 12.0f;
}

void Splash::start() {
    invoke("WaitForMainMenu", kSplashSeconds);
}

void Splash::WaitForMainMenu() {
    engine::SceneManager::load_scene(scenes::MainMenu);
}
