/*
 * Converts between screen pixels and canvas units, and enters the canvas with the UiSystem while
 * it is enabled. Enabling again draws a fresh sequence number, so the canvas then counts as the
 * latest.
 */
#include "engine/ui/canvas.h"

#include <atomic>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/ui/uisystem.h"

namespace engine {

float Canvas::scale_factor(math::Vec2 screen) const {
    if (reference_resolution.x <= 0 || reference_resolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1.0f;
    float m = math::clamp01(match);
    float lw = std::log2(screen.x / reference_resolution.x);
    float lh = std::log2(screen.y / reference_resolution.y);
    // Blending logarithms makes doubling and halving weigh the same: reference 1280x720, screen
    // 2560x720, match 0.5 gives exp2(0.5), about 1.41.
    return std::exp2(lw + (lh - lw) * m);
}

math::Vec2 Canvas::size(math::Vec2 screen) const {
    return screen / scale_factor(screen);
}

void Canvas::on_enable() {
    static std::atomic<uint64_t> next{1};
    sequence_ = next++;
    if (UiSystem* ui = UiSystem::find()) ui->add_canvas(this);
}

void Canvas::on_disable() {
    if (UiSystem* ui = UiSystem::find()) ui->remove_canvas(this);
}

NS_REGISTER_AS(engine::Canvas, "Canvas") {
    c.field("reference_resolution", &Canvas::reference_resolution);
    c.field("match", &Canvas::match);
    c.field("sort_order", &Canvas::sort_order);
}

}  // namespace engine
