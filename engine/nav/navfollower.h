#pragma once
// Follows a target with the navigation agent on the same object: every frame it sets the agent's
// destination to the target's position and, while the agent is farther from it than its stopping
// distance, moves the object's NavCharacter by the agent's desired velocity; otherwise the
// character stands.

#include "engine/core/component.h"

namespace engine {

class NavCharacter;
class NavMeshAgent;

class NavFollower : public Component {
public:
    Transform* target = nullptr;
    NavMeshAgent* agent = nullptr;      // the object's own when not set
    NavCharacter* character = nullptr;  // the object's own when not set

    void set_target(Transform* t) { target = t; }

    void awake() override;
    void update() override;
};

}  // namespace engine
