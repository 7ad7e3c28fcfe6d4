#pragma once
// Templates: object trees described in assets/templates/NAME.json, spawned as copies at run time.

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/assets.h"
#include "engine/math/mathf.h"

namespace engine {

class GameObject;
class Transform;
struct TemplatePlan;

class Template {
public:
    Template();
    ~Template();
    const std::string& name() const { return name_; }
    const std::filesystem::path& file() const { return file_; }
    // The file's name for messages ("assets/templates/props/crate.json").
    const std::string& label() const { return label_; }
    // The root object's description.
    const nlohmann::json& root() const { return root_; }
    // Drops what the first build resolved (it holds assets by address); the next copy reads the
    // data again.
    void forget_plan() const;

private:
    friend struct AssetLoader<Template>;
    std::string name_;
    std::filesystem::path file_;
    std::string label_;
    nlohmann::json root_;
    // What the first successful build of the template resolved (classes, fields, values), so
    // later copies skip reading the data again. Set by the scene builder.
    friend class SceneBuilder;
    mutable std::unique_ptr<TemplatePlan> plan_;
};

template <>
struct AssetLoader<Template> {
    static std::filesystem::path file(const std::string& name);
    static Result<std::unique_ptr<Template>> load(const std::filesystem::path& file, const std::string& name);
};

// Spawns a copy of the template at a world position and rotation, under `parent` when given
// (the position and rotation stay world values). Returns null, with a log line, when the template
// is missing or broken.
GameObject* instantiate(const Template* tpl, math::Vec3 position, math::Quat rotation,
                        Transform* parent = nullptr);
GameObject* instantiate(const Template* tpl, Transform* parent = nullptr);

}  // namespace engine
