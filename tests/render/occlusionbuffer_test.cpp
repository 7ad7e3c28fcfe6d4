// The occlusion buffer: it never hides a box any pixel of which would show (checked against rays
// cast through every pixel centre at the triangles the renderer draws), it finds most of what a
// wall hides, faces hide only from the side they face, and the sections it takes for round shapes
// lie inside their meshes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <optional>
#include <random>
#include <vector>

#include "engine/math/mathf.h"
#include "engine/render/mesh.h"
#include "engine/render/occlusionbuffer.h"
#include "render/viewsetup.h"

namespace {

using engine::Bounds;
using engine::Mesh;
using engine::OcclusionBuffer;
using engine::Primitive;
using engine::PrimitiveType;
using engine::math::Vec3;

using rendertest::kHeight;
using rendertest::kWidth;
using rendertest::placed;

struct View {
    Vec3 eye;
    glm::mat4 view_projection;
    glm::mat4 inverse;
};

View view_from(Vec3 eye, Vec3 target, float near_clip = 0.3f, float fov = 60.0f) {
    const glm::mat4 vp = rendertest::view_projection(eye, target, near_clip, fov);
    return {eye, vp, glm::inverse(vp)};
}

Bounds box_at(Vec3 centre, Vec3 half) {
    Bounds b;
    b.min = centre - half;
    b.max = centre + half;
    return b;
}

// A shape as the renderer draws it: its triangles, placed.
struct Solid {
    Primitive primitive;
    glm::mat4 model;
};

// What the graphics card would leave in the depth buffer at a pixel centre: the nearest triangle
// facing the eye along the ray through it, nearer than the far plane and not nearer than the near
// plane; as depth -1..1.
class RayCaster {
public:
    RayCaster(const View& view, const std::vector<Solid>& solids) : view_(view) {
        for (const Solid& s : solids) {
            const Mesh mesh = s.primitive.build();
            for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
                Triangle t;
                for (int k = 0; k < 3; ++k)
                    t.p[k] = Vec3(s.model *
                                  glm::vec4(mesh.positions[mesh.indices[i + static_cast<size_t>(k)]], 1));
                triangles_.push_back(t);
            }
        }
    }

    Vec3 ray(float px, float py) const {
        const glm::vec4 far = view_.inverse * glm::vec4(px / kWidth * 2 - 1, py / kHeight * 2 - 1, 1, 1);
        return glm::normalize(Vec3(far) / far.w - view_.eye);
    }
    float depth_at(Vec3 point) const {
        const glm::vec4 c = view_.view_projection * glm::vec4(point, 1);
        return c.z / c.w;
    }
    std::optional<float> nearest(float px, float py) const {
        const Vec3 dir = ray(px, py);
        std::optional<float> best;
        for (const Triangle& t : triangles_) {
            const Vec3 n = glm::cross(t.p[1] - t.p[0], t.p[2] - t.p[0]);
            if (glm::dot(n, view_.eye - t.p[0]) <= 0) continue;  // turned away: culled
            const Vec3 e1 = t.p[1] - t.p[0], e2 = t.p[2] - t.p[0], h = glm::cross(dir, e2);
            const float det = glm::dot(e1, h);
            if (std::abs(det) < 1e-9f) continue;
            const Vec3 s = view_.eye - t.p[0];
            const float u = glm::dot(s, h) / det;
            const Vec3 q = glm::cross(s, e1);
            const float v = glm::dot(dir, q) / det;
            if (u < 0 || v < 0 || u + v > 1) continue;
            const float dist = glm::dot(e2, q) / det;
            if (dist <= 0) continue;
            const float z = depth_at(view_.eye + dir * dist);
            if (z < -1 || z > 1) continue;
            if (!best || z < *best) best = z;
        }
        return best;
    }

private:
    struct Triangle {
        Vec3 p[3];
    };
    View view_;
    std::vector<Triangle> triangles_;
};

// Where the ray through a pixel centre enters a box (depth), if it meets it in front of the eye.
std::optional<float> enters(const RayCaster& rays, const View& view, const Bounds& b, float px, float py) {
    const Vec3 dir = rays.ray(px, py);
    float t0 = 0, t1 = 1e9f;
    for (int a = 0; a < 3; ++a) {
        if (std::abs(dir[a]) < 1e-12f) {
            if (view.eye[a] < b.min[a] || view.eye[a] > b.max[a]) return std::nullopt;
            continue;
        }
        float ta = (b.min[a] - view.eye[a]) / dir[a], tb = (b.max[a] - view.eye[a]) / dir[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta), t1 = std::min(t1, tb);
    }
    if (t0 > t1) return std::nullopt;
    return rays.depth_at(view.eye + dir * t0);
}

