/*
 * Works out whether a control can be touched now, from its own state and the groups above it, and
 * makes the interface system forget its pointers when it is disabled.
 */
#include "engine/ui/uicontrol.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/ui/canvasgroup.h"
#include "engine/ui/uisystem.h"

namespace engine {

bool UiControl::interactable_in_hierarchy() const {
    return enabled() && interactable && CanvasGroup::above(game_object()).interactable;
}

bool UiControl::clickable() const {
    return unclickable_reason()[0] == '\0';
}

const char* UiControl::unclickable_reason() const {
    // The first reason found is given, and destroyed() comes first so that a destroyed control's
    // object is not touched.
    if (destroyed() || !game_object().active_in_hierarchy()) return "it is hidden";
    if (!enabled()) return "it is disabled";
    if (!interactable) return "it is not interactable";
    CanvasGroup::State g = CanvasGroup::above(game_object());
    if (!g.interactable) return "a group above it is not interactable";
    if (!g.blocks_raycasts) return "a group above it lets touches through";
    return "";
}

void UiControl::on_disable() {
    // Drops the pointers without an up or cancel event, so subclasses reset their own press state.
    if (UiSystem* ui = UiSystem::find()) ui->release_control(this);
}

NS_REGISTER_AS(engine::UiControl, "UiControl") {
    c.field("interactable", &UiControl::interactable);
}

}  // namespace engine
