/*
 * Folds the opacity and interactivity of nested groups into one State, starting from full opacity
 * and everything allowed, which is what an object without groups gets.
 */
#include "engine/ui/canvasgroup.h"

#include <algorithm>

#include "engine/core/registry.h"

namespace engine {

void CanvasGroup::State::apply(const CanvasGroup& g) {
    alpha *= std::clamp(g.alpha, 0.0f, 1.0f);
    interactable = interactable && g.interactable;
    blocks_raycasts = blocks_raycasts && g.blocks_raycasts;
}

CanvasGroup::State CanvasGroup::above(const GameObject& object) {
    State s;
    // The walk starts at the object itself; a disabled group is passed over, but those above it
    // still count.
    for (const GameObject* o = &object; o; o = o->parent())
        if (const CanvasGroup* g = o->get_component<CanvasGroup>(); g && g->enabled()) s.apply(*g);
    return s;
}

NS_REGISTER_AS(engine::CanvasGroup, "CanvasGroup") {
    c.field("alpha", &CanvasGroup::alpha);
    c.field("interactable", &CanvasGroup::interactable);
    c.field("blocks_raycasts", &CanvasGroup::blocks_raycasts);
}

}  // namespace engine
