#pragma once
// The lights of one frame as the OpenGL renderer hands them to its shaders.
//
// The table holds at most kMaxLights lights: those that give any light and whose reach is not
// wholly hidden by the fog, directional ones first, then the nearest to the eye. For each view
// it knows the screen rectangle each light's reach (a point light's sphere, a spot light's cone)
// can cover, and a draw is lit by the lights that reach its box and show in the view (or in the
// part of the view it is drawn in), nearest first, at most kPerDraw.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/render/drawlist.h"

namespace engine {

class LightTable {
public:
    static constexpr int kMaxLights = 64;
    static constexpr int kPerDraw = 8;
    static constexpr uint8_t kNone = 255;  // an unused slot
    using Slots = std::array<uint8_t, kPerDraw>;
    // A screen rectangle in pixels from the lower left corner: x0, y0, x1, y1 (x1, y1 exclusive).
    using Rect = std::array<int, 4>;
    // A light as the surface shader takes it: position (xyz) and the spot's edge scale, colour x
    // intensity and 1 / range squared, the direction it shines and its cone's cosine.
    using Packed = std::array<float, 12>;

    // At most how many lights one draw takes (kPerDraw by default; the graphics quality lowers it).
    void set_per_draw(int most) { per_draw_ = most < 0 ? 0 : (most > kPerDraw ? kPerDraw : most); }
    int per_draw() const { return per_draw_; }

    // Takes the frame's lights, seen from `eye`.
    void build(const std::vector<DrawLight>& lights, math::Vec3 eye, const RenderSettings& settings);
    int count() const { return static_cast<int>(lights_.size()); }
    const DrawLight& light(int slot) const { return *lights_[static_cast<size_t>(slot)]; }
    const Packed& packed(int slot) const { return packed_[static_cast<size_t>(slot)]; }

    // Finds where every light shows in a view of `width` x `height` pixels.
    void view(const glm::mat4& view_projection, int width, int height);
    bool on_screen(int slot) const { return shown_[static_cast<size_t>(slot)] != 0; }
    const Rect& rect(int slot) const { return rects_[static_cast<size_t>(slot)]; }

    // The slots of the lights that reach `box` and show in the view, nearest first; the rest are
    // kNone. Returns how many.
    int pick(const Bounds& box, Slots& out) const;
    // All the lights that show in the view, in the table's order, when there are no more than
    // kPerDraw of them (else false). A light adds nothing beyond its reach, so these light any
    // draw as the picked ones would: draws lit at their vertices share them, and one set of
    // lights lets the meshes of a shape be drawn at once whatever lights reach each.
    bool all_shown(Slots& out) const;
    // For a mesh that covers much of the view: where on the screen each light of `slots` reaches
    // into its box (each light's reach cut down to the box, then projected).
    void reach_rects(const Bounds& box, const Slots& slots, const glm::mat4& view_projection, int width,
                     int height, std::array<Rect, kPerDraw>* rects) const;
    // Of `slots`, those whose rectangle (from reach_rects) overlaps `region`, in the same order.
    static int pick_in(const Slots& slots, const std::array<Rect, kPerDraw>& rects, const Rect& region,
                       Slots& out);
    // Light arriving at a point from the picked lights (colour x intensity x falloff, no surface
    // angle): what lit particles are tinted by.
    math::Vec3 light_at(math::Vec3 point, const Slots& slots) const;

    // The screen rectangle a light's reach, or a box, can cover in a view; false when none of it is
    // in the view.
    static bool light_rect(const DrawLight& l, const glm::mat4& view_projection, int width, int height,
                           Rect* out);
    static bool box_rect(const Bounds& box, const glm::mat4& view_projection, int width, int height,
                         Rect* out);
    // The box around a light's reach (units).
    static Bounds reach_box(const DrawLight& l);

private:
    int per_draw_ = kPerDraw;
    std::vector<const DrawLight*> lights_;
    std::vector<Packed> packed_;
    std::vector<Rect> rects_;
    std::vector<uint8_t> shown_;
};

}  // namespace engine
