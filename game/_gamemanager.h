#pragma once
// "_GameManager": the level's quest state and the scene objects the quest switches: the carried-item
// flags, the hiding flag, the checkpoint markers and objective volumes, the boat's parts, the lights,
// the player and the monster. It plays one wolf howl a level at a random moment and runs the ending:
// the boat leaves with the ending camera watching, and 8 s later the victory panel comes up.
//
// The crosshair interaction, the player's trigger handler and the monster reach it through
// `instance`, the level manager of the current scene.

#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/core.h"
#include "engine/physics/boxcollider.h"

class _GameManager : public engine::Component {
public:
    static _GameManager* instance;

    bool Fuel = false;      // the fuel tank is carried (step 7)
    bool Steering = false;  // the steering wheel was picked up (step 3); never cleared
    bool Key = false;       // the keys are carried (step 5)
    engine::GameObject* SteeringObjBoat = nullptr;  // the wheel on the boat, shown by step 4
    engine::GameObject* KeysObjBoat = nullptr;      // the keys in the boat, shown by step 6
    engine::GameObject* HintKeyobj = nullptr;       // hint at the keys, shown by step 4
    engine::GameObject* HintFuelobj = nullptr;     // hint at the fuel tank, shown by step 6, hidden by step 8
    engine::GameObject* Player = nullptr;          // hidden by a kill and by the ending
    engine::GameObject* Enemy = nullptr;           // its agent stands still while a dialog is open
    std::vector<engine::GameObject*> CheckPoints;  // markers 0 to 10, one shown at a time on the route
    engine::GameObject* ControlRoomLight = nullptr;      // switched on by step 2
    engine::GameObject* TowerLight = nullptr;            // switched on by step 2
    std::vector<engine::GameObject*> ObjectiveCollider;  // objective volumes 0 to 4
    engine::BoxCollider* EnvFuelTank = nullptr;  // enabled by step 6: the tank can be targeted from then on
    engine::BoxCollider* EnvKey = nullptr;       // enabled by step 4
    engine::Animator* Boat = nullptr;            // enabled to start the ending
    engine::GameObject* BoatEndingCam = nullptr;
    engine::GameObject* GauntcallEnding = nullptr;  // the monster figure of the ending
    bool PlayerHide = false;                        // the player is inside a hiding place
    engine::GameObject* WolfSound = nullptr;        // its sound plays each time it becomes active

    // Step 8: the boat leaves; "WaitForEnd" follows 8 s later.
    void EndingScene();
    // The victory panel.
    void WaitForEnd();
    // Deactivates and reactivates the howl's object, so its sound starts over.
    void WaitForWolfHowl();

    // Marker k alone: markers 0 to k - 1 hidden in index order, then marker k shown.
    void MoveMarkerTo(int k);
    // Entry `index` of the checkpoint markers or objective volumes, shown or hidden when it exists.
    void SetCheckPoint(int index, bool on);
    void SetObjective(int index, bool on);

    void awake() override;
    void start() override;
    void on_destroy() override;
};

// Shows or hides an object that may be missing.
void SetShown(engine::GameObject* o, bool on);
