#pragma once
// A scene's navigation mesh baked ahead of time (assets/nav/SCENE.nav), so the scene need not bake
// it at load.
//
// The file keeps the baked tiles and a hash of what they were baked from (the scene's walkable
// geometry and bake settings): a file whose hash differs from the loaded scene's is stale and not
// used. A checksum of the whole file and a check of every index in it keep a damaged or foreign
// file from reaching Detour.
//
// Layout (little-endian): "NSNAVMSH", u32 version, u64 inputs hash, the layout (origin, tile
// width, tile bits, agent height, radius and climb), u32 tile count, the tiles (grid place, box,
// cell sizes, vertices per polygon, then each array as a u32 count and its values), and a u64
// checksum of everything before it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/status.h"
#include "engine/nav/navmeshbuilder.h"

namespace engine {

struct NavMeshFileData {
    uint64_t inputs = 0;  // hash of the geometry and settings the tiles were baked from
    NavMeshLayout layout;
    std::vector<NavTile> tiles;
};

class NavMeshFile {
public:
    // The asset a scene's baked mesh is kept in.
    static std::string asset_name(const std::string& scene) { return "nav/" + scene + ".nav"; }
    // Hash of everything a bake's result depends on (the thread count aside).
    static uint64_t inputs_hash(const NavGeometry& geometry, const NavBakeSettings& settings);

    static std::string encode(const NavMeshFileData& data);
    // Reads a file's bytes; the message names `label` and what is wrong. Every index the mesh
    // holds is checked, so what passes can be handed to Detour.
    static Status decode(std::string_view bytes, const std::string& label, NavMeshFileData* out);
};

}  // namespace engine
