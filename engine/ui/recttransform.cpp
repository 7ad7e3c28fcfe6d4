/*
 * Computes an element's rectangle from its anchors, pivot, position and size, and exposes those
 * five fields to scene data.
 */
#include "engine/ui/recttransform.h"

#include <algorithm>

#include "engine/core/registry.h"

namespace engine {

UiRect RectTransform::layout(const UiRect& parent) const {
    math::Vec2 origin = parent.min();
    math::Vec2 span(parent.width, parent.height);
    math::Vec2 lo = origin + span * anchor_min;
    math::Vec2 hi = origin + span * anchor_max;
    math::Vec2 size = (hi - lo) + size_delta;
    // Stretched anchors can leave a negative size: an anchor box 80 wide with a size_delta of -100
    // gives -20, which becomes 0 to keep UiRect's rule.
    size = math::Vec2(std::max(size.x, 0.0f), std::max(size.y, 0.0f));
    math::Vec2 pivot_at = lo + (hi - lo) * pivot + anchored_position;
    math::Vec2 corner = pivot_at - size * pivot;
    return UiRect{corner.x, corner.y, size.x, size.y};
}

NS_REGISTER_AS(engine::RectTransform, "RectTransform") {
    c.field("anchor_min", &RectTransform::anchor_min);
    c.field("anchor_max", &RectTransform::anchor_max);
    c.field("pivot", &RectTransform::pivot);
    c.field("anchored_position", &RectTransform::anchored_position);
    c.field("size_delta", &RectTransform::size_delta);
}

}  // namespace engine
