#pragma once
// "analytics_custom": the game's one door to the analytics client. It turns the game's reportable
// moments into design events (an interface action by name) and progression events (a level
// started, completed or failed).
//
// The first copy to wake becomes `instance`, keeps its (root) object across scene loads and starts the
// client, all before any component's first frame, so the client runs before the first event is
// fired. The splash scene holds that copy; a copy in a later scene (there for runs that start
// there) leaves the running one in place. Every event goes through the client at once: the client
// writes it to the trace and to its queue on disk, so a killed game loses none.

#include <string>

#include "engine/core/core.h"

namespace engine {
class Analytics;
}

class analytics_custom : public engine::Component {
public:
    static analytics_custom* instance;

    // A design event named `i`.
    void Customevent(const std::string& i);
    // Progression events named "Level " + the level number; start carries no score.
    void Progression_Start(int levelNo);
    void Progression_Complete(int levelNo, int score);
    void Progression_Failed(int levelNo, int score);
    // A progression start named "OpenGarage".
    void LogGarageEvent();
    // Design events of the pause, game-over and shop panels.
    void LogGamePause();
    void LogPauseRestart();
    void LogPauseHome();
    void LogGameOverHome();
    void LogGameOverRestart();
    void LogGameOverNext();
    void LogShopOpen();
    void LogShopClose();

    void awake() override;
    void on_destroy() override;

private:
    static engine::Analytics* Client();
};
