// The bake on geometry and settings no level should hold: each ends in an error, never a hang, an
// overflowed tile count or an allocation the size of the address space.

#include <gtest/gtest.h>

#include <limits>

#include "engine/nav/navmeshbuilder.h"

namespace {

using engine::math::Vec3;

// A flat square floor from -half to +half, as two triangles.
engine::NavGeometry floor_of(float half) {
    engine::NavGeometry g;
    g.vertices = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
    // Both triangles are wound so their normals point up: (v2 - v0) x (v1 - v0) is +y.
    g.triangles = {0, 2, 1, 0, 3, 2};
    return g;
}

TEST(NavBakeBadData, GeometryOutsideTheWorldOrTooManyTilesIsAnError) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        engine::NavGeometry geometry;
        engine::NavBakeSettings settings;
        const char* message;
    };
    // Tiles of 16 cells of 0.01 are 0.16 units wide, so the 180000-unit floor below needs 1125000
    // a side, about 1.27e12 in all, far past the 2.1e9 a 32-bit int holds.
    engine::NavBakeSettings fine_cells;
    fine_cells.cell_size = 0.01f;
    fine_cells.tile_cells = 16;
    std::vector<Case> cases = {
        {"a floor 4294967295 units across", floor_of(4294967295.0f / 2), {}, "outside the world"},
        {"a vertex at infinity", floor_of(10), {}, "outside the world"},
        {"a vertex that is not a number", floor_of(10), {}, "outside the world"},
        {"a solid box of infinite size", floor_of(10), {}, "solid lies outside"},
        {"more tiles than an int counts", floor_of(90000), fine_cells, "too large"},
    };
    // These lines pick cases by position, so reordering the list would spoil the wrong one. The
    // solid's case keeps a finite floor, so only the box can cause its error.
    cases[1].geometry.vertices[2] = Vec3(inf, 0, 1);
    cases[2].geometry.vertices[0] = Vec3(nan, 0, 1);
    cases[3].geometry.solids.push_back({Vec3(0), engine::math::identity(), Vec3(inf, 1, 1)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::NavBakeResult r = engine::bake_nav_mesh(c.geometry, c.settings);
        EXPECT_EQ(r.mesh, nullptr);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    }
}

TEST(NavBakeBadData, SettingsOutsideTheirRangeAreRefused) {
    // 1e300 is beyond a float and 1e12 and 1e10 beyond a 32-bit int, while 1e30 fits a float and
    // must fail on range alone.
    for (const char* doc : {R"({"cell_size": 1e300})", R"({"agent_radius": 1e30})", R"({"tile_cells": 1e12})",
                            R"({"threads": 1e10})", R"({"agent_height": -1})"}) {
        SCOPED_TRACE(doc);
        engine::NavBakeSettings s;
        EXPECT_NE(s.read(nlohmann::json::parse(doc)).find("must be a number from"), std::string::npos);
    }
    engine::NavBakeSettings s;
    // An empty string from read means success, so ordinary values must give one and also reach the
    // fields.
    EXPECT_EQ(s.read(nlohmann::json::parse(R"({"cell_size": 0.25, "tile_cells": 64})")), "");
    EXPECT_EQ(s.tile_cells, 64);
}

}  // namespace
