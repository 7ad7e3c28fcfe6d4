/*
 * Works out which surface programs a scene can need by reading its JSON and that of the templates
 * and models. The walk reduces every document to a set of material kinds and a few facts about
 * lights, and allows() then answers from these alone, so read() has to come first. The facts only
 * add up: no method here clears them, and a read that fails midway keeps what it had gathered.
 */
#include "engine/render/gl/scenesurfaces.h"

#include <string>

#include "engine/core/jsonfile.h"
#include "engine/platform/assetfiles.h"
#include "engine/render/gl/lighttable.h"

namespace engine {

namespace {

// The material's blend state, by the names materials are read with; opaque when unnamed.
BlendMode blend_of(const nlohmann::json& m) {
    BlendMode blend = BlendMode::Opaque;
    const auto it = m.find("blend");
    if (it != m.end() && it->is_string()) FieldTraits<BlendMode>::from_name(it->get<std::string>(), &blend);
    return blend;
}

// A value that is not a boolean counts as missing: "lit": 1 gives `otherwise`.
bool flag(const nlohmann::json& j, const char* key, bool otherwise) {
    const auto it = j.find(key);
    return it != j.end() && it->is_boolean() ? it->get<bool>() : otherwise;
}

// A mesh drawn as a box or a plane of its own (not a model's part) can have flat faces.
bool flat_mesh(const nlohmann::json& fields) {
    const auto mesh = fields.find("mesh");
    // A mesh given as a plain string names a model (see is_model), so it is not flat either.
    if (mesh == fields.end() || !mesh->is_object() || mesh->contains("model")) return false;
    const std::string p = mesh->value("primitive", std::string());
    return p == "box" || p == "plane";
}

bool is_model(const nlohmann::json& fields) {
    const auto mesh = fields.find("mesh");
    return mesh != fields.end() && (mesh->is_string() || (mesh->is_object() && mesh->contains("model")));
}

}  // namespace

Status SceneSurfaces::read(std::string_view scene) {
    const std::string path = "scenes/" + std::string(scene) + ".json";
    nlohmann::json doc;
    if (Status s = read_json_asset(path, &doc); !s) return s;
    if (std::string err = add_scene(doc); !err.empty()) return Status::fail(path + ": settings: " + err);
    // Any template or model may be spawned during play, so all of them are read, not just those
    // the scene names.
    for (const char* folder : {"templates", "models"})
        for (const std::string& name : AssetFiles::list(folder, ".json")) {
            nlohmann::json other;
            if (Status s = read_json_asset(name, &other); !s) return s;
            add_other(other);
        }
    return Status::ok();
}

std::string SceneSurfaces::add_scene(const nlohmann::json& doc) {
    if (doc.contains("settings"))
        if (std::string err = RenderSettings::parse(doc["settings"], &settings_); !err.empty()) return err;
    // Top-level objects count as active until an "active": false is met on the way down.
    add(doc, true, true);
    return {};
}

void SceneSurfaces::add_other(const nlohmann::json& doc) {
    add(doc, false, true);
}

// Walks the whole document, whatever its nesting. `in_scene` tells the scene's own objects from
// those of templates and models, and `active` carries down the state of the objects above.
void SceneSurfaces::add(const nlohmann::json& j, bool in_scene, bool active) {
    if (j.is_array()) {
        for (const nlohmann::json& e : j) add(e, in_scene, active);
        return;
    }
    if (!j.is_object()) return;
    // One inactive ancestor makes everything beneath it inactive, whatever the flags there say.
    active = active && flag(j, "active", true);
    const auto type = j.find("type");
    const auto fields = j.find("fields");
    if (type != j.end() && type->is_string() && fields != j.end() && fields->is_object()) {
        const std::string t = type->get<std::string>();
        if (t == "Light") {
            if (fields->value("type", std::string("point")) == "directional") {
                any_sun_ = true;
                // Only a directional light that is in the scene, active and enabled rules out the
                // programs without a sun; one that may be switched on or spawned later just makes
                // the sun possible.
                if (in_scene && active && flag(j, "enabled", true)) sun_always_ = true;
            } else if (in_scene) {
                // Counted even when inactive or disabled, since it may be turned on later.
                ++scene_lights_;
            } else {
                // How many copies will be spawned can't be known from the file, so this lifts the
                // limit on the number of lights.
                spawned_lights_ = true;
            }
        }
        const auto material = fields->find("material");
        if (material != fields->end() && material->is_object())
            add_material(*material, flat_mesh(*fields), t.c_str());
        else if (t == "ParticleSystem")
            kinds_.insert({BlendMode::Transparent, false, false, false});
        else if (t == "LineRenderer" || t == "TrailRenderer" || (t == "MeshRenderer" && !is_model(*fields)))
            kinds_.insert({BlendMode::Opaque, true, false, flat_mesh(*fields)});
    } else if (const auto part = j.find("material"); part != j.end() && part->is_object()) {
        // A model's part.
        add_material(*part, false, "");
    }
    // The walk enters a component's "fields" too and meets its material again as if it were a
    // model's part, with flat false. That changes no answer, as allows() accepts a flat kind
    // wherever it accepts one that is not flat.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "material") add(it.value(), in_scene, active);
}

void SceneSurfaces::add_material(const nlohmann::json& m, bool flat, const char* component) {
    const bool textured = m.contains("texture") && m["texture"].is_string() && !m["texture"].empty();
    // A kind is blend, lit, textured, flat. A particle system gets this entry as well as its own
    // below: with neither "blend" nor "lit" named, that is opaque and lit here, transparent and
    // unlit there. The extra kind can only allow more programs, never fewer.
    kinds_.insert({blend_of(m), flag(m, "lit", true), textured, flat});
    // A particle system's material starts from its own defaults, not a mesh's.
    if (std::string_view(component) == "ParticleSystem")
        kinds_.insert({m.contains("blend") ? blend_of(m) : BlendMode::Transparent, flag(m, "lit", false),
                       textured, false});
}

bool SceneSurfaces::lights_allow(const ShaderVariants::Surface& s) const {
    // A program with the sun needs some directional light; one without it is refused when the
    // scene always has one.
    if (s.sun ? !any_sun_ : sun_always_) return false;
    // A draw lit at its vertices takes every light it can have, whatever it has.
    if (s.vertex_lit || spawned_lights_) return true;
    ShaderVariants::Surface most;
    most.sun = s.sun;
    // The sun takes one of a draw's kPerDraw places, leaving one fewer for the others. With 2
    // other lights in the scene and room for them, `others` is 2 before normalising.
    most.others = std::min(scene_lights_, LightTable::kPerDraw - (s.sun ? 1 : 0));
    most = ShaderVariants::normalised(most);
    // Fewer lights than the most possible are allowed too, since a draw need not be reached by all
    // of them.
    return s.others <= most.others;
}

bool SceneSurfaces::allows(const ShaderVariants::Surface& s, BlendMode blend) const {
    const bool opaque = blend == BlendMode::Opaque;
    if (s.unlit) {
        // Being flat makes no difference to an unlit draw, so either kind will do.
        if (kinds_.count({blend, false, s.textured, false}) || kinds_.count({blend, false, s.textured, true}))
            return true;
        // A lit opaque mesh wholly hidden in the fog is drawn unlit and untextured.
        const bool lit_opaque = kinds_.count({BlendMode::Opaque, true, false, false}) ||
                                kinds_.count({BlendMode::Opaque, true, false, true}) ||
                                kinds_.count({BlendMode::Opaque, true, true, false}) ||
                                kinds_.count({BlendMode::Opaque, true, true, true});
        return opaque && settings_.fog && !s.textured && lit_opaque;
    }
    if (!lights_allow(s)) return false;
    // Flat faces only for a box or a plane of its own.
    if (s.flat) return kinds_.count({blend, true, s.textured, true}) > 0;
    // A box or plane can also be drawn with the program that is not flat, so its kind counts here
    // as well.
    return kinds_.count({blend, true, s.textured, false}) || kinds_.count({blend, true, s.textured, true});
}

}  // namespace engine
