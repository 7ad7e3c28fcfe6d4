/*
 * Turns a camera's transform and lens fields into view and projection matrices and maps world
 * points to its viewport. An enabled camera enters itself in the current render world, which
 * answers the static lookups; without a world these give null or an empty list, and the aspect
 * falls back to 16:9.
 */
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/registry.h"
#include "engine/render/renderworld.h"

namespace engine {

NS_REGISTER_AS(engine::Camera, "Camera") {
    c.field("field_of_view", &Camera::field_of_view);
    c.field("near_clip", &Camera::near_clip);
    c.field("far_clip", &Camera::far_clip);
    c.field("depth", &Camera::depth);
    c.field("clear_flags", &Camera::clear_flags);
    c.field("background", &Camera::background);
    c.field("culling_mask", &Camera::culling_mask);
    c.field("viewport", &Camera::viewport);
}

Camera* Camera::main() {
    RenderWorld* w = RenderWorld::current();
    return w ? w->main_camera() : nullptr;
}

std::vector<Camera*> Camera::all_drawn() {
    RenderWorld* w = RenderWorld::current();
    return w ? w->cameras_in_drawing_order() : std::vector<Camera*>{};
}

glm::mat4 Camera::view_matrix() const {
    // The inverse of the camera's placement without its scale: a rotation then a translation.
    glm::mat4 placement = glm::mat4_cast(transform().rotation());
    // The fourth column of a rotation matrix is free for the translation. Scale is left out, so a
    // scaled object doesn't distort the view.
    placement[3] = glm::vec4(transform().position(), 1.0f);
    return glm::inverse(placement);
}

glm::mat4 Camera::projection_matrix(float aspect_ratio) const {
    float fov = glm::clamp(field_of_view, 0.01f, 179.0f) * math::kDeg2Rad;
    // The limits keep the matrix finite whatever the fields hold: near 0.3 with far 0.1 gives a
    // far plane of 0.301.
    float n = std::max(near_clip, 1e-4f);
    float f = std::max(far_clip, n + 1e-3f);
    return glm::perspectiveLH_NO(fov, std::max(aspect_ratio, 1e-4f), n, f);
}

float Camera::aspect() const {
    RenderWorld* w = RenderWorld::current();
    float screen = w ? w->aspect() : 16.0f / 9.0f;
    // Viewport z and w are its width and height: half the width at full height turns 16:9 into
    // 8:9. A height of zero would divide by zero, so the screen's aspect is used.
    return viewport.w > 0 ? screen * viewport.z / viewport.w : screen;
}

math::Vec3 Camera::world_to_viewport_point(math::Vec3 world) const {
    glm::vec4 view = view_matrix() * glm::vec4(world, 1.0f);
    glm::vec4 clip = projection_matrix(aspect()) * view;
    // In this projection clip.w equals the depth view.z. A point in the camera's own plane can't
    // be divided, so it gets the centre. Points behind have a negative z, which callers must
    // check, since their x and y come out mirrored.
    if (std::abs(clip.w) < 1e-6f) return {0.5f, 0.5f, view.z};
    return {clip.x / clip.w * 0.5f + 0.5f, clip.y / clip.w * 0.5f + 0.5f, view.z};
}

void Camera::on_enable() {
    if (RenderWorld* w = RenderWorld::current()) w->add(this);
}

void Camera::on_disable() {
    if (RenderWorld* w = RenderWorld::current()) w->remove(this);
}

}  // namespace engine
