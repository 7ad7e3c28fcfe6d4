#pragma once
// "CrossHairRayCast": the quest's hand. On the camera the player looks through, it casts a short ray
// along the view every frame; while the ray rests on a usable quest object the hand control shows,
// and a press of it applies that object's step: take the shotgun, press the light button, take the
// steering wheel and mount it on the boat, take the keys and put them in the boat, take the fuel tank
// and put it in the boat (which ends the level). Each step but the last is kept in the stored
// progress keys; on a revive load the component rebuilds the level from them.
//
// The ray remembers the last object it accepted: looking at the sky or past its reach leaves the hand
// shown and a press then applies that object again; looking at anything that is no quest object
// hides the hand.

#include <vector>

#include "engine/core/core.h"

class CrossHairRayCast : public engine::Component {
public:
    float interactionDistance = 3;  // reach of the ray, units
    engine::GameObject* HandBtn = nullptr;
    // The quest objects in step order, for the revive restore: 0 shotgun, 1 light button, 2 steering
    // wheel, 3 steering-wheel place, 4 keys, 5 key place, 6 fuel tank.
    std::vector<engine::GameObject*> ProbsObj;
    int DetectObjIndex = 0;                   // interaction index of the object last accepted (0: none yet)
    engine::GameObject* DrawerObj = nullptr;  // the object last accepted

    // Applies the step of the object last accepted.
    void HandBtnClick();
    // Rebuilds the quest from the stored progress keys.
    void ReviveProbsObj();

    void start() override;
    void update() override;

    // The interaction index of a tag, 1 to 8, or 0 for none of the quest tags.
    static int IndexOfTag(std::string_view tag);

private:
    // Step `index` on `obj`; `record` writes the progress key and opens the step's dialog.
    void ApplyStep(int index, engine::GameObject* obj, bool record);
};
