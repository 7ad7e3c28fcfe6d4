#pragma once
// Level of detail: a round primitive that is small on the screen is drawn with fewer segments,
// enough that its outline stays within a pixel of the true curve (an n-gon strays from its circle
// by about r x (pi / n)^2 / 2). The coarser meshes are kept by the mesh they stand for.

#include <map>
#include <utility>

#include "engine/render/drawlist.h"

namespace engine {

class Mesh;

class MeshDetail {
public:
    // The mesh to draw for `d` when its box's half diagonal spans `radius_px` pixels. `spacing`:
    // for a sphere or capsule, how far apart its vertices lie on the screen (pixels, at most);
    // else 0.
    const Mesh* mesh_for(const DrawMesh& d, float radius_px, float* spacing);

private:
    std::map<std::pair<const Mesh*, int>, const Mesh*> coarser_;
};

}  // namespace engine
