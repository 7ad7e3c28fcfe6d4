#pragma once
// The render world: every camera, light, mesh renderer, line renderer and particle emitter that is
// enabled on an active object (they join in on_enable and leave in on_disable), the loaded scene's
// render settings, and the screen the cameras draw to. Renderers read the frame from it.
//
// Add it to the engine before any scene loads (its scene_loaded reads the scene's settings).

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/drawlist.h"
#include "engine/render/renderquality.h"
#include "engine/render/rendersettings.h"

namespace engine {

class Camera;
class Light;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;

class RenderWorld : public System {
public:
    // The render world of the running engine, or null.
    static RenderWorld* current();

    // Reads the render keys of the scene's settings; a bad key is logged and the defaults stay.
    void scene_loaded(Scene& scene, const nlohmann::json& settings) override;
    const RenderSettings& settings() const { return settings_; }
    void set_settings(const RenderSettings& s) { settings_ = s; }

    // What frames may cost (the player's graphics quality); kept across scenes.
    void set_quality(const RenderQuality& q) { quality_ = q.clamped(); }
    const RenderQuality& quality() const { return quality_; }

    // The screen in pixels (the window's drawable size; 1280 x 720 until a renderer says otherwise).
    void set_screen_size(int width, int height);
    int screen_width() const { return width_; }
    int screen_height() const { return height_; }
    float aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }

    void add(Camera* c) { add_to(cameras_, c); }
    void remove(Camera* c) { remove_from(cameras_, c); }
    void add(Light* l) { add_to(lights_, l); }
    void remove(Light* l) { remove_from(lights_, l); }
    void add(MeshRenderer* r) { add_to(meshes_, r); }
    void remove(MeshRenderer* r) { remove_from(meshes_, r); }
    void add(LineRenderer* r) { add_to(lines_, r); }
    void remove(LineRenderer* r) { remove_from(lines_, r); }
    void add(ParticleSystem* p) { add_to(particles_, p); }
    void remove(ParticleSystem* p) { remove_from(particles_, p); }

    // In the order they were enabled.
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<MeshRenderer*>& mesh_renderers() const { return meshes_; }
    const std::vector<LineRenderer*>& line_renderers() const { return lines_; }
    const std::vector<ParticleSystem*>& particle_systems() const { return particles_; }

    // The rules of engine/render/camera.h.
    Camera* main_camera() const;
    std::vector<Camera*> cameras_in_drawing_order() const;

    // Fills `out` with this frame: cameras in drawing order, lights, meshes (a model's parts one by
    // one), lines in world space and every live particle as a billboard.
    void build_draw_list(DrawList& out) const;

private:
    template <class T>
    static void add_to(std::vector<T*>& v, T* x) {
        for (T* e : v)
            if (e == x) return;
        v.push_back(x);
    }
    template <class T>
    static void remove_from(std::vector<T*>& v, T* x) {
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i] == x) {
                v.erase(v.begin() + static_cast<long>(i));
                return;
            }
        }
    }

    RenderSettings settings_;
    RenderQuality quality_;
    int width_ = 1280, height_ = 720;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<MeshRenderer*> meshes_;
    std::vector<LineRenderer*> lines_;
    std::vector<ParticleSystem*> particles_;
};

}  // namespace engine
