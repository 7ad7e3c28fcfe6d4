/*
 * Fetches the interface's items for the given size into items_, then has ui_ draw them at the
 * given corner.
 */
#include "engine/render/gl/interfacepass.h"

#include "engine/ui/uisystem.h"

namespace engine {

bool InterfacePass::draw(int width, int height, int x, int y) {
    UiSystem* ui_system = UiSystem::find();
    if (!ui_system) return false;
    ui_system->draw_list(math::Vec2(static_cast<float>(width), static_cast<float>(height)), items_);
    ui_.draw(items_, width, height, x, y);
    return true;
}

}  // namespace engine
