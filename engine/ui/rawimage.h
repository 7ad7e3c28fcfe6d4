#pragma once
// An interface image that shows a whole texture (a full-screen overlay, for instance).

#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace engine {

class RawImage : public Graphic {
public:
    const Sprite* texture = nullptr;

    GraphicKind kind() const override { return GraphicKind::RawImage; }
};

}  // namespace engine
