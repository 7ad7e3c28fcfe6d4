#pragma once
// Line renderers: a strip through a list of points (the game's tracers use two).
//
// With use_world_space the points are world positions; otherwise they are in the object's own space
// and move with it. Width and colour run from the first point to the last.
//
// Scene class "LineRenderer"; fields: positions, use_world_space, start_width, end_width,
// start_color, end_color, material.

#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/render/material.h"

namespace engine {

class LineRenderer : public Component {
public:
    bool use_world_space = true;
    float start_width = 0.05f;  // units
    float end_width = 0.05f;    // units
    Color start_color{1, 1, 1, 1};
    Color end_color{1, 1, 1, 1};
    Material material;

    int position_count() const { return static_cast<int>(positions_.size()); }
    // Grows with points at the origin or drops the last ones.
    void set_position_count(int count);
    // Sets point `index` (units, in the line's space); an index outside 0..count-1 is logged and ignored.
    void set_position(int index, math::Vec3 point);
    // Point `index` as it was set; zero for an index outside the list.
    math::Vec3 get_position(int index) const;
    void set_positions(std::vector<math::Vec3> points) { positions_ = std::move(points); }
    const std::vector<math::Vec3>& positions() const { return positions_; }
    // The points in world space.
    std::vector<math::Vec3> world_positions() const;

    void on_enable() override;
    void on_disable() override;

private:
    std::vector<math::Vec3> positions_ = {math::Vec3(0.0f), math::Vec3(0, 0, 1)};
};

}  // namespace engine
