#pragma once
// "Splash": sits in the application's first scene and hands over to the main menu 12 seconds after
// the scene starts; meanwhile the renderer makes its programs ready.

#include "engine/core/core.h"

class Splash : public engine::Component {
public:
    // Loads the main menu.
    void WaitForMainMenu();

    void start() override;
};
