#pragma once
// Animation clips: keyframe tracks of local position, local rotation and activation for an object and
// its descendants, with a length and a wrap mode.
//
// A clip is a JSON document: a file assets/anims/NAME.json (the asset "NAME"), or the same document
// written inline in a component's field (so a template can carry its own clips):
//   { "name": "fire",        // optional: the state name; default the asset name ("inline" inline)
//     "length": 0.5,         // seconds; default the time of the last key
//     "wrap": "once",        // once: stops at the end | loop | clamp: holds the last pose, keeps playing
//     "tracks": [ { "path": "",                               // relative to the animated object; "" itself
//                   "position": [[0, 0, 0, 0], [0.25, 0, 0, -0.05]],   // [t, x, y, z] local, units
//                   "rotation": [[0, 0, 0, 0], [0.5, -10, 0, 0]],      // [t, x, y, z] local, Euler degrees
//                   "active":   [[0, true], [0.1, false]] } ] }        // [t, on]
//   "tracks" may also be an object keyed by path: { "": { "position": ... }, "Slide": { ... } }.
// Positions interpolate linearly, rotations spherically (the shorter way), activation holds the last
// key reached. Before the first key a track holds its first key; after the last, its last.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/fields.h"
#include "engine/core/status.h"
#include "engine/math/mathf.h"

namespace engine {

enum class WrapMode { Once, Loop, Clamp };

struct Vec3Key {
    float t = 0;  // seconds
    math::Vec3 v{0.0f};
};
struct QuatKey {
    float t = 0;
    math::Quat q = math::identity();
};
struct BoolKey {
    float t = 0;
    bool v = true;
};

struct AnimationTrack {
    std::string path;  // object path relative to the animated object ("" for itself)
    std::vector<Vec3Key> position;
    std::vector<QuatKey> rotation;
    std::vector<BoolKey> active;

    // Values at `t` seconds (the track must have keys of that kind).
    math::Vec3 position_at(float t) const;
    math::Quat rotation_at(float t) const;
    bool active_at(float t) const;
};

class AnimationClip {
public:
    AnimationClip(std::string name, float length, WrapMode wrap, std::vector<AnimationTrack> tracks);

    // The name an animation component plays it by.
    const std::string& name() const { return name_; }
    // The asset it was loaded from; empty for a clip written inline or built in code.
    const std::string& asset_name() const { return asset_name_; }
    float length() const { return length_; }  // seconds
    WrapMode wrap_mode() const { return wrap_; }
    const std::vector<AnimationTrack>& tracks() const { return tracks_; }

    // The clip time (seconds) at which playback `t` seconds after the start samples, by wrap mode.
    float wrap_time(double t, WrapMode mode) const;

    // Reads a clip document; `asset_name` is empty for inline clips. The message names the field.
    static Result<std::unique_ptr<AnimationClip>> parse(const nlohmann::json& doc,
                                                        const std::string& asset_name);
    // A field value: an asset name, an inline document (the same document gives the same clip every
    // time it is read) or null.
    static std::string read_field(const nlohmann::json& j, const AnimationClip** out);

private:
    std::string name_;
    std::string asset_name_;
    float length_;
    WrapMode wrap_;
    std::vector<AnimationTrack> tracks_;
};

template <>
struct AssetLoader<AnimationClip> {
    static std::filesystem::path file(const std::string& name);
    static Result<std::unique_ptr<AnimationClip>> load(const std::filesystem::path& file,
                                                       const std::string& name);
};

template <>
struct FieldTraits<const AnimationClip*> {
    static const char* kind() { return "animation clip"; }
    static std::string read(const AnimationClip*& v, const nlohmann::json& j, LoadContext&) {
        return AnimationClip::read_field(j, &v);
    }
    static OrderedJson write(const AnimationClip* v) {
        if (!v) return nullptr;
        return v->asset_name().empty() ? v->name() : v->asset_name();
    }
};

}  // namespace engine