// Whether any pixel of a box would show past the solids (pixel centres, as the card samples).
bool shows(const RayCaster& rays, const View& view, const Bounds& b) {
    // The pixels its corners span, or all of them when it reaches behind the eye.
    int x0 = 0, y0 = 0, x1 = kWidth - 1, y1 = kHeight - 1;
    bool in_front = true;
    float lo_x = 1e9f, hi_x = -1e9f, lo_y = 1e9f, hi_y = -1e9f;
    for (int k = 0; k < 8; ++k) {
        const glm::vec4 c =
            view.view_projection *
            glm::vec4(k & 1 ? b.max.x : b.min.x, k & 2 ? b.max.y : b.min.y, k & 4 ? b.max.z : b.min.z, 1);
        if (c.w <= 0.01f) in_front = false;
        lo_x = std::min(lo_x, (c.x / c.w + 1) * 0.5f * kWidth),
        hi_x = std::max(hi_x, (c.x / c.w + 1) * 0.5f * kWidth);
        lo_y = std::min(lo_y, (c.y / c.w + 1) * 0.5f * kHeight),
        hi_y = std::max(hi_y, (c.y / c.w + 1) * 0.5f * kHeight);
    }
    if (in_front) {
        x0 = std::max(0, static_cast<int>(lo_x) - 1), x1 = std::min(kWidth - 1, static_cast<int>(hi_x) + 1);
        y0 = std::max(0, static_cast<int>(lo_y) - 1), y1 = std::min(kHeight - 1, static_cast<int>(hi_y) + 1);
    }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const std::optional<float> box = enters(rays, view, b, px, py);
            if (!box || *box > 1) continue;
            const std::optional<float> solid = rays.nearest(px, py);
            if (!solid || *box <= *solid) return true;
        }
    return false;
}

OcclusionBuffer buffer_of(const View& view, const std::vector<Solid>& solids) {
    OcclusionBuffer buffer;
    buffer.begin(view.view_projection, kWidth, kHeight);
    for (const Solid& s : solids) {
        const Mesh mesh = s.primitive.build();
        buffer.add_solid(s.primitive.type, mesh.bounds, s.primitive.segments, s.model, view.eye);
    }
    return buffer;
}

Primitive shape(PrimitiveType type, Vec3 size, float radius = 0.5f, float height = 2.0f, int segments = 12) {
    Primitive p;
    p.type = type;
    p.size = size;
    p.radius = radius;
    p.height = height;
    p.segments = segments;
    return p;
}

TEST(OcclusionBuffer, HidesOnlyWhatNoPixelShowsAndMostOfWhatIsHidden) {
    // Random rooms: walls, a floor and round shapes (trees, posts, rocks) at random angles and
    // sizes, and boxes scattered among and behind them, seen from random places.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0, 1);
    const auto range = [&](float a, float b) { return a + (b - a) * unit(rng); };
    int hidden_truly = 0, hidden_found = 0, boxes = 0;
    for (int scene = 0; scene < 12; ++scene) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        std::vector<Solid> solids;
        solids.push_back({shape(PrimitiveType::Plane, Vec3(60, 0, 60)), placed(Vec3(0, 0, 0))});
        for (int k = 0; k < 4; ++k)
            solids.push_back({shape(PrimitiveType::Box, Vec3(range(3, 12), range(2, 5), range(0.1f, 0.6f))),
                              placed(Vec3(range(-8, 8), 1.5f, range(4, 14)), Vec3(0, range(-60, 60), 0))});
        const PrimitiveType round[] = {PrimitiveType::Cylinder, PrimitiveType::Cone, PrimitiveType::Sphere,
                                       PrimitiveType::Capsule};
        for (int k = 0; k < 6; ++k)
            solids.push_back(
                {shape(round[k % 4], Vec3(1), range(0.4f, 1.5f), range(1.5f, 4), 6 + 2 * (k % 5)),
                 placed(Vec3(range(-8, 8), 1.5f, range(3, 12)), Vec3(range(-20, 20), range(0, 360), 0),
                        Vec3(range(0.6f, 1.5f), range(0.6f, 1.5f), range(0.6f, 1.5f)))});
        // A wall or floor seen from behind hides nothing: one is upside down.
        solids.push_back(
            {shape(PrimitiveType::Plane, Vec3(8, 0, 8)), placed(Vec3(0, 4, 8), Vec3(180, 0, 0))});
        const View view = view_from(Vec3(range(-2, 2), range(0.5f, 3), range(-4, 0)),
                                    Vec3(range(-3, 3), range(0, 2), 12), range(0.05f, 0.5f));
        const RayCaster rays(view, solids);
        const OcclusionBuffer buffer = buffer_of(view, solids);
        for (int k = 0; k < 30; ++k) {
            const Bounds b = box_at(Vec3(range(-12, 12), range(0.2f, 4), range(2, 30)),
                                    Vec3(range(0.05f, 1), range(0.05f, 1), range(0.05f, 1)));
            const bool shown = shows(rays, view, b);
            const bool hid = buffer.hides(b);
            ++boxes;
            EXPECT_FALSE(hid && shown) << "box at " << b.center().x << ", " << b.center().y << ", "
                                       << b.center().z << " shows but was hidden";
            hidden_truly += !shown;
            hidden_found += hid && !shown;
        }
    }
    // Cells are squares of two pixels here and round shapes stand in by a section: most of what is
    // hidden is found, not all.
    EXPECT_GT(hidden_truly, boxes / 5) << "the scenes hide too little to tell";
    EXPECT_GT(hidden_found, hidden_truly * 3 / 5) << hidden_found << " of " << hidden_truly << " found";
}

