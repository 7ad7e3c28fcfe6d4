#pragma once
// Models composed of primitives, and what a mesh renderer draws (a primitive or a model).
//
// A model asset is assets/models/NAME.json:
//   { "parts": [ { "name": "barrel", "primitive": "cylinder", "radius": 0.03, "height": 0.6,
//                  "position": [0, 0, 0.3], "rotation": [90, 0, 0], "scale": [1, 1, 1],
//                  "material": { "color": "#202020" } }, ... ] }
// Each part is a primitive (the keys of Primitive) placed in the model's space by its position
// (units), rotation (Euler degrees) and scale. A part without a material is drawn with the material
// of the renderer that shows the model.

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/fields.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

struct ModelPart {
    std::string name;
    Primitive primitive;
    math::Vec3 position{0.0f};
    math::Quat rotation = math::identity();
    math::Vec3 scale{1.0f};
    std::optional<Material> material;
    const Mesh* mesh = nullptr;  // the primitive's shared mesh

    glm::mat4 local_matrix() const;  // part space to model space
};

class Model {
public:
    const std::string& name() const { return name_; }
    const std::vector<ModelPart>& parts() const { return parts_; }
    // Every part merged into one mesh in the model's space (colliders, navigation, bounds).
    const Mesh& mesh() const { return mesh_; }
    const Bounds& bounds() const { return mesh_.bounds; }

    // Reads a model document; "" on success, else what is wrong (naming the part and key).
    static std::string parse(const nlohmann::json& doc, const std::string& name, Model* out);

private:
    std::string name_;
    std::vector<ModelPart> parts_;
    Mesh mesh_;
};

template <>
struct AssetLoader<Model> {
    static std::filesystem::path file(const std::string& name);
    static Result<std::unique_ptr<Model>> load(const std::filesystem::path& file, const std::string& name);
};

// What a mesh renderer shows: a primitive with its dimensions, or a model asset.
// Scene data: a primitive ("box", {"primitive": "sphere", "radius": 0.2}) or {"model": "NAME"}.
struct MeshSource {
    Primitive primitive;
    const Model* model = nullptr;  // set: the model, else the primitive

    // The mesh in object space (the model's merged mesh, or the shared primitive mesh).
    const Mesh& mesh() const;
    Bounds bounds() const;
};

template <>
struct FieldTraits<MeshSource> {
    static const char* kind() { return "mesh"; }
    static std::string read(MeshSource& v, const nlohmann::json& j, LoadContext&);
    static OrderedJson write(const MeshSource& v);
};

}  // namespace engine
