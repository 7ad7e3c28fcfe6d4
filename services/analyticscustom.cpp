/*
 * Each reportable moment becomes one call on the engine's analytics system, which Client() looks
 * up afresh every time. Panel handlers go through Customevent with a fixed name, while level
 * handlers build theirs with LevelName. Without a running engine, or without that system in it,
 * events are dropped silently and the game is not disturbed. The event methods do not read
 * `instance`; in this code it only decides which copy keeps its object across scenes.
 */
#include "services/analyticscustom.h"

#include "engine/sdk/analytics.h"

analytics_custom* analytics_custom::instance = nullptr;

NS_REGISTER(analytics_custom) {
    c.op("Customevent", &analytics_custom::Customevent);
    c.op("Progression_Start", &analytics_custom::Progression_Start);
    c.op("LogGarageEvent", &analytics_custom::LogGarageEvent);
    c.op("LogGamePause", &analytics_custom::LogGamePause);
    c.op("LogPauseRestart", &analytics_custom::LogPauseRestart);
    c.op("LogPauseHome", &analytics_custom::LogPauseHome);
    c.op("LogGameOverHome", &analytics_custom::LogGameOverHome);
    c.op("LogGameOverRestart", &analytics_custom::LogGameOverRestart);
    c.op("LogGameOverNext", &analytics_custom::LogGameOverNext);
    c.op("LogShopOpen", &analytics_custom::LogShopOpen);
    c.op("LogShopClose", &analytics_custom::LogShopClose);
}

namespace {

// Shared by the three level events, so a level's start and its end carry the same name: 7 gives
// "Level 7".
std::string LevelName(int levelNo) {
    return "Level " + std::to_string(levelNo);
}

}  // namespace

// Null when no engine is current or it has no analytics system, so callers test the result before
// use.
engine::Analytics* analytics_custom::Client() {
    engine::Engine* e = engine::Engine::current();
    return e ? e->system<engine::Analytics>() : nullptr;
}

void analytics_custom::awake() {
    // A later copy skips this block but still runs the initialisation below.
    if (!engine::alive(instance)) {
        instance = this;
        // Only a root object survives on its own; one below others stays with its scene.
        if (!game_object().parent()) engine::dont_destroy_on_load(&game_object());
    }
    // Starting an already started client does nothing. A client that cannot keep or send events
    // has said why in the log; the game goes on, its events are traced all the same.
    engine::Analytics* a = Client();
    if (!a) return;
    if (engine::Status s = a->initialize(); !s) return;
}

void analytics_custom::on_destroy() {
    // A second copy being destroyed must not clear the pointer to the one still running.
    if (instance == this) instance = nullptr;
}

void analytics_custom::Customevent(const std::string& i) {
    if (engine::Analytics* a = Client()) a->design_event(i);
}

void analytics_custom::Progression_Start(int levelNo) {
    if (engine::Analytics* a = Client())
        a->progression_event(engine::ProgressionStatus::Start, LevelName(levelNo));
}

void analytics_custom::Progression_Complete(int levelNo, int score) {
    if (engine::Analytics* a = Client())
        a->progression_event(engine::ProgressionStatus::Complete, LevelName(levelNo), score);
}

void analytics_custom::Progression_Failed(int levelNo, int score) {
    if (engine::Analytics* a = Client())
        a->progression_event(engine::ProgressionStatus::Fail, LevelName(levelNo), score);
}

// Reported as a progression start rather than a design event; it carries no level number and no
// score.
void analytics_custom::LogGarageEvent() {
    if (engine::Analytics* a = Client()) a->progression_event(engine::ProgressionStatus::Start, "OpenGarage");
}

void analytics_custom::LogGamePause() {
    Customevent("GamePaused");
}
void analytics_custom::LogPauseRestart() {
    Customevent("PauseRestart");
}
void analytics_custom::LogPauseHome() {
    Customevent("PauseHome");
}
void analytics_custom::LogGameOverHome() {
    Customevent("GameOverHome");
}
void analytics_custom::LogGameOverRestart() {
    Customevent("GameOverRestart");
}
void analytics_custom::LogGameOverNext() {
    Customevent("GameOverNext");
}
void analytics_custom::LogShopOpen() {
    Customevent("EnterShop");
}
void analytics_custom::LogShopClose() {
    Customevent("ExitShop");
}
