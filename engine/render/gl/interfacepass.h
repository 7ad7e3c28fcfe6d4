#pragma once
// The frame's last step: the interface (UiSystem's draw list) over the game's screen at its full
// size, whatever scale the world was drawn at.

#include <vector>

#include "engine/core/status.h"
#include "engine/ui/gl/gluirenderer.h"

namespace engine {

class GlTextureCache;

class InterfacePass {
public:
    explicit InterfacePass(GlTextureCache& textures) : ui_(textures) {}
    Status init(bool es) { return ui_.init(es); }
    void release() { ui_.release(); }
    // Draws the interface over the screen of `width` x `height` pixels whose lower left corner is
    // at (`x`, `y`); false when there is no interface system (nothing drawn).
    bool draw(int width, int height, int x, int y);
    int items() const { return static_cast<int>(items_.size()); }
    int draw_calls() const { return ui_.draw_calls(); }

private:
    GlUiRenderer ui_;
    std::vector<UiDrawItem> items_;
};

}  // namespace engine
