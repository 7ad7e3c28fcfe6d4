#pragma once
// Layout of an interface object: anchors, pivot, anchored position and size, in canvas units
// against the rectangle of the nearest ancestor that has one (the canvas at the top). The
// object's ordinary Transform plays no part in the layout. An interface object without a
// RectTransform takes its parent's rectangle.
//
// Canvas units: origin at the canvas's lower left corner, x to the right, y up.

#include "engine/core/component.h"
#include "engine/math/mathf.h"

namespace engine {

struct UiRect {
    float x = 0, y = 0;           // lower left corner
    float width = 0, height = 0;  // never negative

    math::Vec2 min() const { return {x, y}; }
    math::Vec2 max() const { return {x + width, y + height}; }
    math::Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool contains(math::Vec2 p) const {
        return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
    }
    bool operator==(const UiRect&) const = default;
};

class RectTransform : public Component {
public:
    // Corners of the anchor box, as fractions of the parent's rectangle ((0, 0) lower left).
    math::Vec2 anchor_min{0.5f, 0.5f};
    math::Vec2 anchor_max{0.5f, 0.5f};
    // The point of this rectangle that sits at the anchored position, as fractions of its size.
    math::Vec2 pivot{0.5f, 0.5f};
    // Canvas units from the anchor box's pivot point to this rectangle's pivot.
    math::Vec2 anchored_position{0.0f, 0.0f};
    // Canvas units added to the anchor box's size (the size itself when both anchors coincide).
    math::Vec2 size_delta{100.0f, 100.0f};

    // This rectangle inside `parent`.
    UiRect layout(const UiRect& parent) const;
};

}  // namespace engine
