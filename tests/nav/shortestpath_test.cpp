// Paths across a field of boxes are as short as the ground allows. The reference is worked out
// from the boxes alone: every box grown by the agent's radius is a rectangle, and the shortest way
// among rectangles runs straight between their corners (a visibility graph, searched in full).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/math/random.h"
#include "engine/nav/navmeshagent.h"
#include "engine/nav/navmeshsystem.h"
#include "engine/physics/boxcollider.h"
#include "engine/physics/physicsworld.h"
#include "support/enginefixture.h"

namespace {

using engine::math::Vec3;

// A box seen from above, grown by the agent's radius: centre, half sizes, and its axes.
struct Rect {
    float cx, cz, hx, hz, ux, uz;  // (ux, uz) is its local x axis; local z is (-uz, ux)
    // Local coordinates of a world point.
    void local(float x, float z, float* lx, float* lz) const {
        x -= cx;
        z -= cz;
        *lx = x * ux + z * uz;
        *lz = -x * uz + z * ux;
    }
    bool inside(float x, float z, float shrink) const {
        float lx, lz;
        local(x, z, &lx, &lz);
        return std::abs(lx) < hx - shrink && std::abs(lz) < hz - shrink;
    }
    // Whether the segment a-b passes through the inside (not just along the edge).
    bool blocks(float ax, float az, float bx, float bz) const {
        float x0, z0, x1, z1;
        local(ax, az, &x0, &z0);
        local(bx, bz, &x1, &z1);
        const float ex = hx - 1e-3f, ez = hz - 1e-3f;
        float t0 = 0, t1 = 1;
        auto clip = [&](float p, float d, float e) {  // keeps -e < p + t d < e
            if (std::abs(d) < 1e-9f) return std::abs(p) < e;
            float ta = (-e - p) / d, tb = (e - p) / d;
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            return t0 < t1;
        };
        return clip(x0, x1 - x0, ex) && clip(z0, z1 - z0, ez);
    }
};

class ShortestPath : public nstest::EngineFixture {
protected:
    static constexpr float kRadius = 0.5f;  // the bake's agent radius

    void SetUp() override {
        EngineFixture::SetUp();
        engine_->add_system(std::make_unique<engine::PhysicsWorld>());
        nav_ = engine_->add_system(std::make_unique<engine::NavMeshSystem>());
    }
    void box(Vec3 pos, Vec3 size, float yaw, bool obstacle = true) {
        auto* o = make("Box");
        o->transform().set_position(pos);
        o->transform().set_euler_angles({0, yaw, 0});
        o->add_component<engine::BoxCollider>()->set_size(size);
        if (!obstacle) return;
        // The engine's yaw turns local x towards -z: x' = x cos + z sin, z' = -x sin + z cos.
        const float a = yaw * engine::math::kDeg2Rad;
        rects_.push_back(
            {pos.x, pos.z, size.x / 2 + kRadius, size.z / 2 + kRadius, std::cos(a), -std::sin(a)});
    }
    // 300 boxes scattered over a 120 x 120 floor, off a ring of radius 30 (26 to 34), none low
    // enough to step on.
    void field(uint64_t seed) {
        box({0, -0.5f, 0}, {120, 1, 120}, 0, false);
        engine::RandomGenerator rng(seed);
        for (int i = 0; i < 300; ++i) {
            const Vec3 size(rng.range(0.5f, 3.0f), rng.range(0.5f, 3.0f), rng.range(0.5f, 3.0f));
            float x = 0, z = 0;
            do {
                x = rng.range(-55.0f, 55.0f);
                z = rng.range(-55.0f, 55.0f);
            } while (std::fabs(std::hypot(x, z) - 30.0f) < 4.0f);
            box({x, size.y / 2, z}, size, rng.range(0.0f, 90.0f));
        }
    }
    bool free(float x, float z) const {
        return std::none_of(rects_.begin(), rects_.end(),
                            [&](const Rect& r) { return r.inside(x, z, 1e-3f); });
    }
    bool visible(float ax, float az, float bx, float bz) const {
        return std::none_of(rects_.begin(), rects_.end(),
                            [&](const Rect& r) { return r.blocks(ax, az, bx, bz); });
    }
    // The shortest way from a to b among the grown boxes (on the floor, y ignored).
    float reference(Vec3 a, Vec3 b) const {
        std::vector<std::pair<float, float>> nodes{{a.x, a.z}, {b.x, b.z}};
        for (const Rect& r : rects_)
            for (float sx : {-1.0f, 1.0f})
                for (float sz : {-1.0f, 1.0f}) {
                    // Just outside the corner, so the corner itself is not inside its own box.
                    const float lx = sx * (r.hx + 1e-3f), lz = sz * (r.hz + 1e-3f);
                    const float x = r.cx + lx * r.ux - lz * r.uz, z = r.cz + lx * r.uz + lz * r.ux;
                    if (free(x, z)) nodes.push_back({x, z});
                }
        const size_t n = nodes.size();
        std::vector<float> dist(n, std::numeric_limits<float>::infinity());
        std::vector<bool> done(n, false);
        dist[0] = 0;
        for (;;) {
            size_t u = n;
            for (size_t i = 0; i < n; ++i)
                if (!done[i] && (u == n || dist[i] < dist[u])) u = i;
            if (u == n || u == 1 || std::isinf(dist[u])) break;
            done[u] = true;
            for (size_t v = 0; v < n; ++v) {
                if (done[v]) continue;
                const float d =
                    std::hypot(nodes[v].first - nodes[u].first, nodes[v].second - nodes[u].second);
                if (dist[u] + d < dist[v] &&
                    visible(nodes[u].first, nodes[u].second, nodes[v].first, nodes[v].second))
                    dist[v] = dist[u] + d;
            }
        }
        return dist[1];
    }
    // Along the path's corners; -1 when there is none or it stops short of `b`.
    float path_length(Vec3 a, Vec3 b) const {
        std::vector<Vec3> corners;
        if (!nav_->calculate_path(a, b, &corners) || corners.empty()) return -1;
        if (glm::length(corners.back() - b) > 0.1f) return -1;  // stopped short of the goal
        float length = 0;
        for (size_t i = 1; i < corners.size(); ++i) length += glm::length(corners[i] - corners[i - 1]);
        return length;
    }

