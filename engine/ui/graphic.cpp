/*
 * Holds a graphic's opacity and runs its fades. cross_fade_alpha() starts a fade and enters the
 * graphic with the UiSystem, advance_fade() moves it on by one time step, and set_alpha() or
 * disabling ends it early and withdraws it.
 */
#include "engine/ui/graphic.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/ui/uisystem.h"

namespace engine {

void Graphic::set_alpha(float alpha) {
    if (fade_) {
        fade_.reset();
        if (UiSystem* ui = UiSystem::find()) ui->remove_fade(this);
    }
    alpha_ = std::clamp(alpha, 0.0f, 1.0f);
}

void Graphic::cross_fade_alpha(float alpha, float duration, bool ignore_time_scale) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    UiSystem* ui = UiSystem::find();
    // Without a fade to run, the target is set at once, which also cancels a fade under way.
    if (!ui || duration <= 0 || !is_active_and_enabled() || alpha == alpha_) {
        set_alpha(alpha);
        return;
    }
    fade_ = Fade{alpha_, alpha, duration, 0.0, ignore_time_scale};
    ui->add_fade(this);
}

bool Graphic::advance_fade(float scaled_dt, float unscaled_dt) {
    if (!fade_) return false;
    Fade& f = *fade_;
    f.elapsed += static_cast<double>(f.unscaled ? unscaled_dt : scaled_dt);
    // The small tolerance lets summed time steps that fall just short of the duration still
    // finish. From 1 to 0 in 2 seconds, 0.5 elapsed gives 0.75.
    if (f.elapsed + 1e-6 < f.duration) {
        float t = static_cast<float>(f.elapsed / f.duration);
        alpha_ = f.from + (f.to - f.from) * t;
        return true;
    }
    alpha_ = f.to;
    fade_.reset();
    return false;
}

Color Graphic::tinted_color() const {
    return Color(color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * alpha_);
}

// The graphic keeps the opacity the fade had reached.
void Graphic::on_disable() {
    if (!fade_) return;
    fade_.reset();
    if (UiSystem* ui = UiSystem::find()) ui->remove_fade(this);
}

NS_REGISTER_AS(engine::Graphic, "Graphic") {
    c.field("color", &Graphic::color);
    c.field("raycast_target", &Graphic::raycast_target);
    c.property<float>(
        "alpha", [](const Graphic& g) { return g.alpha(); },
        [](Graphic& g, const float& a) { g.set_alpha(a); });
    c.op("set_alpha", &Graphic::set_alpha);
}

}  // namespace engine
