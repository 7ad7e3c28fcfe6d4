/*
 * Builds models from JSON and resolves what a mesh source shows. A document's parts are parsed one
 * at a time, tied to their shared primitive mesh and merged, placed by their matrices, into the
 * model's single mesh. Parsers return an empty string on success and write their output only at
 * the end, so a failed read leaves the target as it was.
 */
#include "engine/render/model.h"

#include <glm/gtc/matrix_transform.hpp>
#include <set>

#include "engine/core/scene_builder.h"

namespace engine {

namespace {
// A part is one flat object, so this set mixes the primitive's dimensions with the part's own
// keys. A key missing here is rejected before anything reads it.
const std::set<std::string>& part_keys() {
    static const std::set<std::string> keys = {"name",     "primitive", "size",  "radius",
                                               "height",   "width",     "depth", "segments",
                                               "position", "rotation",  "scale", "material"};
    return keys;
}

std::string parse_part(const nlohmann::json& j, ModelPart* out) {
    if (!j.is_object()) return fields::type_error(j, "a part {\"primitive\": ...}");
    for (const auto& [key, value] : j.items())
        if (!part_keys().count(key)) return "unknown key '" + key + "'";
    ModelPart p;
    DataOnlyContext ctx("a model");
    std::string err = Primitive::parse(j, &p.primitive);
    if (!err.empty()) return err;
    // From here the first error stops the later reads, so the message names the earliest problem
    // in this order.
    if (j.contains("name")) err = FieldTraits<std::string>::read(p.name, j["name"], ctx);
    if (err.empty() && j.contains("position"))
        err = FieldTraits<math::Vec3>::read(p.position, j["position"], ctx);
    if (err.empty() && j.contains("rotation"))
        err = FieldTraits<math::Quat>::read(p.rotation, j["rotation"], ctx);
    if (err.empty() && j.contains("scale")) err = FieldTraits<math::Vec3>::read(p.scale, j["scale"], ctx);
    if (err.empty() && j.contains("material")) {
        Material m;
        err = Material::parse(j["material"], &m);
        if (err.empty()) p.material = std::move(m);
    }
    if (!err.empty()) return err;
    *out = std::move(p);
    return {};
}
}  // namespace

// Applied to a point right to left: scale, rotation, then translation. With a quarter turn about x
// and position (0, 0, 0.3), the point (0, 0.3, 0) turns to (0, 0, 0.3) and lands at (0, 0, 0.6).
glm::mat4 ModelPart::local_matrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
    m *= glm::mat4_cast(rotation);
    return glm::scale(m, scale);
}

std::string Model::parse(const nlohmann::json& doc, const std::string& name, Model* out) {
    if (!doc.is_object() || !doc.contains("parts") || !doc["parts"].is_array())
        return "expected {\"parts\": [ ... ]}";
    if (doc["parts"].empty()) return "'parts': a model needs at least one part";
    Model m;
    m.name_ = name;
    for (size_t i = 0; i < doc["parts"].size(); ++i) {
        ModelPart part;
        std::string err = parse_part(doc["parts"][i], &part);
        // Parts are counted from 0 in the message.
        if (!err.empty()) return "part " + std::to_string(i) + ": " + err;
        // The lookup uses the game thread's shared meshes, so parsing a model is bound to that
        // thread too.
        part.mesh = &primitive_mesh(part.primitive);
        // Must come before the move below, which empties the part.
        m.mesh_.append(*part.mesh, part.local_matrix());
        m.parts_.push_back(std::move(part));
    }
    *out = std::move(m);
    return {};
}

std::filesystem::path AssetLoader<Model>::file(const std::string& name) {
    return std::filesystem::path("models") / (name + ".json");
}

Result<std::unique_ptr<Model>> AssetLoader<Model>::load(const std::filesystem::path& file,
                                                        const std::string& name) {
    nlohmann::json doc;
    if (Status s = read_json_asset(file.generic_string(), &doc); !s) return s;
    auto m = std::make_unique<Model>();
    std::string err = Model::parse(doc, name, m.get());
    if (!err.empty()) {
        return Status::fail("models/" + name + ".json: " + err);
    }
    return m;
}

const Mesh& MeshSource::mesh() const {
    return model ? model->mesh() : primitive_mesh(primitive);
}

Bounds MeshSource::bounds() const {
    return model ? model->bounds() : primitive.bounds();
}

std::string FieldTraits<MeshSource>::read(MeshSource& v, const nlohmann::json& j, LoadContext&) {
    if (j.is_object() && j.contains("model")) {
        // Dimensions beside "model" are an error, not silently ignored.
        if (j.size() != 1 || !j["model"].is_string())
            return fields::type_error(j, "{\"model\": NAME} with nothing else");
        Result<const Model*> m = Assets::get<Model>(j["model"].get<std::string>());
        if (!m) return m.message();
        v = MeshSource{};
        v.model = *m;
        return {};
    }
    Primitive p;
    std::string err = Primitive::parse(j, &p);
    if (!err.empty()) return err;
    // Clears any earlier model pointer, which would otherwise win over the new primitive.
    v = MeshSource{};
    v.primitive = p;
    return {};
}

OrderedJson FieldTraits<MeshSource>::write(const MeshSource& v) {
    if (v.model) return OrderedJson{{"model", v.model->name()}};
    return v.primitive.to_json();
}

}  // namespace engine
