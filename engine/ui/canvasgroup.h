#pragma once
// A group of interface objects with one opacity and one interactivity: it affects its own object
// and everything below it. Opacities of nested groups multiply; a control is interactable only if
// every group above it is, and touches reach it only if every group above lets them through.

#include "engine/core/component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;           // opacity, 0..1
    bool interactable = true;     // controls below take clicks and touches
    bool blocks_raycasts = true;  // graphics below can be touched at all

    // The enabled groups on `object` and its ancestors, together (one group an object).
    struct State {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocks_raycasts = true;
        void apply(const CanvasGroup& g);
    };
    static State above(const GameObject& object);
};

}  // namespace engine
