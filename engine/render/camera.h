#pragma once
// Cameras: where the scene is drawn from.
//
// Which cameras draw: every enabled camera on an active object, in order of depth (lowest first,
// so a higher depth draws over a lower one; equal depths in the order they were enabled). A weapon
// view is a second camera with a higher depth that clears only depth and sees only the weapon layer.
//
// The main camera (Camera::main()): the enabled camera on an active object tagged "MainCamera"
// with the lowest depth; when there is none, the enabled camera with the lowest depth of all.
// Switching views (a death camera, an ending camera) is activating that camera's object, with a
// depth above the others, and deactivating the objects of the cameras it replaces.
//
// Scene class "Camera"; fields: field_of_view, near_clip, far_clip, depth, clear_flags,
// background, culling_mask, viewport.

#include <utility>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/math/mathf.h"
#include "engine/render/datafields.h"

namespace engine {

// What a camera does to the picture before drawing: fill it with the sky colour, with its own
// background colour, clear only depth (draw over what is there), or nothing at all.
enum class CameraClearFlags { Sky, SolidColor, DepthOnly, Nothing };

template <>
struct EnumNames<CameraClearFlags> {
    static constexpr std::pair<CameraClearFlags, const char*> values[] = {
        {CameraClearFlags::Sky, "sky"},
        {CameraClearFlags::SolidColor, "colour"},
        {CameraClearFlags::DepthOnly, "depth"},
        {CameraClearFlags::Nothing, "nothing"}};
};
template <>
struct FieldTraits<CameraClearFlags> : EnumField<CameraClearFlags> {};

inline constexpr const char* kMainCameraTag = "MainCamera";

class Camera : public Component {
public:
    float field_of_view = 60.0f;  // vertical, degrees
    float near_clip = 0.3f;       // units
    float far_clip = 1000.0f;     // units
    float depth = 0.0f;           // drawing order: higher draws later, on top
    CameraClearFlags clear_flags = CameraClearFlags::Sky;
    Color background{0, 0, 0, 1};
    LayerMask culling_mask = LayerMask::everything();
    math::Vec4 viewport{0, 0, 1, 1};  // x, y, width, height as fractions of the screen

    // The main camera, or null (no camera, or no render world in this engine).
    static Camera* main();
    // Every camera that draws, in drawing order.
    static std::vector<Camera*> all_drawn();

    // World space to camera space: the camera looks along its +z with +y up (no scale).
    glm::mat4 view_matrix() const;
    // Camera space to clip space for a width / height `aspect`; depth maps near..far to -1..1.
    glm::mat4 projection_matrix(float aspect) const;
    // The screen's width / height times the viewport's (the render world's screen; 16:9 without one).
    float aspect() const;
    // A world point in viewport terms: x, y from 0 (left, bottom) to 1 (right, top) inside the view,
    // z the distance in front of the camera (units; negative behind it).
    math::Vec3 world_to_viewport_point(math::Vec3 world) const;

    void on_enable() override;
    void on_disable() override;
};

}  // namespace engine
