#pragma once
// Materials: how a surface looks. A value type; every renderer holds its own.
//
// Scene data:
//   { "color": "#808080", "emission": [0, 0, 0], "texture": "textures/wood.png",
//     "tiling": [1, 1], "blend": "opaque" | "transparent" | "additive", "lit": true,
//     "vectors": { "_TintColor": [1, 0.5, 0.2, 1], "_panning": [0, 0, 0, 0] } }
// Every key may be left out. "texture" is an asset name under the assets folder; the file must exist.
// The named vector properties are free-form: effects read them by name (a tint, a scroll speed).

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "engine/core/color.h"
#include "engine/core/fields.h"
#include "engine/math/mathf.h"
#include "engine/render/datafields.h"

namespace engine {

enum class BlendMode { Opaque, Transparent, Additive };

template <>
struct EnumNames<BlendMode> {
    static constexpr std::pair<BlendMode, const char*> values[] = {{BlendMode::Opaque, "opaque"},
                                                                   {BlendMode::Transparent, "transparent"},
                                                                   {BlendMode::Additive, "additive"}};
};
template <>
struct FieldTraits<BlendMode> : EnumField<BlendMode> {};

struct Material {
    Color color{1, 1, 1, 1};     // base colour, multiplied with the texture
    Color emission{0, 0, 0, 1};  // light given off regardless of the scene's lights
    std::string texture;         // asset name; empty: none
    math::Vec2 tiling{1, 1};     // texture repeats across the surface
    BlendMode blend = BlendMode::Opaque;
    bool lit = true;  // false: drawn at full colour, unaffected by lights and fog
    std::map<std::string, math::Vec4> vectors;

    // Named properties. "_Color" and "_EmissionColor" are the base and emission colours; every other
    // name is a vector property. A name never set reads as zero.
    void set_color(const std::string& name, Color c);
    Color get_color(const std::string& name) const;
    void set_vector(const std::string& name, math::Vec4 v);
    math::Vec4 get_vector(const std::string& name) const;
    bool has_property(const std::string& name) const;

    bool operator==(const Material&) const = default;

    // Reads the scene form above into `out` (left untouched on failure); "" on success.
    static std::string parse(const nlohmann::json& j, Material* out);
    OrderedJson to_json() const;
};

template <>
struct FieldTraits<Material> {
    static const char* kind() { return "material"; }
    static std::string read(Material& m, const nlohmann::json& j, LoadContext&) {
        return Material::parse(j, &m);
    }
    static OrderedJson write(const Material& m) { return m.to_json(); }
};

}  // namespace engine
