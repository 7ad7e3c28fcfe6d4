/*
 * Blends animation clips into one pose and writes it to the scene's transforms. BindingCache
 * resolves a clip's track paths and hands back targets in track order; PoseBlender::add() relies
 * on that shared index to sum weighted samples per target, and apply() divides the sums out and
 * writes them. Entries last until clear(), so a fresh pose takes clear(), then add() for its
 * clips, then apply().
 */
#include "engine/anim/pose.h"

#include "engine/core/log.h"
#include "engine/render/meshrenderer.h"

namespace engine::anim {

// A path that finds nothing is warned about when the clip is first bound and kept as null, so
// entry i still belongs to track i. The returned reference lasts only until another clip is added
// or clear() runs.
const std::vector<Transform*>& BindingCache::targets(const AnimationClip& clip, Transform& root) {
    for (auto& b : bindings_)
        if (b.first == &clip) return b.second;
    std::vector<Transform*> out;
    out.reserve(clip.tracks().size());
    for (const auto& track : clip.tracks()) {
        Transform* t = track.path.empty() ? &root : root.find(track.path);
        if (!t)
            Log::warning("animation clip '" + clip.name() + "': no object '" + track.path + "' under " +
                         root.game_object().path());
        out.push_back(t);
    }
    bindings_.emplace_back(&clip, std::move(out));
    return bindings_.back().second;
}

namespace {
bool meshes_only(const Transform& t) {
    const GameObject& o = t.game_object();
    const std::vector<Component*> comps = o.components();
    if (comps.empty() && t.child_count() == 0) return false;  // an empty point: a socket, a marker
    for (Component* c : comps)
        if (!dynamic_cast<MeshRenderer*>(c)) return false;
    for (size_t i = 0; i < t.child_count(); ++i)
        if (!meshes_only(*t.child(i))) return false;
    return true;
}
}  // namespace

const std::vector<char>& BindingCache::mesh_only(const AnimationClip& clip, Transform& root) {
    if (mesh_only_version_ != GameObject::hierarchy_version()) {
        mesh_only_.clear();
        mesh_only_version_ = GameObject::hierarchy_version();
    }
    for (auto& m : mesh_only_)
        if (m.first == &clip) return m.second;
    const std::vector<Transform*>& to = targets(clip, root);
    std::vector<char> out(to.size(), 0);
    for (size_t i = 0; i < to.size(); ++i)
        out[i] = to[i] && clip.tracks()[i].active.empty() && meshes_only(*to[i]);
    mesh_only_.emplace_back(&clip, std::move(out));
    return mesh_only_.back().second;
}

PoseBlender::Entry& PoseBlender::entry(Transform* t) {
    for (auto& e : entries_)
        if (e.target == t) return e;
    entries_.push_back(Entry{});
    entries_.back().target = t;
    return entries_.back();
}

void PoseBlender::add(const AnimationClip& clip, const std::vector<Transform*>& targets, float t, float w,
                      const std::vector<char>* mask, char keep) {
    if (w <= 0) return;
    const auto& tracks = clip.tracks();
    for (size_t i = 0; i < tracks.size() && i < targets.size(); ++i) {
        Transform* target = targets[i];
        if (!target || (mask && i < mask->size() && (*mask)[i] != keep)) continue;
        const AnimationTrack& track = tracks[i];
        Entry& e = entry(target);
        if (!track.position.empty()) {
            e.pos += track.position_at(t) * w;
            e.pos_w += w;
        }
        if (!track.rotation.empty()) {
            math::Quat q = track.rotation_at(t);
            glm::vec4 v(q.x, q.y, q.z, q.w);
            // q and -q are the same rotation, but summed with opposite signs they would cancel.
            // Flipping the sample to the side of the running sum prevents that.
            if (e.rot_w > 0 && glm::dot(v, e.rot) < 0) v = -v;
            e.rot += v * w;
            e.rot_w += w;
        }
        // The strict comparison lets the clip added first win a tie; active_w starts at -1, so the
        // first keyed sample is taken.
        if (!track.active.empty() && w > e.active_w) {
            e.active = track.active_at(t);
            e.active_w = w;
        }
    }
}

void PoseBlender::apply() {
    for (auto& e : entries_) {
        Transform* t = e.target;
        if (!alive(t)) continue;
        if (e.pos_w > 0) {
            // The weights need not add up to 1: x = 2 at weight 0.5 and x = 4 at weight 1.5 sum to
            // 7, and 7 / 2 gives 3.5.
            math::Vec3 p = e.pos / e.pos_w;
            if (p != t->local_position()) t->set_local_position(p);
        }
        // A sum of zero length has no direction to normalise, so the rotation stays as it is.
        if (e.rot_w > 0 && glm::dot(e.rot, e.rot) > 0) {
            glm::vec4 v = glm::normalize(e.rot);
            math::Quat q(v.w, v.x, v.y, v.z);
            if (q != t->local_rotation()) t->set_local_rotation(q);
        }
        if (e.active_w >= 0 && t->game_object().active_self() != e.active)
            t->game_object().set_active(e.active);
    }
}

}  // namespace engine::anim
