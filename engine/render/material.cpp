/*
 * Holds a material's values and moves them to and from JSON. Two property names lead to the colour
 * and emission members, and every other name given to the setters goes into a map of vectors. The
 * colour and vector accessors rest on each other, so a value set through one kind can be read
 * through the other. Reading is strict, with unknown keys refused, while writing leaves out some
 * settings that are at their defaults.
 */
#include "engine/render/material.h"

#include <filesystem>

#include "engine/core/assets.h"
#include "engine/platform/assetfiles.h"

namespace engine {

namespace {
constexpr const char* kColor = "_Color";
constexpr const char* kEmission = "_EmissionColor";

math::Vec4 to_vec(Color c) {
    return {c.r, c.g, c.b, c.a};
}
Color to_color(math::Vec4 v) {
    return {v.x, v.y, v.z, v.w};
}

}  // namespace

void Material::set_color(const std::string& name, Color c) {
    if (name == kColor)
        color = c;
    else if (name == kEmission)
        emission = c;
    else
        vectors[name] = to_vec(c);
}

Color Material::get_color(const std::string& name) const {
    if (name == kColor) return color;
    if (name == kEmission) return emission;
    // A name never set gives zero in all four parts, alpha too.
    return to_color(get_vector(name));
}

void Material::set_vector(const std::string& name, math::Vec4 v) {
    // Goes through set_color() so that the two built-in names reach their members, not the map.
    set_color(name, to_color(v));
}

math::Vec4 Material::get_vector(const std::string& name) const {
    if (name == kColor) return to_vec(color);
    if (name == kEmission) return to_vec(emission);
    auto it = vectors.find(name);
    return it == vectors.end() ? math::Vec4(0.0f) : it->second;
}

bool Material::has_property(const std::string& name) const {
    // The built-in names are there for every material. For others this tells a vector set to zero
    // from one never set, which the getters cannot.
    return name == kColor || name == kEmission || vectors.count(name) > 0;
}

std::string Material::parse(const nlohmann::json& j, Material* out) {
    if (!j.is_object()) return fields::type_error(j, "a material {\"color\": ..., ...}");
    // Filled apart from the caller's material, which stays as it was if any key is wrong. Keys not
    // given keep their defaults.
    Material m;
    DataOnlyContext ctx("a material");
    // The JSON library goes through an object's keys in name order, so with both "blend" and
    // "color" wrong the error names "blend".
    for (const auto& [key, value] : j.items()) {
        std::string err;
        if (key == "color") {
            err = FieldTraits<Color>::read(m.color, value, ctx);
        } else if (key == "emission") {
            err = FieldTraits<Color>::read(m.emission, value, ctx);
        } else if (key == "texture") {
            // Null means no texture and leaves the name empty.
            if (value.is_null()) continue;
            err = FieldTraits<std::string>::read(m.texture, value, ctx);
            if (err.empty()) err = check_asset_name(m.texture).message();
            // The file is looked for only once the name has been read and accepted, so the first
            // error found is the one reported.
            if (err.empty() && !AssetFiles::exists(m.texture))
                err = "texture '" + m.texture + "' not found under the assets folder";
        } else if (key == "tiling") {
            err = FieldTraits<math::Vec2>::read(m.tiling, value, ctx);
        } else if (key == "blend") {
            err = FieldTraits<BlendMode>::read(m.blend, value, ctx);
        } else if (key == "lit") {
            err = FieldTraits<bool>::read(m.lit, value, ctx);
        } else if (key == "vectors") {
            if (!value.is_object()) {
                err = fields::type_error(value, "an object of named vectors");
            } else {
                for (const auto& [name, v] : value.items()) {
                    Color c;
                    // Read as a colour, so a vector takes the forms a colour does.
                    err = FieldTraits<Color>::read(c, v, ctx);
                    if (!err.empty()) {
                        // The outer message is put in front later: a bad entry "glow" gives
                        // "material 'vectors': 'glow': ..." and then the reason.
                        err = "'" + name + "': " + err;
                        break;
                    }
                    m.vectors[name] = to_vec(c);
                }
            }
        } else {
            err = "unknown key (color, emission, texture, tiling, blend, lit, vectors)";
        }
        if (!err.empty()) return "material '" + key + "': " + err;
    }
    *out = std::move(m);
    return {};
}

OrderedJson Material::to_json() const {
    OrderedJson j;
    j["color"] = FieldTraits<Color>::write(color);
    j["emission"] = FieldTraits<Color>::write(emission);
    // An empty name, a tiling of 1 by 1 and an empty map are what parse() starts from, so leaving
    // them out loses nothing.
    if (!texture.empty()) j["texture"] = texture;
    if (tiling != math::Vec2(1, 1)) j["tiling"] = FieldTraits<math::Vec2>::write(tiling);
    j["blend"] = FieldTraits<BlendMode>::write(blend);
    j["lit"] = lit;
    if (!vectors.empty()) {
        OrderedJson v = OrderedJson::object();
        for (const auto& [name, value] : vectors) v[name] = FieldTraits<math::Vec4>::write(value);
        j["vectors"] = v;
    }
    return j;
}

}  // namespace engine
