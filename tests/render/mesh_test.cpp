// Primitive meshes: closed outward-facing surfaces of the right size, and primitives as data.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/render/mesh.h"

namespace {

using engine::Mesh;
using engine::Primitive;
using engine::PrimitiveType;
using engine::math::Vec3;

// Builds one mesh of each primitive kind and checks it by geometry alone, from vertex positions,
// indices, normals and bounds. The table from shapes() feeds three tests: triangle orientation,
// size, and watertightness. Each of them builds the table afresh, so the tests share no state and
// can run in any order. The closed flag turns off the checks that make no sense for a flat sheet.
// Two further tests stand apart from the table: one joins transformed boxes into a single mesh,
// the other reads primitives from JSON and back.
struct ShapeCase {
    const char* label;
    Mesh mesh;
    Vec3 half;  // expected bounds: -half .. +half
    bool closed;
};

// A capsule's height includes its caps, so 3.0 gives a half height of 1.5. The short one asks for
// 0.6, but two caps of radius 0.5 already need 1.0, hence 0.5 rather than 0.3. Segment counts are
// multiples of four so that a ring can have vertices on both the x and z axes and reach the full
// radius there.
std::vector<ShapeCase> shapes() {
    return {
        {"box", Mesh::box({2, 4, 6}), {1, 2, 3}, true},
        {"sphere", Mesh::sphere(1.5f, 16), {1.5f, 1.5f, 1.5f}, true},
        {"capsule", Mesh::capsule(0.5f, 3.0f, 12), {0.5f, 1.5f, 0.5f}, true},
        {"short capsule", Mesh::capsule(0.5f, 0.6f, 12), {0.5f, 0.5f, 0.5f}, true},
        {"cylinder", Mesh::cylinder(0.25f, 1.0f, 12), {0.25f, 0.5f, 0.25f}, true},
        {"cone", Mesh::cone(1.0f, 2.0f, 8), {1.0f, 1.0f, 1.0f}, true},
        {"plane", Mesh::plane(10, 4), {5, 0, 2}, false},
    };
}

// Every triangle of a convex shape centred on the origin must face away from the centre and agree
// with its vertices' normals; normals are unit length; uvs lie in [0, 1].
TEST(Mesh, PrimitivesFaceOutwardsWithUnitNormals) {
    for (const auto& s : shapes()) {
        SCOPED_TRACE(s.label);
        const Mesh& m = s.mesh;
        // These are ASSERTs because the loops below index normals and uvs by position and step
        // through indices in threes; a mismatch would read out of range.
        ASSERT_EQ(m.normals.size(), m.positions.size());
        ASSERT_EQ(m.uvs.size(), m.positions.size());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        ASSERT_GT(m.triangle_count(), 0u);
        for (size_t i = 0; i < m.positions.size(); ++i) {
            EXPECT_NEAR(glm::length(m.normals[i]), 1.0f, 1e-4f);
            EXPECT_GE(m.uvs[i].x, 0.0f);
            EXPECT_LE(m.uvs[i].x, 1.0f);
            EXPECT_GE(m.uvs[i].y, 0.0f);
            EXPECT_LE(m.uvs[i].y, 1.0f);
        }
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            ASSERT_LT(m.indices[t + 2], m.positions.size());
            Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                 c = m.positions[m.indices[t + 2]];
            // Counter-clockwise winding seen from outside makes this point outwards. Its length is
            // twice the triangle's area, so a sliver or a repeated corner shows up as nearly zero.
            Vec3 face = glm::cross(b - a, c - a);
            ASSERT_GT(glm::length(face), 1e-7f) << "degenerate triangle " << t / 3;
            Vec3 centroid = (a + b + c) / 3.0f;
            // The plane lies in y = 0 and passes through the origin, so this dot product would be
            // 0 for it and fail the strict comparison.
            if (s.closed) {
                EXPECT_GT(glm::dot(face, centroid), 0.0f) << "triangle " << t / 3 << " faces in";
            }
            // Only the sign of the dot product matters, so the sum needs no normalising, and
            // smooth normals that lean away from the flat face still pass.
            Vec3 n = m.normals[m.indices[t]] + m.normals[m.indices[t + 1]] + m.normals[m.indices[t + 2]];
            EXPECT_GT(glm::dot(face, n), 0.0f) << "triangle " << t / 3 << " disagrees with its normals";
        }
    }
}

