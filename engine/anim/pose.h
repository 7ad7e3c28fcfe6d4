#pragma once
// Sampling clips into a blended pose and writing it to the animated objects. Used by the animation
// components; not part of the game-facing interface.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/anim/animationclip.h"
#include "engine/core/object.h"

namespace engine::anim {

// The transforms that a clip's tracks drive under one animated object, resolved once per clip.
class BindingCache {
public:
    // Entry i is the target of track i, or null when the path names no object.
    const std::vector<Transform*>& targets(const AnimationClip& clip, Transform& root);
    // Entry i is 1 when track i only moves meshes: it keys no activation, and its target and every
    // object under it hold mesh renderers and nothing else (an object without one has children).
    // Nothing but drawing reads such a track's pose. Worked out again when the hierarchy changes.
    const std::vector<char>& mesh_only(const AnimationClip& clip, Transform& root);
    void clear() {
        bindings_.clear();
        mesh_only_.clear();
    }

private:
    std::vector<std::pair<const AnimationClip*, std::vector<Transform*>>> bindings_;
    std::vector<std::pair<const AnimationClip*, std::vector<char>>> mesh_only_;
    uint64_t mesh_only_version_ = 0;
};

// Collects weighted samples of several clips and writes their blend.
class PoseBlender {
public:
    void clear() { entries_.clear(); }
    // Adds `clip` sampled at clip time `t` (seconds) with weight `w`. With `mask`, only the tracks
    // whose entry in it equals `keep` are added.
    void add(const AnimationClip& clip, const std::vector<Transform*>& targets, float t, float w,
             const std::vector<char>* mask = nullptr, char keep = 0);
    // Writes every channel that some added clip keys; values that did not change are left alone, and
    // activation follows the clip with the greatest weight.
    void apply();

private:
    struct Entry {
        Transform* target = nullptr;
        math::Vec3 pos{0.0f};
        float pos_w = 0;
        glm::vec4 rot{0.0f};  // weighted sum of sign-aligned quaternions (x, y, z, w)
        float rot_w = 0;
        bool active = true;
        float active_w = -1;
    };
    Entry& entry(Transform* t);
    std::vector<Entry> entries_;
};

}  // namespace engine::anim
