/*
 * Sorts boxes into square cells on the ground plane, so that queries need not test every entry. A
 * box is listed in each cell it covers, or in one separate list when too wide, and the cell range
 * stored in the entry lets removal undo exactly that. The grid keeps bare pointers, so an entry
 * must stay at its address until removed.
 */
#include "engine/physics/querygrid.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {
constexpr int kLargeCells = 8;  // wider than this many cells: kept in the list of large entries
}

// Rounds down, not towards zero: with 4-unit cells, -0.5 falls in cell -1 and 0.5 in cell 0.
int QueryGrid::cell_of(float v) const {
    // Bodies stay within the world; one that fell or was flung beyond it (or whose position is
    // not a number) is kept in the outermost cells, never converted to an int it does not fit.
    const float bound = std::ceil(math::kWorldExtent * 2 / cell_);
    float c = std::floor(v / cell_);
    if (std::isnan(c)) return 0;
    return static_cast<int>(std::clamp(c, -bound, bound));
}

// Narrows the stretch t0 to t1 of the ray axis by axis; starting t0 at 0 rejects boxes behind the
// origin.
bool QueryGrid::ray_meets_box(const GridEntry& e, math::Vec3 o, math::Vec3 inv, float max_t) {
    float t0 = 0, t1 = max_t;
    for (int a = 0; a < 3; ++a) {
        float ta = (e.min[a] - o[a]) * inv[a], tb = (e.max[a] - o[a]) * inv[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

void QueryGrid::place(GridEntry& e) {
    e.x0 = cell_of(e.min.x);
    e.z0 = cell_of(e.min.z);
    e.x1 = cell_of(e.max.x);
    e.z1 = cell_of(e.max.z);
    // A box over cells 0 to 7 is still listed per cell; 0 to 8 makes it large.
    e.large = e.x1 - e.x0 >= kLargeCells || e.z1 - e.z0 >= kLargeCells;
    if (e.large) {
        large_.push_back(&e);
        return;
    }
    for (int x = e.x0; x <= e.x1; ++x)
        for (int z = e.z0; z <= e.z1; ++z) cells_[key(x, z)].push_back(&e);
    if (max_x_ < min_x_) {
        min_x_ = e.x0;
        max_x_ = e.x1;
        min_z_ = e.z0;
        max_z_ = e.z1;
    } else {
        min_x_ = std::min(min_x_, e.x0);
        max_x_ = std::max(max_x_, e.x1);
        min_z_ = std::min(min_z_, e.z0);
        max_z_ = std::max(max_z_, e.z1);
    }
}

// The used-cell bounds are not shrunk here: too wide only costs a ray extra empty cells, too
// narrow would hide entries.
void QueryGrid::unplace(GridEntry& e) {
    if (e.large) {
        large_.erase(std::remove(large_.begin(), large_.end(), &e), large_.end());
        return;
    }
    for (int x = e.x0; x <= e.x1; ++x)
        for (int z = e.z0; z <= e.z1; ++z) {
            auto it = cells_.find(key(x, z));
            if (it == cells_.end()) continue;
            auto& v = it->second;
            v.erase(std::remove(v.begin(), v.end(), &e), v.end());
            if (v.empty()) cells_.erase(it);
        }
}

void QueryGrid::insert(GridEntry& e, math::Vec3 min, math::Vec3 max) {
    if (e.in_grid) unplace(e);
    e.min = min;
    e.max = max;
    e.in_grid = true;
    place(e);
}

void QueryGrid::remove(GridEntry& e) {
    if (!e.in_grid) return;
    unplace(e);
    e.in_grid = false;
}

void QueryGrid::update(GridEntry& e, math::Vec3 min, math::Vec3 max) {
    if (!e.in_grid) return;
    bool same = !e.large && cell_of(min.x) == e.x0 && cell_of(min.z) == e.z0 && cell_of(max.x) == e.x1 &&
                cell_of(max.z) == e.z1;
    // The stored box is still refreshed, because the queries test it and not just the cells.
    if (same) {
        e.min = min;
        e.max = max;
        return;
    }
    unplace(e);
    e.min = min;
    e.max = max;
    place(e);
}

}  // namespace engine::detail