TEST(Mesh, BoundsMatchTheDimensionsAndThePrimitiveDescription) {
    for (const auto& s : shapes()) {
        SCOPED_TRACE(s.label);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(s.mesh.bounds.min[k], -s.half[k], 1e-5f);
            EXPECT_NEAR(s.mesh.bounds.max[k], s.half[k], 1e-5f);
        }
    }
    // Primitive::bounds() agrees with what build() makes.
    const char* specs[] = {
        R"({"primitive": "box", "size": [1, 2, 3]})",
        R"({"primitive": "sphere", "radius": 2})",
        R"({"primitive": "capsule", "radius": 0.4, "height": 1.8})",
        R"({"primitive": "cylinder", "radius": 0.1, "height": 0.5})",
        R"({"primitive": "cone", "radius": 0.3})",
        R"({"primitive": "plane", "width": 6, "depth": 8})",
    };
    for (const char* spec : specs) {
        SCOPED_TRACE(spec);
        Primitive p;
        ASSERT_EQ(Primitive::parse(nlohmann::json::parse(spec), &p), "");
        // The cone's spec leaves out its height, so this also holds both paths to the same
        // default.
        engine::Bounds built = p.build().bounds, told = p.bounds();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(built.min[k], told.min[k], 1e-5f);
            EXPECT_NEAR(built.max[k], told.max[k], 1e-5f);
        }
    }
}

// A closed surface has every edge shared by exactly two triangles, once in each direction.
TEST(Mesh, ClosedPrimitivesHaveNoHoles) {
    for (const auto& s : shapes()) {
        if (!s.closed) continue;
        SCOPED_TRACE(s.label);
        const Mesh& m = s.mesh;
        // Weld vertices by position first: seams and sharp edges duplicate them.
        std::map<std::tuple<long, long, long>, int> weld;
        // Maps each vertex index to the number of its welded position.
        std::vector<int> id(m.positions.size());
        for (size_t i = 0; i < m.positions.size(); ++i) {
            // Rounds to a grid of 0.0001, so 0.25 becomes 2500. Integers also make 0 and -0 the
            // same key, which tiny sine and cosine errors around a seam would otherwise split.
            auto key =
                std::make_tuple(std::lround(m.positions[i].x * 1e4), std::lround(m.positions[i].y * 1e4),
                                std::lround(m.positions[i].z * 1e4));
            // The size is read before the insertion, so new positions are numbered 0, 1, 2 and so
            // on. For a position already present emplace keeps the old entry and returns it,
            // number included.
            id[i] = weld.emplace(key, static_cast<int>(weld.size())).first->second;
        }
        std::map<std::pair<int, int>, int> edges;
        // A triangle with welded corners 0, 1, 2 adds the directed edges (0,1), (1,2) and (2,0);
        // the neighbour across the first must add (1,0).
        for (size_t t = 0; t < m.indices.size(); t += 3)
            for (int e = 0; e < 3; ++e) ++edges[{id[m.indices[t + e]], id[m.indices[t + (e + 1) % 3]]}];
        for (const auto& [edge, count] : edges) {
            // A count of 2 means a doubled triangle or a neighbour wound the wrong way round.
            EXPECT_EQ(count, 1) << "edge used twice in one direction";
            auto back = edges.find({edge.second, edge.first});
            EXPECT_TRUE(back != edges.end() && back->second == 1) << "edge without a neighbour";
        }
    }
}

