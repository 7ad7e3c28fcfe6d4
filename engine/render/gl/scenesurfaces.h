#pragma once
// What a scene's surface draws can ask of the surface programs, read from its file, every
// template (any can be spawned into it) and every model: the kinds of material (blend state,
// lit, textured, on a box or plane) its objects carry, whether a directional light is always
// there to take the sun's place in a lit draw, and whether more lights than the scene's own can
// come. The warm-up builds only the (surface variant, blend state) pairs these allow, each pair
// costing a compilation and about a megabyte of driver memory.

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/core/status.h"
#include "engine/render/gl/shadervariants.h"
#include "engine/render/material.h"
#include "engine/render/rendersettings.h"

namespace engine {

class SceneSurfaces {
public:
    // Reads scenes/NAME.json, every template and every model; fails naming the file that
    // cannot be read or whose settings are wrong.
    Status read(std::string_view scene);
    // What one document adds: a scene (its settings, and its lights are the scene's own; "" or
    // what is wrong with its settings) or a template or model (its lights may come any number of
    // times).
    std::string add_scene(const nlohmann::json& doc);
    void add_other(const nlohmann::json& doc);

    const RenderSettings& settings() const { return settings_; }
    // Whether a draw of this scene can ask for the variant with that blend state.
    bool allows(const ShaderVariants::Surface& s, BlendMode blend) const;

private:
    void add(const nlohmann::json& j, bool in_scene, bool active);
    void add_material(const nlohmann::json& m, bool flat, const char* component);
    bool lights_allow(const ShaderVariants::Surface& s) const;

    RenderSettings settings_;
    // (blend, lit, textured, flat) of each kind of material met.
    std::set<std::tuple<BlendMode, bool, bool, bool>> kinds_;
    bool sun_always_ = false;  // a directional light of the scene active at load
    bool any_sun_ = false;
    int scene_lights_ = 0;         // the scene's lights that are not directional
    bool spawned_lights_ = false;  // a template or model has one
};

}  // namespace engine
