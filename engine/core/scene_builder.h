#pragma once
// Builds objects from scene and template data. Internal to the engine core.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/jsonfile.h"
#include "engine/core/status.h"

namespace engine {

class Component;
class GameObject;
class Scene;
class Template;
using Json = nlohmann::json;

class SceneBuilder : public LoadContext {
public:
    // `live`: the objects join the running engine (components are registered for their hooks).
    SceneBuilder(Scene& scene, bool live);

    Status build_scene_document(const Json& doc, const std::string& file);
    Status build_template_root(const Template& tpl, GameObject* parent, GameObject** out, int depth);
    Status apply_fields();
    void register_created();
    const std::vector<GameObject*>& built_roots() const { return built_roots_; }

    GameObject* resolve_object(std::string_view path, std::string* error) override;

private:
    struct PendingFields {
        Component* component;
        const Json* fields;  // points into the scene document or the cached template
        std::string file;
        GameObject* scope;  // template root the references resolve from; null: the scene
    };
    struct DummyContext : LoadContext {
        GameObject* resolve_object(std::string_view, std::string* e) override {
            if (e) *e = "references are not allowed here";
            return nullptr;
        }
    };

    Status build_object(const Json& j, GameObject* parent, GameObject* scope, const std::string& file,
                        GameObject** out, int depth);
    Status apply_basics(GameObject& o, const Json& j, const std::string& file);
    Status add_component(GameObject& o, const Json& spec, const std::string& file, GameObject* scope);
    Status apply_overrides(GameObject& instance, const Json& list, const std::string& file,
                           GameObject* scope);
    std::string where(const std::string& file, const GameObject* o) const;

    Scene& scene_;
    bool live_;
    GameObject* current_scope_ = nullptr;
    std::vector<PendingFields> pending_;
    std::vector<std::pair<Component*, bool>> initial_enabled_;
    std::vector<Component*> created_;
    std::vector<GameObject*> built_roots_;
};

}  // namespace engine
