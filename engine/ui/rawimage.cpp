/*
 * Makes RawImage known to scene data with a texture field beside Graphic's.
 */
#include "engine/ui/rawimage.h"

#include "engine/core/registry.h"

namespace engine {

NS_REGISTER_AS(engine::RawImage, "RawImage") {
    c.base("Graphic");
    c.field("texture", &RawImage::texture);
}

}  // namespace engine
