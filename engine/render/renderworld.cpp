/*
 * Flattens the registered cameras, lights, meshes, lines and particle emitters into one draw list
 * per frame. Components stay registered as pointers, and build_draw_list reads their state at the
 * moment it runs, so changes made after it wait for the next build. The list copies transforms and
 * colours but points to meshes, materials and components, which must therefore outlive its use.
 * Scene settings and quality are kept between frames and copied into each list.
 */
#include "engine/render/renderworld.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/linerenderer.h"
#include "engine/render/meshrenderer.h"
#include "engine/render/particlesystem.h"

namespace engine {

// Empties the lists only; the frame number, screen size, settings and quality keep their old
// values until build_draw_list overwrites them.
void DrawList::clear() {
    cameras.clear();
    lights.clear();
    meshes.clear();
    lines.clear();
    particles.clear();
    billboards.clear();
}

RenderWorld* RenderWorld::current() {
    Engine* e = Engine::current();
    return e ? e->system<RenderWorld>() : nullptr;
}

void RenderWorld::scene_loaded(Scene& scene, const nlohmann::json& settings) {
    // Starting from the defaults keeps the previous scene's look from leaking into keys this scene
    // leaves out. As parse writes nothing on failure, the defaults also stand after an error.
    settings_ = RenderSettings();
    std::string err = RenderSettings::parse(settings, &settings_);
    if (!err.empty()) Log::error("scene " + scene.name() + ": " + err + " (the default look is used)");
}

void RenderWorld::set_screen_size(int width, int height) {
    // A size of at least one pixel each way keeps aspect() from dividing by zero.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

// A camera with the main tag beats an untagged one whatever their depths: with an untagged camera
// at -1 and tagged ones at 0 and 5, the one at 0 is returned. Null when no camera is registered.
Camera* RenderWorld::main_camera() const {
    Camera* tagged = nullptr;
    Camera* lowest = nullptr;
    // Strictly lower depth wins, so among equals the one enabled first stays.
    for (Camera* c : cameras_) {
        if (!lowest || c->depth < lowest->depth) lowest = c;
        if (c->game_object().compare_tag(kMainCameraTag) && (!tagged || c->depth < tagged->depth)) tagged = c;
    }
    return tagged ? tagged : lowest;
}

std::vector<Camera*> RenderWorld::cameras_in_drawing_order() const {
    std::vector<Camera*> out = cameras_;
    // Sorts a copy, so cameras_ keeps its enabling order, and the stable sort carries that order
    // over to cameras of equal depth.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

void RenderWorld::build_draw_list(DrawList& out) const {
    out.clear();
    out.frame = Time::frame_count();
    out.screen_width = width_;
    out.screen_height = height_;
    out.settings = settings_;
    out.quality = quality_;

    for (Camera* c : cameras_in_drawing_order()) {
        DrawCamera d;
        d.camera = c;
        d.position = c->transform().position();
        d.rotation = c->transform().rotation();
        d.view = c->view_matrix();
        d.projection = c->projection_matrix(c->aspect());
        d.field_of_view = c->field_of_view;
        d.near_clip = c->near_clip;
        d.far_clip = c->far_clip;
        d.depth = c->depth;
        d.clear_flags = c->clear_flags;
        d.background = c->background;
        d.culling_mask = c->culling_mask;
        d.viewport = c->viewport;
        out.cameras.push_back(d);
    }

    for (Light* l : lights_) {
        DrawLight d;
        d.light = l;
        d.type = l->type;
        d.position = l->transform().position();
        d.direction = l->transform().forward();
        d.color = l->color;
        d.intensity = l->intensity;
        d.range = l->range;
        d.spot_angle = l->spot_angle;
        d.shadows = l->shadows;
        out.lights.push_back(d);
    }

    for (MeshRenderer* r : meshes_) {
        const glm::mat4& to_world = r->transform().local_to_world();
        DrawMesh d;
        d.renderer = r;
        d.layer = r->game_object().layer();
        d.cast_shadows = r->cast_shadows;
        if (const Model* model = r->mesh_source().model) {
            for (const ModelPart& part : model->parts()) {
                // The same d serves every part: renderer, layer and shadow flag stay as set above,
                // while the four fields below are replaced before each copy is pushed.
                d.mesh = part.mesh;
                d.material = part.material ? &*part.material : &r->drawn_material();
                // The part's own matrix applies first, then the object's; the world bounds below
                // need this combined matrix.
                d.model = to_world * part.local_matrix();
                d.world_bounds = d.mesh->bounds.transformed(d.model);
                out.meshes.push_back(d);
            }
        } else {
            d.mesh = &r->mesh();
            d.material = &r->drawn_material();
            d.model = to_world;
            d.world_bounds = d.mesh->bounds.transformed(to_world);
            out.meshes.push_back(d);
        }
    }

    for (LineRenderer* l : lines_) {
        if (l->position_count() < 2) continue;
        DrawLine d;
        d.renderer = l;
        d.points = l->world_positions();
        d.start_width = l->start_width;
        d.end_width = l->end_width;
        d.start_color = l->start_color;
        d.end_color = l->end_color;
        d.material = &l->material;
        d.layer = l->game_object().layer();
        out.lines.push_back(std::move(d));
    }

    for (ParticleSystem* ps : particles_) {
        if (ps->particle_count() == 0) continue;
        DrawParticles d;
        d.emitter = ps;
        d.material = &ps->material;
        d.layer = ps->game_object().layer();
        // Emitters share one billboard array, so the start must be noted before this emitter's
        // particles are added. Two emitters with 3 and 5 particles get first 0, count 3 and first
        // 3, count 5.
        d.first = out.billboards.size();
        d.count = ps->particles().size();
        const bool local = ps->simulation_space == SimulationSpace::Local;
        const glm::mat4& to_world = ps->transform().local_to_world();
        for (const Particle& p : ps->particles()) {
            // Locally simulated particles are stored relative to the emitter and move with it; the
            // w of 1 makes its translation count. Others are already in world space.
            math::Vec3 at = local ? math::Vec3(to_world * glm::vec4(p.position, 1.0f)) : p.position;
            out.billboards.push_back({at, ps->size_of(p), ps->color_of(p)});
        }
        out.particles.push_back(d);
    }
}

}  // namespace engine
