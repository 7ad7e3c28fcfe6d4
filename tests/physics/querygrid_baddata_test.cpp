// The broad-phase grid with boxes no level should hold (not a number, infinite, beyond the world):
// nothing is converted to an int it does not fit, every query ends, and ordinary boxes are still
// found.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/physics/querygrid.h"

namespace {

using engine::detail::GridEntry;
using engine::detail::QueryGrid;
using engine::math::Vec3;

TEST(QueryGridBadData, DegenerateBoxesLeaveTheGridUsable) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::pair<Vec3, Vec3>> odd = {
        {Vec3(nan), Vec3(nan)},
        {Vec3(inf), Vec3(inf)},
        {Vec3(-inf), Vec3(inf)},
        {Vec3(-1e30f), Vec3(-1e30f)},
        {Vec3(3e9f, 0, 0), Vec3(3e9f, 1, 1)},
        {Vec3(0, nan, 0), Vec3(1, nan, 1)},
    };
    QueryGrid grid;
    std::vector<GridEntry> entries(odd.size() + 1);
    for (size_t i = 0; i < odd.size(); ++i) grid.insert(entries[i], odd[i].first, odd[i].second);
    GridEntry& plain = entries.back();
    grid.insert(plain, Vec3(10, 0, 10), Vec3(11, 1, 11));
    // Moving a box to a degenerate place and back works like any move.
    grid.update(entries[0], Vec3(inf), Vec3(nan));
    grid.update(entries[0], Vec3(nan), Vec3(nan));

    auto found = [&](auto&& query) {
        bool seen = false;
        query([&](const GridEntry& e) {
            seen = seen || &e == &plain;
            return 1e30f;
        });
        return seen;
    };
    EXPECT_TRUE(found([&](auto&& v) { grid.ray(Vec3(0, 0.5f, 0), glm::normalize(Vec3(1, 0, 1)), 100, v); }));
    EXPECT_TRUE(found([&](auto&& v) { grid.box(Vec3(9, -1, 9), Vec3(12, 2, 12), v); }));
    // Queries from places that are not places end (what they visit does not matter).
    for (Vec3 origin : {Vec3(inf, 0, 0), Vec3(nan), Vec3(-1e30f, 0, 1e30f)}) {
        grid.ray(origin, Vec3(1, 0, 0), 1e6f, [](const GridEntry&) { return 1e30f; });
        grid.ray(Vec3(0), Vec3(nan, 0, nan), inf, [](const GridEntry&) { return 1e30f; });
        grid.box(origin, origin + Vec3(1), [](const GridEntry&) { return 1e30f; });
    }
    for (auto& e : entries) grid.remove(e);
    EXPECT_FALSE(found([&](auto&& v) { grid.box(Vec3(9, -1, 9), Vec3(12, 2, 12), v); }));
}

}  // namespace
