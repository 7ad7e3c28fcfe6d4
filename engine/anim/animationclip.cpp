/*
 * Turns a JSON clip document into an AnimationClip and computes the values its tracks have at a
 * given time. parse() checks the document, reading each track through read_track(), and yields
 * either a complete clip or a message naming the field at fault; the track readers return that
 * message as a string, empty for success. In playback, wrap_time() maps elapsed time into the
 * clip, and the track samplers look up the last key at or before a time. That search needs keys in
 * time order, which the readers enforce.
 */
#include "engine/anim/animationclip.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/jsonasset.h"

namespace engine {

namespace {

// Index of the last key at or before `t` (0 when `t` is before the first key).
template <class K>
size_t key_before(const std::vector<K>& keys, float t) {
    // upper_bound finds the first key later than t, and the one before it is wanted. Of keys with
    // equal times the last is taken: times 0, 0.5, 0.5, 1 at t = 0.5 give index 2, so two keys at
    // one time make a jump.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const K& k) { return v < k.t; });
    return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

// Fraction between key i and key i + 1 at time t, or -1 when t is past the last key.
template <class K>
float key_fraction(const std::vector<K>& keys, size_t i, float t) {
    if (i + 1 >= keys.size()) return -1.0f;
    float span = keys[i + 1].t - keys[i].t;
    // Two keys at one time leave no span to divide by; the later key counts as reached.
    if (span <= 0) return 1.0f;
    return std::clamp((t - keys[i].t) / span, 0.0f, 1.0f);
}

std::string where(const std::string& field, const std::string& what) {
    return "field '" + field + "': " + what;
}

// Times and values of keys: numbers a float holds with room to interpolate between them.
bool is_bounded_number(const nlohmann::json& j) {
    return j.is_number() && std::fabs(j.get<double>()) <= 1e9;
}

// Reads keys [t, ...values]; `width` numbers after the time.
std::string read_vec_keys(const nlohmann::json& j, const std::string& field, std::vector<Vec3Key>* out) {
    if (!j.is_array()) return where(field, "expected a list of keys [t, x, y, z]");
    for (size_t i = 0; i < j.size(); ++i) {
        const auto& k = j[i];
        bool ok = k.is_array() && k.size() == 4;
        for (size_t n = 0; ok && n < 4; ++n) ok = is_bounded_number(k[n]);
        if (!ok) return where(field, "key " + std::to_string(i) + ": expected [t, x, y, z]");
        Vec3Key key;
        key.t = k[0].get<float>();
        key.v = math::Vec3(k[1].get<float>(), k[2].get<float>(), k[3].get<float>());
        // Equal times are allowed, but a decreasing one would break the binary search in
        // key_before().
        if (!out->empty() && key.t < out->back().t)
            return where(field, "key " + std::to_string(i) + ": times must not decrease");
        out->push_back(key);
    }
    return {};
}

std::string read_track(const nlohmann::json& j, const std::string& label, AnimationTrack* track) {
    if (!j.is_object()) return where(label, "expected an object with position, rotation or active keys");
    if (j.contains("position")) {
        std::string err = read_vec_keys(j["position"], label + ".position", &track->position);
        if (!err.empty()) return err;
    }
    if (j.contains("rotation")) {
        std::vector<Vec3Key> euler;
        std::string err = read_vec_keys(j["rotation"], label + ".rotation", &euler);
        if (!err.empty()) return err;
        // Angles become quaternions at load, so the path between two keys depends only on the two
        // orientations: a key at 0 followed by one at 270 degrees about the same axis turns 90
        // degrees backwards. A longer turn needs keys in between, less than 180 degrees apart.
        for (const auto& k : euler) track->rotation.push_back({k.t, math::euler(k.v)});
        // Each key takes the sign nearer its predecessor, so interpolation turns the shorter way.
        for (size_t i = 1; i < track->rotation.size(); ++i)
            if (glm::dot(track->rotation[i - 1].q, track->rotation[i].q) < 0)
                track->rotation[i].q = -track->rotation[i].q;
    }
    if (j.contains("active")) {
        const auto& a = j["active"];
        if (!a.is_array()) return where(label + ".active", "expected a list of keys [t, on]");
        for (size_t i = 0; i < a.size(); ++i) {
            const auto& k = a[i];
            if (!k.is_array() || k.size() != 2 || !is_bounded_number(k[0]) || !k[1].is_boolean())
                return where(label + ".active", "key " + std::to_string(i) + ": expected [t, true|false]");
            BoolKey key{k[0].get<float>(), k[1].get<bool>()};
            if (!track->active.empty() && key.t < track->active.back().t)
                return where(label + ".active", "key " + std::to_string(i) + ": times must not decrease");
            track->active.push_back(key);
        }
    }
    // A misspelled key fails the load by name instead of being silently dropped.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "path" && it.key() != "position" && it.key() != "rotation" && it.key() != "active")
            return where(label + "." + it.key(), "unknown key (expected position, rotation or active)");
    return {};
}

}  // namespace

// Before the first key and after the last a track holds that key's value; a track of one key
// holds it throughout (there is no next key to move towards).
math::Vec3 AnimationTrack::position_at(float t) const {
    // t lies before key i only when it is before the first key. With z = 0 at 0 s and z = -0.05 at
    // 0.25 s, t = 0.1 gives a fraction of 0.4 and z = -0.02.
    size_t i = key_before(position, t);
    if (t < position[i].t || i + 1 >= position.size()) return position[i].v;
    float f = key_fraction(position, i, t);
    if (f < 0) return position[i].v;
    return position[i].v + (position[i + 1].v - position[i].v) * f;
}

math::Quat AnimationTrack::rotation_at(float t) const {
    size_t i = key_before(rotation, t);
    if (t < rotation[i].t || i + 1 >= rotation.size()) return rotation[i].q;
    float f = key_fraction(rotation, i, t);
    if (f < 0) return rotation[i].q;
    // Normalized so that rounding in the interpolation does not leave the quaternion off unit
    // length.
    return glm::normalize(glm::slerp(rotation[i].q, rotation[i + 1].q, f));
}

bool AnimationTrack::active_at(float t) const {
    // Activation switches exactly at a key: with true at 0 and false at 0.1, t = 0.05 gives true
    // and t = 0.1 already gives false.
    return active[key_before(active, t)].v;
}

AnimationClip::AnimationClip(std::string name, float length, WrapMode wrap,
                             std::vector<AnimationTrack> tracks)
    : name_(std::move(name)), length_(std::max(0.0f, length)), wrap_(wrap), tracks_(std::move(tracks)) {}

float AnimationClip::wrap_time(double t, WrapMode mode) const {
    // A zero length must not reach fmod, which would return NaN.
    if (length_ <= 0) return 0.0f;
    if (mode == WrapMode::Loop) {
        // fmod keeps the sign of t, so a time below 0, as in reverse play, is moved up by one
        // length: with length 0.5, t = 1.2 gives 0.2 and t = -0.1 gives 0.4.
        double w = std::fmod(t, static_cast<double>(length_));
        if (w < 0) w += length_;
        return static_cast<float>(w);
    }
    // Once and Clamp sample alike; they differ in Animation::animate(), which ends only a Once
    // state.
    return static_cast<float>(std::clamp(t, 0.0, static_cast<double>(length_)));
}

Result<std::unique_ptr<AnimationClip>> AnimationClip::parse(const nlohmann::json& doc,
                                                            const std::string& asset_name) {
    auto fail = [](std::string msg) { return Status::fail(std::move(msg)); };
    if (!doc.is_object()) return fail("expected a clip object with length, wrap and tracks");
    std::string name = asset_name.empty() ? "inline" : asset_name;
    if (doc.contains("name")) {
        if (!doc["name"].is_string()) return fail(where("name", "expected a text"));
        name = doc["name"].get<std::string>();
    }
    WrapMode wrap = WrapMode::Once;
    if (doc.contains("wrap")) {
        const auto& w = doc["wrap"];
        // A value that is not text becomes an empty string and so falls through to the error
        // branch, which prints it as written.
        std::string s = w.is_string() ? w.get<std::string>() : "";
        if (s == "once")
            wrap = WrapMode::Once;
        else if (s == "loop")
            wrap = WrapMode::Loop;
        else if (s == "clamp")
            wrap = WrapMode::Clamp;
        else
            return fail(where("wrap", "expected once, loop or clamp, got " + w.dump()));
    }
    std::vector<AnimationTrack> tracks;
    if (doc.contains("tracks")) {
        const auto& t = doc["tracks"];
        if (t.is_array()) {
            for (size_t i = 0; i < t.size(); ++i) {
                AnimationTrack track;
                std::string label = "tracks[" + std::to_string(i) + "]";
                // A track without a path keeps the empty one, the animated object itself. An entry
                // that is no object skips this block and is refused by read_track().
                if (t[i].is_object() && t[i].contains("path")) {
                    if (!t[i]["path"].is_string()) return fail(where(label + ".path", "expected a text"));
                    track.path = t[i]["path"].get<std::string>();
                }
                std::string err = read_track(t[i], label, &track);
                if (!err.empty()) return fail(err);
                tracks.push_back(std::move(track));
            }
        } else if (t.is_object()) {
            // nlohmann::json keeps object members sorted by key, so these tracks come in path
            // order, while the list form keeps the document's order.
            for (auto it = t.begin(); it != t.end(); ++it) {
                AnimationTrack track;
                track.path = it.key();
                std::string err =
                    read_track(it.value(), "tracks." + (it.key().empty() ? "\"\"" : it.key()), &track);
                if (!err.empty()) return fail(err);
                tracks.push_back(std::move(track));
            }
        } else {
            return fail(where("tracks", "expected a list of tracks or an object keyed by path"));
        }
    }
    // Keys are in time order, so back() is the latest of its kind. Starting from 0 keeps the
    // default length from going negative when all key times are below 0.
    float last_key = 0;
    for (const auto& tr : tracks) {
        if (!tr.position.empty()) last_key = std::max(last_key, tr.position.back().t);
        if (!tr.rotation.empty()) last_key = std::max(last_key, tr.rotation.back().t);
        if (!tr.active.empty()) last_key = std::max(last_key, tr.active.back().t);
    }
    float length = last_key;
    if (doc.contains("length")) {
        if (!is_bounded_number(doc["length"]) || doc["length"].get<double>() < 0)
            return fail(where("length", "expected a number of seconds, 0 or more"));
        // A given length may differ from the last key: a longer one holds the last values until
        // the end, a shorter one leaves the later keys unreached.
        length = doc["length"].get<float>();
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "name" && it.key() != "length" && it.key() != "wrap" && it.key() != "tracks")
            return fail(where(it.key(), "unknown key (expected name, length, wrap or tracks)"));
    auto clip = std::make_unique<AnimationClip>(name, length, wrap, std::move(tracks));
    // The constructor does not take the asset name, so it is set here. Animation::state() matches
    // it as a second name, and an empty one marks an inline clip.
    clip->asset_name_ = asset_name;
    return clip;
}

std::string AnimationClip::read_field(const nlohmann::json& j, const AnimationClip** out) {
    return anim::read_asset_field<AnimationClip>(j, out, "clip",
                                                 "an animation clip name, an inline clip or null");
}

std::filesystem::path AssetLoader<AnimationClip>::file(const std::string& name) {
    return anim::json_asset_file("anims", name);
}

Result<std::unique_ptr<AnimationClip>> AssetLoader<AnimationClip>::load(const std::filesystem::path& file,
                                                                        const std::string& name) {
    return anim::load_json_asset<AnimationClip>(file, name);
}

}  // namespace engine
