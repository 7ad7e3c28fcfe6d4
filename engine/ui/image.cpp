/*
 * Makes Image known to scene data with a sprite field beside Graphic's.
 */
#include "engine/ui/image.h"

#include "engine/core/registry.h"

namespace engine {

NS_REGISTER_AS(engine::Image, "Image") {
    c.base("Graphic");
    c.field("sprite", &Image::sprite);
}

}  // namespace engine