TEST(Mesh, AppendTransformsAndKeepsMirroredPartsOutward) {
    Mesh whole;
    glm::mat4 moved = glm::translate(glm::mat4(1.0f), Vec3(5, 0, 0));
    glm::mat4 mirrored = glm::scale(glm::mat4(1.0f), Vec3(-1, 1, 1));
    whole.append(Mesh::box({1, 1, 1}), moved);
    // Mirroring one axis reverses the winding of every triangle, so append has to reverse the
    // index order to keep the faces outward.
    whole.append(Mesh::box({1, 1, 1}), mirrored);
    // A box has 24 vertices, four for each of its six faces, because corners cannot share normals.
    EXPECT_EQ(whole.vertex_count(), 48u);
    EXPECT_NEAR(whole.bounds.max.x, 5.5f, 1e-5f);
    EXPECT_NEAR(whole.bounds.min.x, -0.5f, 1e-5f);
    // Skips the first box's 36 indices (12 triangles). The centroid test needs the origin inside
    // the shape, which holds for the mirrored box but not for the one moved to x = 5.
    for (size_t t = 36; t < whole.indices.size(); t += 3) {
        Vec3 a = whole.positions[whole.indices[t]], b = whole.positions[whole.indices[t + 1]],
             c = whole.positions[whole.indices[t + 2]];
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f), 0.0f);
    }
}

TEST(Mesh, PrimitiveDataReadsDefaultsAndRejectsBadInput) {
    Primitive p;
    // The literal converts to a JSON string value and is not parsed as JSON text, so this is the
    // short form: a bare name with every dimension at its default.
    ASSERT_EQ(Primitive::parse("capsule", &p), "");
    EXPECT_EQ(p.type, PrimitiveType::Capsule);
    EXPECT_FLOAT_EQ(p.radius, 0.5f);
    EXPECT_FLOAT_EQ(p.height, 2.0f);
    // Reuses p, which still holds the capsule's height of 2: reading must start from the new
    // type's defaults, not from what the target held.
    ASSERT_EQ(Primitive::parse("cone", &p), "");
    EXPECT_FLOAT_EQ(p.height, 1.0f);

    // A description written out reads back as the same shape.
    ASSERT_EQ(Primitive::parse(nlohmann::json::parse(R"({"primitive": "cylinder", "radius": 0.2, "height": 3,
                                                         "segments": 7})"),
                               &p),
              "");
    Primitive back;
    // Goes through text, so 0.2 must survive printing and reading for the keys to match.
    ASSERT_EQ(Primitive::parse(nlohmann::json::parse(p.to_json().dump()), &back), "");
    EXPECT_EQ(back.key(), p.key());
    // Compares addresses: equal descriptions must share one mesh, not merely get equal copies.
    EXPECT_EQ(&engine::primitive_mesh(back), &engine::primitive_mesh(p));

    // The second field is a fragment to look for in the message, not the whole of it.
    struct Bad {
        const char* json;
        const char* says;
    };
    const Bad bad[] = {
        {R"("pyramid")", "unknown primitive 'pyramid'"},
        {R"(3)", "expected a primitive name"},
        {R"({"size": [1, 1, 1]})", "\"primitive\""},
        {R"({"primitive": "box", "size": [1, 0, 1]})", "'size'"},
        {R"({"primitive": "sphere", "radius": -1})", "'radius'"},
        {R"({"primitive": "sphere", "segments": 2})", "'segments'"},
    };
    for (const auto& b : bad) {
        Primitive untouched;
        // 9 differs from the default radius of 0.5, so a read that resets the target before
        // failing is caught as well.
        untouched.radius = 9;
        std::string err = Primitive::parse(nlohmann::json::parse(b.json), &untouched);
        EXPECT_NE(err.find(b.says), std::string::npos) << b.json << " -> " << err;
        EXPECT_FLOAT_EQ(untouched.radius, 9.0f) << "a failed read must leave the value alone";
    }
}

}  // namespace
