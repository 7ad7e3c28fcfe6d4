// Sampling a track at the edges of its keys: before the first, between, after the last, and a
// track of a single key after time 0 (which has no next key to move towards).

#include <gtest/gtest.h>

#include "engine/anim/animationclip.h"

namespace {

using engine::math::Vec3;

TEST(TrackEdges, ATrackHoldsItsFirstAndLastKeysOutsideThem) {
    // The two-key cases turn from identity to this, so half way between the keys the expected
    // rotation is 45 degrees.
    const engine::math::Quat turned = engine::math::euler(0, 90, 0);
    struct Case {
        const char* what;
        std::vector<engine::Vec3Key> position;
        std::vector<engine::QuatKey> rotation;
        float t;
        Vec3 position_at;
        engine::math::Quat rotation_at;
    };
    // The keys start at 0.5 or 1 and not at 0, so a sample at time 0 really falls before the first
    // key. In the half-way case t = 1.5 lies at fraction 0.5 between keys at 1 and 2, which gives
    // x = 0 + 0.5 * 2 = 1.
    const std::vector<Case> cases = {
        {"one key after 0, sampled before it",
         {{0.5f, Vec3(1, 2, 3)}},
         {{0.5f, turned}},
         0.0f,
         Vec3(1, 2, 3),
         turned},
        {"one key, sampled on it", {{0.5f, Vec3(1, 2, 3)}}, {{0.5f, turned}}, 0.5f, Vec3(1, 2, 3), turned},
        {"one key, sampled after it", {{0.5f, Vec3(1, 2, 3)}}, {{0.5f, turned}}, 9.0f, Vec3(1, 2, 3), turned},
        {"two keys, before the first",
         {{1, Vec3(0)}, {2, Vec3(2, 0, 0)}},
         {{1, engine::math::identity()}, {2, turned}},
         0.0f,
         Vec3(0),
         engine::math::identity()},
        {"two keys, half way",
         {{1, Vec3(0)}, {2, Vec3(2, 0, 0)}},
         {{1, engine::math::identity()}, {2, turned}},
         1.5f,
         Vec3(1, 0, 0),
         engine::math::euler(0, 45, 0)},
        {"two keys, after the last",
         {{1, Vec3(0)}, {2, Vec3(2, 0, 0)}},
         {{1, engine::math::identity()}, {2, turned}},
         5.0f,
         Vec3(2, 0, 0),
         turned},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::AnimationTrack track;
        track.position = c.position;
        track.rotation = c.rotation;
        Vec3 p = track.position_at(c.t);
        // Comparing the length of the difference covers the three axes with one tolerance.
        EXPECT_NEAR(glm::length(p - c.position_at), 0.0f, 1e-5f);
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped; 1 then means equal orientation.
        EXPECT_NEAR(std::abs(glm::dot(track.rotation_at(c.t), c.rotation_at)), 1.0f, 1e-5f);
    }
}

}  // namespace