TEST(OcclusionBuffer, AWallHidesWhatIsBehindItAndNothingPastItsEnds) {
    // A wall 6 wide, 4 high, 5 units ahead.
    const View view = view_from(Vec3(0, 1.5f, 0), Vec3(0, 1.5f, 10));
    const std::vector<Solid> wall = {{shape(PrimitiveType::Box, Vec3(6, 4, 0.3f)), placed(Vec3(0, 2, 5))}};
    const OcclusionBuffer buffer = buffer_of(view, wall);
    const RayCaster rays(view, wall);
    struct Case {
        const char* what;
        Bounds box;
        bool hidden;
        bool seen = true;  // in the view (else never hidden: it is not drawn anyway)
    };
    const Case cases[] = {
        {"behind it", box_at(Vec3(0, 1, 9), Vec3(0.5f)), true},
        {"far behind it, small", box_at(Vec3(1, 1.5f, 40), Vec3(0.1f)), true},
        {"peeking past its end", box_at(Vec3(7.4f, 1, 12), Vec3(0.5f)), false},
        {"over its top", box_at(Vec3(0, 7, 10), Vec3(0.3f)), false},
        {"in front of it", box_at(Vec3(0, 1, 3), Vec3(0.5f)), false},
        {"touching its face", box_at(Vec3(0, 1, 4.5f), Vec3(0.35f)), false},
        {"reaching the eye", box_at(Vec3(0, 1.5f, 0.2f), Vec3(0.5f)), false},
        {"behind the eye", box_at(Vec3(0, 1.5f, -5), Vec3(0.5f)), false, false},
    };
    for (const Case& c : cases) {
        if (c.seen) {
            ASSERT_EQ(shows(rays, view, c.box), !c.hidden) << c.what << ": the case is not what it says";
        }
        EXPECT_EQ(buffer.hides(c.box), c.hidden) << c.what;
    }

    // Nothing added, nothing hidden.
    OcclusionBuffer empty;
    empty.begin(view.view_projection, kWidth, kHeight);
    EXPECT_FALSE(empty.hides(cases[0].box));
}

TEST(OcclusionBuffer, FacesHideOnlyFromTheSideTheyFace) {
    // A floor at y = 0 (a plane faces +y) with a box under it.
    const Bounds under = box_at(Vec3(0, -2, 8), Vec3(0.5f));
    const std::vector<Solid> floor = {{shape(PrimitiveType::Plane, Vec3(40, 0, 40)), placed(Vec3(0, 0, 8))}};
    const View above = view_from(Vec3(0, 3, 0), Vec3(0, -2, 8));
    const View below = view_from(Vec3(0, -3, 0), Vec3(0, 2, 8));
    EXPECT_TRUE(buffer_of(above, floor).hides(under));
    const Bounds over = box_at(Vec3(0, 2, 8), Vec3(0.5f));
    EXPECT_FALSE(buffer_of(below, floor).hides(over)) << "seen from below the floor is not drawn";
    // Turned upside down it hides from below instead.
    const std::vector<Solid> ceiling = {
        {shape(PrimitiveType::Plane, Vec3(40, 0, 40)), placed(Vec3(0, 0, 8), Vec3(180, 0, 0))}};
    EXPECT_FALSE(buffer_of(above, ceiling).hides(under));
    EXPECT_TRUE(buffer_of(below, ceiling).hides(over));
}

