#pragma once
// An interface image: a sprite (or a plain rectangle without one) in the graphic's colour.

#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace engine {

class Image : public Graphic {
public:
    const Sprite* sprite = nullptr;

    GraphicKind kind() const override { return GraphicKind::Image; }
};

}  // namespace engine