    engine::NavMeshSystem* nav_ = nullptr;
    std::vector<Rect> rects_;
};

// Pairs across the field, several of which went round far more boxes than they had to (up to 1.7
// times the shortest). The mesh keeps a radius from the boxes only to its cells and simplifies its
// outlines, so a path may come out a little shorter or longer than the reference. The field spans
// several tiles, so paths cross tile borders.
TEST_F(ShortestPath, PathsAcrossAFieldOfBoxesAreNearTheShortest) {
    field(7);
    ASSERT_TRUE(nav_->bake());
    ASSERT_GT(nav_->tile_count(), 1);
    const struct {
        Vec3 from, to;
    } pairs[] = {
        {{-50, 0, -50}, {-50, 0, 50}}, {{-50, 0, 50}, {-50, 0, -50}}, {{-50, 0, 10}, {-10, 0, -50}},
        {{50, 0, 10}, {50, 0, 0}},     {{0, 0, 50}, {-50, 0, 0}},     {{-50, 0, -50}, {-9.5f, 0, 50}},
        {{0, 0, 10}, {-50, 0, -50}},   {{20, 0, -50}, {-50, 0, 0}},   {{50, 0, -50}, {-50, 0, 50}},
        {{-50, 0, -50}, {50, 0, -50}},
    };
    for (const auto& pair : pairs) {
        Vec3 a, b;
        ASSERT_TRUE(nav_->sample_position(pair.from, 3, &a) && nav_->sample_position(pair.to, 3, &b));
        ASSERT_TRUE(free(a.x, a.z) && free(b.x, b.z));  // the fixture's ends are off the boxes
        const float shortest = reference(a, b);
        const float length = path_length(a, b);
        SCOPED_TRACE(::testing::Message() << "from " << a.x << ", " << a.z << " to " << b.x << ", " << b.z
                                          << ": reference " << shortest << ", path " << length);
        ASSERT_GT(length, 0);
        EXPECT_LT(length, shortest * 1.03f + 0.3f);
        EXPECT_GT(length, shortest * 0.97f - 0.3f);
    }
}

// The agent plans with the same search: its remaining distance is the short way, not a detour.
TEST_F(ShortestPath, AnAgentPlansTheShortWayAcrossTheField) {
    field(7);
    ASSERT_TRUE(nav_->bake());
    auto* o = make("Agent");
    o->transform().set_position({-50, 0, -50});
    auto* agent = o->add_component<engine::NavMeshAgent>();
    Vec3 a, b;
    ASSERT_TRUE(nav_->sample_position({-50, 0, -50}, 3, &a) && nav_->sample_position({-50, 0, 50}, 3, &b));
    ASSERT_TRUE(agent->set_destination(b));
    const float shortest = reference(a, b);
    EXPECT_LT(agent->remaining_distance(), shortest * 1.03f + 0.3f) << "reference " << shortest;
    EXPECT_GT(agent->remaining_distance(), shortest * 0.97f - 0.3f) << "reference " << shortest;
}

// A goal walled in: the path goes to the nearest place that can be reached, outside the wall
// nearest the goal, and the agent still has a way to walk.
TEST_F(ShortestPath, AGoalThatCannotBeReachedGivesTheWayToTheNearestPlace) {
    box({0, -0.5f, 0}, {40, 1, 40}, 0, false);
    // A pen from x 5 to 15 and z -5 to 5, walls 1 thick and 3 high; the goal is inside, nearer
    // its west wall (x 5) than any other.
    box({10, 1.5f, -5}, {11, 3, 1}, 0);
    box({10, 1.5f, 5}, {11, 3, 1}, 0);
    box({5, 1.5f, 0}, {1, 3, 11}, 0);
    box({15, 1.5f, 0}, {1, 3, 11}, 0);
    ASSERT_TRUE(nav_->bake());
    std::vector<Vec3> corners;
    ASSERT_TRUE(nav_->calculate_path({-10, 0, 0}, {7.5f, 0, 0}, &corners));
    ASSERT_FALSE(corners.empty());
    EXPECT_NEAR(corners.back().x, 4.5f - kRadius, 0.6f);  // against the pen's west wall, outside
    EXPECT_NEAR(corners.back().z, 0.0f, 0.6f);
    auto* o = make("Agent");
    o->transform().set_position({-10, 0, 0});
    auto* agent = o->add_component<engine::NavMeshAgent>();
    EXPECT_TRUE(agent->set_destination({7.5f, 0, 0}));
    EXPECT_NEAR(agent->remaining_distance(), glm::length(corners.back() - corners.front()), 0.6f);
}

}  // namespace
