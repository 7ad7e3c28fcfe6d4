#pragma once
// The step after gathering: how each opaque mesh in a camera's view is lit and by which lights.
// A mesh wholly in the fog shows as the fog's colour, unlit; a small, faint or finely divided one
// is lit at its vertices; a box or a plane lit per pixel leaves out the lights that can change no
// pixel of its faces that show; and a large one that more than one light reaches is drawn part of
// the view by part, each part with the lights that reach it there (neighbouring parts with the
// same lights drawn together), leaving out the parts where what stands nearer hides all of it.

#include <vector>

#include "engine/render/gl/cameraview.h"
#include "engine/render/gl/drawitems.h"
#include "engine/render/gl/viewgather.h"

namespace engine {

class LitFaces;
class OcclusionBuffer;

class LightChoice {
public:
    // For a view whose lights `lights` has placed (LightTable::view); `white`: the texture of
    // untextured surfaces, which meshes wholly in the fog take; `hidden`: what hides the view's
    // far parts (filled for this view), or null.
    void begin(const CameraView& view, const LightTable& lights, unsigned white,
               const OcclusionBuffer* hidden = nullptr);
    // Appends the draws of `seen` to `out`: `shape` is the mesh drawn for it (its level of
    // detail), `spacing` how far apart its vertices lie on the screen (MeshDetail, 0 when not
    // known), `texture` its material's.
    void choose(const ViewGather::Seen& seen, const Mesh* shape, float spacing, unsigned texture,
                std::vector<OpaqueDraw>* out) const;
    const ViewRegions& regions() const { return regions_; }

private:
    // Leaves out of `slots` the lights that can change no pixel of `faces` by more than a trace
    // (`base`: the largest channel of their colour); returns how many are left.
    int keep_showing(const LitFaces& faces, float base, LightTable::Slots& slots) const;
    // A large mesh's draws, one for each run of parts of the view with the same lights; whether
    // parts hidden wholly were left out.
    bool split(const DrawMesh& d, OpaqueDraw o, const LightTable::Rect& r, const LitFaces& faces,
               float faces_base, std::vector<OpaqueDraw>* out) const;
    static void merge_rows(std::vector<OpaqueDraw>* out, size_t first_part);

    const CameraView* view_ = nullptr;
    const LightTable* lights_ = nullptr;
    const OcclusionBuffer* hidden_ = nullptr;
    unsigned white_ = 0;
    ViewRegions regions_{};
    LightTable::Slots shown_{};
    bool share_lights_ = false;
};

}  // namespace engine