TEST(OcclusionBuffer, AWallCutByTheNearPlaneStillHidesWhatIsBehindIt) {
    // Standing against a long wall and looking along it at a slant: most of it lies ahead, its near
    // end behind the eye.
    const View view = view_from(Vec3(0, 1.5f, 0), Vec3(3, 1.5f, 10), 0.3f);
    const std::vector<Solid> wall = {{shape(PrimitiveType::Box, Vec3(0.3f, 4, 40)), placed(Vec3(1, 2, 10))}};
    const OcclusionBuffer buffer = buffer_of(view, wall);
    const RayCaster rays(view, wall);
    const Bounds behind = box_at(Vec3(5, 1.5f, 12), Vec3(0.5f));
    const Bounds beside = box_at(Vec3(-1, 1.5f, 12), Vec3(0.5f));
    ASSERT_FALSE(shows(rays, view, behind));
    ASSERT_TRUE(shows(rays, view, beside));
    EXPECT_TRUE(buffer.hides(behind));
    EXPECT_FALSE(buffer.hides(beside));
}

TEST(OcclusionBuffer, SectionsOfRoundShapesLieInsideTheirMeshesAndSpanMostOfThem) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> unit(-1, 1);
    const PrimitiveType types[] = {PrimitiveType::Cylinder, PrimitiveType::Cone, PrimitiveType::Sphere,
                                   PrimitiveType::Capsule};
    for (PrimitiveType type : types) {
        for (int segments : {3, 4, 6, 7, 8, 12, 24, 64}) {
            for (float height : {0.4f, 2.0f, 5.0f}) {
                SCOPED_TRACE(std::string(engine::primitive_type_name(type)) + " of " +
                             std::to_string(segments) + " segments, " + std::to_string(height) + " high");
                const Primitive p = shape(type, Vec3(1), 0.8f, height, segments);
                const Mesh mesh = p.build();
                for (int k = 0; k < 10; ++k) {
                    const Vec3 eye = glm::normalize(Vec3(unit(rng), 0.5f * unit(rng), unit(rng))) * 10.0f;
                    Vec3 corners[OcclusionBuffer::kMaxFaceCorners];
                    const int n = OcclusionBuffer::inner_section(type, mesh.bounds, segments, eye, corners);
                    ASSERT_GE(n, 3);
                    // Inside: behind the plane of every triangle (the shapes are convex).
                    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
                        const Vec3 a = mesh.positions[mesh.indices[t]];
                        const Vec3 nrm = glm::cross(mesh.positions[mesh.indices[t + 1]] - a,
                                                    mesh.positions[mesh.indices[t + 2]] - a);
                        if (glm::length(nrm) < 1e-9f) continue;
                        for (int c = 0; c < n; ++c)
                            ASSERT_LE(glm::dot(glm::normalize(nrm), corners[c] - a), 1e-5f) << "corner " << c;
                    }
                    // Wide: across the line of sight its corners reach at least 60 % of the radius
                    // to each side (a triangle's inner circle holds half of it).
                    const Vec3 side = glm::normalize(glm::cross(Vec3(0, 1, 0), eye));
                    float left = 0, right = 0;
                    for (int c = 0; c < n; ++c) {
                        left = std::min(left, glm::dot(corners[c], side));
                        right = std::max(right, glm::dot(corners[c], side));
                    }
                    const float least = segments >= 6 ? 0.6f : 0.3f;
                    EXPECT_GT(right, least * 0.8f);
                    EXPECT_LT(left, -least * 0.8f);
                }
            }
        }
    }
    // Boxes and planes give their own faces.
    Vec3 corners[OcclusionBuffer::kMaxFaceCorners];
    EXPECT_EQ(
        OcclusionBuffer::inner_section(PrimitiveType::Box, box_at(Vec3(0), Vec3(1)), 24, Vec3(5), corners),
        0);
}

}  // namespace
