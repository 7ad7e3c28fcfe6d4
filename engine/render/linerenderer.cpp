/*
 * Keeps the points of a line and hands them out in world space, whichever space they were set in.
 * Scene loading replaces the whole list through the property setter, while code can also resize it
 * or change single points. The line is added to the current RenderWorld when enabled and removed
 * when disabled, if there is one.
 */
#include "engine/render/linerenderer.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/render/renderworld.h"

namespace engine {

NS_REGISTER_AS(engine::LineRenderer, "LineRenderer") {
    c.property<std::vector<math::Vec3>>(
        "positions", [](const LineRenderer& l) { return l.positions(); },
        [](LineRenderer& l, const std::vector<math::Vec3>& p) { l.set_positions(p); });
    c.field("use_world_space", &LineRenderer::use_world_space);
    c.field("start_width", &LineRenderer::start_width);
    c.field("end_width", &LineRenderer::end_width);
    c.field("start_color", &LineRenderer::start_color);
    c.field("end_color", &LineRenderer::end_color);
    c.field("material", &LineRenderer::material);
}

void LineRenderer::set_position_count(int count) {
    // A negative count becomes 0; cast directly it would turn into a huge size. Points that remain
    // keep their values.
    positions_.resize(static_cast<size_t>(std::max(0, count)), math::Vec3(0.0f));
}

void LineRenderer::set_position(int index, math::Vec3 point) {
    if (index < 0 || index >= position_count()) {
        Log::warning(game_object().path() + ": LineRenderer.set_position: index " + std::to_string(index) +
                     " is outside the " + std::to_string(position_count()) + " points");
        return;
    }
    positions_[static_cast<size_t>(index)] = point;
}

math::Vec3 LineRenderer::get_position(int index) const {
    if (index < 0 || index >= position_count()) return math::Vec3(0.0f);
    return positions_[static_cast<size_t>(index)];
}

std::vector<math::Vec3> LineRenderer::world_positions() const {
    if (use_world_space) return positions_;
    std::vector<math::Vec3> out;
    out.reserve(positions_.size());
    // Converted afresh on each call, so the result follows the object's current transform while
    // the stored points stay local.
    for (const auto& p : positions_) out.push_back(transform().transform_point(p));
    return out;
}

void LineRenderer::on_enable() {
    if (RenderWorld* w = RenderWorld::current()) w->add(this);
}

void LineRenderer::on_disable() {
    if (RenderWorld* w = RenderWorld::current()) w->remove(this);
}

}  // namespace engine
