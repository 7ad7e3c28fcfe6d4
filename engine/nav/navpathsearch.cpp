#include "engine/nav/navpathsearch.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace engine {

namespace {
constexpr size_t kSlots = 2 * NavPathSearch::kMaxNodes;  // a power of two, at most half full
constexpr uint8_t kSamples = 3;  // a portal's two ends, and where the way to the goal crosses it
constexpr uint8_t kStartSample = kSamples;

size_t slot_of(dtPolyRef from, dtPolyRef poly, uint8_t sample) {
    uint64_t k = (static_cast<uint64_t>(from) << 32 | poly) * 0x9E3779B97F4A7C15ull;
    k ^= static_cast<uint64_t>(sample) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>(k >> 40) & (kSlots - 1);
}

// The part of `tile`'s polygon edge that `link` crosses (a link across a tile border may cover
// part of the edge only).
void portal(const dtMeshTile& tile, const dtPoly& poly, const dtLink& link, float* left, float* right) {
    const float* v0 = &tile.verts[poly.verts[link.edge] * 3];
    const float* v1 = &tile.verts[poly.verts[(link.edge + 1) % poly.vertCount] * 3];
    if (link.side != 0xff && (link.bmin != 0 || link.bmax != 255)) {
        dtVlerp(left, v0, v1, link.bmin / 255.0f);
        dtVlerp(right, v0, v1, link.bmax / 255.0f);
        return;
    }
    dtVcopy(left, v0);
    dtVcopy(right, v1);
}
float cross(const float* a, const float* b) {
    return a[0] * b[1] - a[1] * b[0];
}

// The direction (x, z) from `a` to `b`.
void flat(const float* a, const float* b, float* d) {
    d[0] = b[0] - a[0];
    d[1] = b[2] - a[2];
}

// Where along the portal a-b (0 at a, 1 at b) the line from p to q crosses it, clamped.
float towards(const float* p, const float* q, const float* a, const float* b) {
    float ab[2], ap[2], pq[2];
    flat(a, b, ab);
    flat(a, p, ap);
    flat(p, q, pq);
    const float den = cross(pq, ab);
    if (std::abs(den) < 1e-9f) return 0.5f;
    return std::clamp(cross(pq, ap) / den, 0.0f, 1.0f);
}

// The filter's test, as Detour's own (which the library keeps to itself).
bool passes(const dtQueryFilter& filter, const dtPoly& poly) {
    return (poly.flags & filter.getIncludeFlags()) != 0 && (poly.flags & filter.getExcludeFlags()) == 0;
}
}  // namespace

void NavPathSearch::reset() {
    if (slots_.empty()) {
        slots_.assign(kSlots, 0);
        slot_stamps_.assign(kSlots, 0);
        nodes_.reserve(kMaxNodes);
    }
    if (++stamp_ == 0) {  // wrapped: old stamps could match again
        std::fill(slot_stamps_.begin(), slot_stamps_.end(), 0);
        stamp_ = 1;
    }
    nodes_.clear();
    open_.clear();
}

uint32_t NavPathSearch::node_for(dtPolyRef from, dtPolyRef poly, uint8_t sample, bool* fresh) {
    for (size_t s = slot_of(from, poly, sample);; s = (s + 1) & (kSlots - 1)) {
        if (slot_stamps_[s] != stamp_) {
            if (nodes_.size() >= kMaxNodes) return kNone;
            slot_stamps_[s] = stamp_;
            slots_[s] = static_cast<uint32_t>(nodes_.size());
            Node n{};
            n.poly = poly;
            n.from = from;
            n.sample = sample;
            n.parent = kNone;
            nodes_.push_back(n);
            *fresh = true;
            return slots_[s];
        }
        const Node& n = nodes_[slots_[s]];
        if (n.from == from && n.poly == poly && n.sample == sample) {
            *fresh = false;
            return slots_[s];
        }
    }
}

void NavPathSearch::push(uint32_t node) {
    open_.emplace_back(nodes_[node].g + nodes_[node].h, node);
    std::push_heap(open_.begin(), open_.end(), std::greater<>());
}

void NavPathSearch::expand(const dtNavMesh& mesh, const dtQueryFilter& filter, uint32_t index,
                           const float* to) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    const dtPolyRef ref = nodes_[index].poly;
    mesh.getTileAndPolyByRefUnsafe(ref, &tile, &poly);
    const float area_cost = filter.getAreaCost(poly->getArea());
    const Node at = nodes_[index];  // copied: the nodes below are written while it is read
    for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next) {
        const dtLink& link = tile->links[i];
        if (!link.ref || link.ref == at.from) continue;
        const dtMeshTile* next_tile = nullptr;
        const dtPoly* next_poly = nullptr;
        mesh.getTileAndPolyByRefUnsafe(link.ref, &next_tile, &next_poly);
        if (next_poly->getType() != DT_POLYTYPE_GROUND || !passes(filter, *next_poly)) continue;
        float points[kSamples][3];
        portal(*tile, *poly, link, points[0], points[1]);
        // Where the line from the root to the goal crosses the portal's line, kept on the portal.
        dtVlerp(points[2], points[0], points[1], towards(at.root, to, points[0], points[1]));
        for (uint8_t s = 0; s < kSamples; ++s) {
            // Straight on from the root where the line passes every portal since; else a bend here.
            const bool straight = sees(at.cone, at.root, points[s]);
            const float* root = straight ? at.root : at.pos;
            const float root_g = straight ? at.root_g : at.g;
            const float g = root_g + dtVdist(root, points[s]) * area_cost;
            bool fresh = false;
            const uint32_t n = node_for(ref, link.ref, s, &fresh);
            if (n == kNone) return;
            Node& node = nodes_[n];
            if (!fresh && g >= node.g) continue;
            // A point already searched from is searched again from its new parent, unless that parent
            // was reached through it (the way back would loop).
            if (!fresh && node.expanded && descends(index, n)) continue;
            dtVcopy(node.pos, points[s]);
            node.g = g;
            node.h = dtVdist(points[s], to);
            dtVcopy(node.root, root);
            node.root_g = root_g;
            node.cone =
                through(straight ? at.cone : Cone{{0, 0}, {0, 0}, Cone::kOpen}, root, points[0], points[1]);
            node.parent = index;
            node.closed = false;
            push(n);
        }
    }
}

