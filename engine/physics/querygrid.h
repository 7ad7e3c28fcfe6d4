#pragma once
// Internal to engine/physics: a flat grid over the ground plane (x, z) that the scene queries walk.
// Levels spread out sideways, so a ray visits the cells under it in order and stops at the first
// cell that holds a hit; a tree over boxes of very different sizes (a floor and its crates) makes
// every ray descend the floor's huge branch instead. Colliders wider than a few cells live in a
// separate list that every query tests.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/math/mathf.h"

namespace engine::detail {

struct GridEntry {
    const void* object = nullptr;  // what the queries test (a Bullet object)
    math::Vec3 min{0.0f}, max{0.0f};
    int x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // covered cells (inclusive)
    bool large = false;
    bool in_grid = false;
    uint32_t stamp = 0;  // last query that visited it
};

class QueryGrid {
public:
    explicit QueryGrid(float cell = 4.0f) : cell_(cell) {}

    void insert(GridEntry& e, math::Vec3 min, math::Vec3 max);
    void remove(GridEntry& e);
    // Moves an entry to a new box (cheap when it stays in the same cells).
    void update(GridEntry& e, math::Vec3 min, math::Vec3 max);

    // Visits the entries whose box the ray meets, roughly nearest first. `visit(entry)` returns the
    // distance of the nearest hit found so far (or a value beyond max_t); the walk stops once every
    // nearer cell has been visited.
    template <class Visit>
    void ray(math::Vec3 origin, math::Vec3 dir, float max_t, Visit&& visit);
    // Visits every entry whose box overlaps the given box, once.
    template <class Visit>
    void box(math::Vec3 min, math::Vec3 max, Visit&& visit);

private:
    static uint64_t key(int x, int z) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
    }
    int cell_of(float v) const;
    void place(GridEntry& e);
    void unplace(GridEntry& e);
    static bool ray_meets_box(const GridEntry& e, math::Vec3 o, math::Vec3 inv, float max_t);
    uint32_t next_stamp() { return ++stamp_ == 0 ? ++stamp_ : stamp_; }

    float cell_;
    std::unordered_map<uint64_t, std::vector<GridEntry*>> cells_;
    std::vector<GridEntry*> large_;
    int min_x_ = 0, min_z_ = 0, max_x_ = -1, max_z_ = -1;  // cells ever used
    uint32_t stamp_ = 0;
};

template <class Visit>
void QueryGrid::ray(math::Vec3 o, math::Vec3 d, float max_t, Visit&& visit) {
    uint32_t stamp = next_stamp();
    math::Vec3 inv(d.x != 0 ? 1.0f / d.x : 1e30f, d.y != 0 ? 1.0f / d.y : 1e30f,
                   d.z != 0 ? 1.0f / d.z : 1e30f);
    float best = max_t * 2 + 1;
    for (GridEntry* e : large_) {
        e->stamp = stamp;
        if (ray_meets_box(*e, o, inv, std::min(best, max_t))) best = visit(*e);
    }
    if (max_x_ < min_x_) return;
    // Clip the ray to the cells in use, then walk them in order (Amanatides and Woo).
    float t0 = 0, t1 = max_t;
    const float lo[2] = {min_x_ * cell_, min_z_ * cell_};
    const float hi[2] = {(max_x_ + 1) * cell_, (max_z_ + 1) * cell_};
    const float oc[2] = {o.x, o.z}, dc[2] = {d.x, d.z};
    for (int a = 0; a < 2; ++a) {
        if (std::abs(dc[a]) < 1e-12f) {
            if (oc[a] < lo[a] || oc[a] > hi[a]) return;
            continue;
        }
        float ta = (lo[a] - oc[a]) / dc[a], tb = (hi[a] - oc[a]) / dc[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    if (t0 > t1) return;
    math::Vec3 p = o + d * t0;
    int ix = std::clamp(cell_of(p.x), min_x_, max_x_), iz = std::clamp(cell_of(p.z), min_z_, max_z_);
    int sx = d.x > 0 ? 1 : -1, sz = d.z > 0 ? 1 : -1;
    float next_x = std::abs(d.x) < 1e-12f ? 1e30f : ((ix + (sx > 0 ? 1 : 0)) * cell_ - o.x) / d.x;
    float next_z = std::abs(d.z) < 1e-12f ? 1e30f : ((iz + (sz > 0 ? 1 : 0)) * cell_ - o.z) / d.z;
    float step_x = std::abs(d.x) < 1e-12f ? 1e30f : cell_ / std::abs(d.x);
    float step_z = std::abs(d.z) < 1e-12f ? 1e30f : cell_ / std::abs(d.z);
    while (true) {
        auto it = cells_.find(key(ix, iz));
        if (it != cells_.end())
            for (GridEntry* e : it->second) {
                if (e->stamp == stamp) continue;
                e->stamp = stamp;
                if (ray_meets_box(*e, o, inv, std::min(best, max_t))) best = std::min(best, visit(*e));
            }
        float exit = std::min(next_x, next_z);
        if (best <= exit || exit > t1) return;
        if (next_x < next_z) {
            ix += sx;
            next_x += step_x;
            if (ix < min_x_ || ix > max_x_) return;
        } else {
            iz += sz;
            next_z += step_z;
            if (iz < min_z_ || iz > max_z_) return;
        }
    }
}

template <class Visit>
void QueryGrid::box(math::Vec3 min, math::Vec3 max, Visit&& visit) {
    uint32_t stamp = next_stamp();
    auto overlaps = [&](const GridEntry& e) {
        return e.min.x <= max.x && e.max.x >= min.x && e.min.y <= max.y && e.max.y >= min.y &&
               e.min.z <= max.z && e.max.z >= min.z;
    };
    for (GridEntry* e : large_) {
        e->stamp = stamp;
        if (overlaps(*e)) visit(*e);
    }
    int x0 = std::max(cell_of(min.x), min_x_), x1 = std::min(cell_of(max.x), max_x_);
    int z0 = std::max(cell_of(min.z), min_z_), z1 = std::min(cell_of(max.z), max_z_);
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z) {
            auto it = cells_.find(key(x, z));
            if (it == cells_.end()) continue;
            for (GridEntry* e : it->second) {
                if (e->stamp == stamp) continue;
                e->stamp = stamp;
                if (overlaps(*e)) visit(*e);
            }
        }
}

}  // namespace engine::detail
