#pragma once
// One frame's worth of drawing, in world space, as the render world hands it to a renderer: the
// cameras in drawing order, the lights, and every mesh, line and particle that would be drawn.
// Each item keeps its object's layer, which a camera's culling mask filters.

#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderquality.h"
#include "engine/render/rendersettings.h"

namespace engine {

class LineRenderer;
class MeshRenderer;
class ParticleSystem;

struct DrawCamera {
    const Camera* camera = nullptr;
    math::Vec3 position{0.0f};
    math::Quat rotation = math::identity();
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    float field_of_view = 60;  // vertical, degrees
    float near_clip = 0.3f, far_clip = 1000;
    float depth = 0;
    CameraClearFlags clear_flags = CameraClearFlags::Sky;
    Color background;
    LayerMask culling_mask;
    math::Vec4 viewport{0, 0, 1, 1};

    bool sees(int layer) const { return culling_mask.contains(layer); }
};

struct DrawLight {
    const Light* light = nullptr;
    LightType type = LightType::Point;
    math::Vec3 position{0.0f};
    math::Vec3 direction{0, 0, 1};  // where it shines (directional and spot lights)
    Color color;
    float intensity = 1;
    float range = 10;       // units
    float spot_angle = 30;  // degrees, the whole cone
    bool shadows = false;
};

// One mesh with one material; a model shows as one item per part.
struct DrawMesh {
    const MeshRenderer* renderer = nullptr;
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    glm::mat4 model{1.0f};  // object space to world space
    Bounds world_bounds;
    int layer = 0;
    bool cast_shadows = true;
};

struct DrawLine {
    const LineRenderer* renderer = nullptr;
    std::vector<math::Vec3> points;  // world space
    float start_width = 0, end_width = 0;
    Color start_color, end_color;
    const Material* material = nullptr;
    int layer = 0;
};

// A camera-facing square of particle.
struct Billboard {
    math::Vec3 position{0.0f};  // world space
    float size = 1;             // units
    Color color;
};

// One emitter's particles: billboards[first .. first + count) of the draw list.
struct DrawParticles {
    const ParticleSystem* emitter = nullptr;
    const Material* material = nullptr;
    size_t first = 0, count = 0;
    int layer = 0;
};

struct DrawList {
    int64_t frame = 0;
    int screen_width = 0, screen_height = 0;  // pixels
    RenderSettings settings;
    RenderQuality quality;
    std::vector<DrawCamera> cameras;  // drawing order
    std::vector<DrawLight> lights;
    std::vector<DrawMesh> meshes;
    std::vector<DrawLine> lines;
    std::vector<DrawParticles> particles;
    std::vector<Billboard> billboards;

    void clear();
};

}  // namespace engine