bool NavPathSearch::sees(const Cone& cone, const float* root, const float* p) {
    if (cone.kind != Cone::kSome) return cone.kind == Cone::kOpen;
    float d[2];
    flat(root, p, d);
    // A point on the cone's edge counts (portal ends lie on it), with room for rounding.
    const float slack = -1e-4f * (d[0] * d[0] + d[1] * d[1]);
    return cross(cone.left, d) >= slack && cross(d, cone.right) >= slack;
}

NavPathSearch::Cone NavPathSearch::through(const Cone& cone, const float* root, const float* a,
                                           const float* b) {
    Cone out{{0, 0}, {0, 0}, Cone::kNone};
    if (cone.kind == Cone::kNone) return out;
    float da[2], db[2];
    flat(root, a, da);
    flat(root, b, db);
    const float span = cross(da, db);
    // The root on the portal's line (or on an end): no straight line through it but along it.
    if (std::abs(span) <= 1e-6f * (std::abs(da[0]) + std::abs(da[1]) + std::abs(db[0]) + std::abs(db[1])))
        return out;
    const float* left = span > 0 ? da : db;
    const float* right = span > 0 ? db : da;
    out.kind = Cone::kSome;
    if (cone.kind == Cone::kSome) {
        if (cross(left, cone.left) > 0) left = cone.left;
        if (cross(cone.right, right) > 0) right = cone.right;
        if (cross(left, right) < 0) out.kind = Cone::kNone;
    }
    out.left[0] = left[0], out.left[1] = left[1];
    out.right[0] = right[0], out.right[1] = right[1];
    return out;
}

bool NavPathSearch::descends(uint32_t node, uint32_t ancestor) const {
    for (uint32_t i = node; i != kNone; i = nodes_[i].parent)
        if (i == ancestor) return true;
    return false;
}

int NavPathSearch::write_path(uint32_t last, dtPolyRef* path, int max_path) const {
    int n = 0;
    for (uint32_t i = last; i != kNone; i = nodes_[i].parent) ++n;
    // Too long for the buffer: the start of the way is kept, as the agent walks that first.
    int skip = std::max(0, n - max_path);
    int written = n - skip;
    int k = n - 1;
    for (uint32_t i = last; i != kNone; i = nodes_[i].parent, --k)
        if (k < written) path[k] = nodes_[i].poly;
    return written;
}

bool NavPathSearch::find(const dtNavMesh& mesh, const dtQueryFilter& filter, dtPolyRef start, dtPolyRef end,
                         const float* from, const float* to, dtPolyRef* path, int* count, int max_path) {
    *count = 0;
    if (!start || !end || max_path < 1 || !mesh.isValidPolyRef(start) || !mesh.isValidPolyRef(end))
        return false;
    if (start == end) {
        path[0] = start;
        *count = 1;
        return true;
    }
    reset();
    bool fresh = false;
    const uint32_t first = node_for(0, start, kStartSample, &fresh);
    dtVcopy(nodes_[first].pos, from);
    dtVcopy(nodes_[first].root, from);
    nodes_[first].cone.kind = Cone::kOpen;
    nodes_[first].h = dtVdist(from, to);
    push(first);
    uint32_t goal = kNone, nearest = first;
    float goal_cost = 0;
    while (!open_.empty()) {
        std::pop_heap(open_.begin(), open_.end(), std::greater<>());
        const auto [f, index] = open_.back();
        open_.pop_back();
        Node& node = nodes_[index];
        if (node.closed || f > node.g + node.h) continue;  // searched, or reached more cheaply since
        if (goal != kNone && f >= goal_cost) break;
        node.closed = true;
        node.expanded = true;
        if (node.h < nodes_[nearest].h) nearest = index;
        if (node.poly == end) {
            // The goal is inside this convex polygon: straight on is the best way from here.
            const dtMeshTile* tile = nullptr;
            const dtPoly* poly = nullptr;
            mesh.getTileAndPolyByRefUnsafe(end, &tile, &poly);
            const bool straight = sees(node.cone, node.root, to);
            const float cost =
                straight ? node.root_g + dtVdist(node.root, to) * filter.getAreaCost(poly->getArea())
                         : node.g + node.h * filter.getAreaCost(poly->getArea());
            if (goal == kNone || cost < goal_cost) goal = index, goal_cost = cost;
            continue;
        }
        expand(mesh, filter, index, to);
    }
    *count = write_path(goal != kNone ? goal : nearest, path, max_path);
    return *count > 0;
}

}  // namespace engine
