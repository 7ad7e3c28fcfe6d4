#pragma once
// What every drawn interface element shares (images, raw images, texts): a colour, whether it
// takes touches, and an opacity that can fade over time. The colour drawn is the colour times the
// tint of the button that targets it, with its alpha times the fade opacity and the opacities of
// the groups above it.

#include <optional>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine {

enum class GraphicKind { Image, RawImage, Text };

class Graphic : public Component {
public:
    Color color;                 // RGBA, 0..1
    bool raycast_target = true;  // takes touches (and hides what lies below from them)

    virtual GraphicKind kind() const = 0;

    // The fade opacity, 0..1, which multiplies the colour's alpha.
    float alpha() const { return alpha_; }
    // Sets the fade opacity at once and stops a running fade.
    void set_alpha(float alpha);
    // Fades the opacity to `alpha` over `duration` seconds: unscaled seconds with
    // ignore_time_scale, else seconds of game time (the fade stands still at time scale 0). A new
    // fade starts from the current opacity and replaces the running one. With a duration of 0 or
    // less, on a graphic that is not active and enabled, or without an interface system, the
    // opacity is set at once. Disabling the graphic stops its fade where it is.
    void cross_fade_alpha(float alpha, float duration, bool ignore_time_scale);
    bool fading() const { return fade_.has_value(); }

    // Colour multiplier of the button that targets this graphic (its pressed and disabled colours).
    Color tint() const { return tint_; }
    void set_tint(Color tint) { tint_ = tint; }
    // colour x tint, with its alpha times the fade opacity (the groups' opacities not included).
    Color tinted_color() const;

    // The interface system advances a running fade by one frame; false once it has ended.
    bool advance_fade(float scaled_dt, float unscaled_dt);

    void on_disable() override;

protected:
    Graphic() = default;

private:
    struct Fade {
        float from = 0;
        float to = 0;
        float duration = 0;  // seconds
        double elapsed = 0;  // seconds; double, so that frame times add up without drift
        bool unscaled = false;
    };
    float alpha_ = 1.0f;
    Color tint_;
    std::optional<Fade> fade_;
};

}  // namespace engine
