// Baked navigation mesh files. The first byte picks how the rest is read: as the file's bytes, or
// with its last 8 bytes replaced by the right checksum (so mutations reach the checks behind it).
// A file that passes is built into a mesh and asked for points and paths across its tiles.

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstring>
#include <string>

#include "engine/nav/navmeshfile.h"
#include "fuzzsupport.h"

namespace {

uint64_t checksum(std::string_view body) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : body) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

void ask(const dtNavMesh* mesh, const engine::NavMeshFileData& d) {
    dtNavMeshQuery* q = dtAllocNavMeshQuery();
    if (q && dtStatusSucceed(q->init(mesh, 256))) {
        dtQueryFilter filter;
        const float ext[3] = {2, 4, 2};
        dtPolyRef first = 0;
        float first_at[3] = {0, 0, 0};
        for (const engine::NavTile& t : d.tiles) {
            const float centre[3] = {(t.bmin[0] + t.bmax[0]) / 2, (t.bmin[1] + t.bmax[1]) / 2,
                                     (t.bmin[2] + t.bmax[2]) / 2};
            dtPolyRef ref = 0;
            float at[3];
            if (dtStatusFailed(q->findNearestPoly(centre, ext, &filter, &ref, at)) || !ref) continue;
            if (!first) {
                first = ref;
                std::memcpy(first_at, at, sizeof at);
                continue;
            }
            dtPolyRef path[64];
            int n = 0;
            if (dtStatusFailed(q->findPath(first, ref, first_at, at, &filter, path, &n, 64)) || n == 0)
                continue;
            float straight[64 * 3];
            int ns = 0;
            (void)q->findStraightPath(first_at, at, path, n, straight, nullptr, nullptr, &ns, 64);
        }
    }
    dtFreeNavMeshQuery(q);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nsfuzz::init();
    if (size == 0) return 0;
    std::string bytes(nsfuzz::text_of(data + 1, size - 1));
    if ((data[0] & 1) && bytes.size() >= 8) {
        const uint64_t sum = checksum(std::string_view(bytes).substr(0, bytes.size() - 8));
        std::memcpy(bytes.data() + bytes.size() - 8, &sum, sizeof sum);
    }
    engine::NavMeshFileData file;
    if (!engine::NavMeshFile::decode(bytes, "nav/fuzz.nav", &file)) return 0;
    engine::NavMeshFileData kept = file;
    engine::NavBakeResult r = engine::assemble_nav_mesh(file.layout, std::move(file.tiles));
    if (r.mesh) ask(r.mesh, kept);
    dtFreeNavMesh(r.mesh);
    return 0;
}
