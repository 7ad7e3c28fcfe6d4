#pragma once
// Surface programs drawn once, unseen, before a scene needs them. A software driver (Mesa's
// llvmpipe) turns a program into machine code at its first draw with each pipeline state, not
// when it links, so a frame that meets a new (program, state) pair waits 40-130 ms for it. While
// a splash or loading screen shows, queue() lines up every pair the surface passes can draw in
// the coming scene and run() draws some of them each frame into one pixel of the frame's target (then
// cleared), before the frame's cameras draw; the driver then has their code when the scene's views need it.

#include <deque>
#include <set>
#include <tuple>
#include <vector>

#include "engine/render/gl/scenesurfaces.h"
#include "engine/render/gl/shadervariants.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/rendersettings.h"

namespace engine {

class GlMeshCache;
class InstanceBuffers;
class SurfacePrograms;

class ProgramWarmup {
public:
    // A surface variant and the blend state it is drawn with.
    struct Pair {
        ShaderVariants::Surface surface;
        BlendMode blend = BlendMode::Opaque;
    };
    // Every pair the opaque and blended passes can ask for in a scene of that fog mode (0 none, 1
    // linear, 2 exponential, 3 squared), those a lit level's first view most often needs first:
    // the opaque ones, lit per pixel by the moon, then the rest.
    static std::vector<Pair> all_pairs(int fog);

    // Lines up every pair of the scene's fog mode that its surfaces allow, but those already
    // lined up (harmless to repeat).
    void queue(const SceneSurfaces& scene);
    bool pending() const { return !queue_.empty(); }
    size_t queued() const { return queue_.size(); }

    // Draws queued pairs, at least one, until `budget_ms` have gone, into the pixel (x, y) of the
    // bound target with a `width` x `height` viewport; the pixel is cleared to black and its depth
    // to the farthest after. Returns how many were drawn. Leaves blending off, depth writes on,
    // no scissor.
    int run(SurfacePrograms& programs, GlMeshCache& meshes, InstanceBuffers& instances, int width, int height,
            int x, int y, double budget_ms);
    // A texture made and sampled as the world's material textures are (the driver's code for a
    // draw depends on how its texture is sampled).
    unsigned material_like_texture();
    // Frees the texture (while the context is current) and forgets what was warmed.
    void release();

private:
    std::deque<Pair> queue_;
    std::set<std::tuple<bool, bool, bool, bool, bool, int, int, int, BlendMode>> queued_;
    Mesh mesh_ = Mesh::box(math::Vec3(1.0f));
    unsigned texture_ = 0;
};

}  // namespace engine
