#pragma once
// Builds objects from scene and template data. Internal to the engine core.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/jsonfile.h"
#include "engine/core/registry.h"
#include "engine/core/status.h"
#include "engine/math/mathf.h"

namespace engine {

class Component;
class GameObject;
class Scene;
class Template;
using Json = nlohmann::json;

// The object settings scene data gave, as read.
struct ObjectBasics {
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<bool> is_static;
    std::optional<math::Vec3> position;
    std::optional<math::Quat> rotation;
    std::optional<math::Vec3> scale;
};

// A template as its first successful build resolved it: component classes, fields and the values
// read from the data. Pointers point into the template's data and the class table.
struct PlannedField {
    const FieldInfo* info = nullptr;
    const std::string* key = nullptr;
    const Json* value = nullptr;
    FieldReplay replay;  // empty: the value refers to objects of the copy and is read every time
};

struct PlannedComponent {
    const ClassInfo* info = nullptr;
    std::optional<bool> enabled;
    bool has_fields = false;
    std::vector<PlannedField> fields;
};

struct PlannedObject {
    const Json* instance = nullptr;  // set: a template instance, built from its data every time
    std::string name;
    ObjectBasics basics;
    std::vector<PlannedComponent> components;
    std::vector<PlannedObject> children;
};

struct TemplatePlan {
    PlannedObject root;
};

class SceneBuilder : public LoadContext {
public:
    // `live`: the objects join the running engine (components are registered for their hooks).
    SceneBuilder(Scene& scene, bool live);

    Status build_scene_document(const Json& doc, const std::string& file);
    Status build_template_root(const Template& tpl, GameObject* parent, GameObject** out, int depth);
    Status apply_fields();
    void register_created();
    const std::vector<GameObject*>& built_roots() const { return built_roots_; }

    Result<GameObject*> resolve_object(std::string_view path) override;

private:
    struct PendingFields {
        Component* component;
        const Json* fields;  // points into the scene document or the cached template
        const std::string* file;
        GameObject* scope;                       // template root the references resolve from; null: the scene
        const PlannedComponent* plan = nullptr;  // set: the fields come from a template's plan
        PlannedComponent* record = nullptr;      // set: the reads are recorded into a new plan
    };
    struct DummyContext : LoadContext {
        Result<GameObject*> resolve_object(std::string_view) override {
            return Status::fail("references are not allowed here");
        }
    };

    Status build_object(const Json& j, GameObject* parent, GameObject* scope, const std::string& file,
                        GameObject** out, int depth, PlannedObject* rec = nullptr);
    Status build_planned(const PlannedObject& p, GameObject* parent, GameObject* scope,
                         const std::string& file, GameObject** out, int depth);
    Status apply_basics(GameObject& o, const Json& j, const std::string& file, ObjectBasics* rec = nullptr);
    static void set_basics(GameObject& o, const ObjectBasics& b);
    Status add_component(GameObject& o, const Json& spec, const std::string& file, GameObject* scope,
                         PlannedComponent* rec = nullptr);
    Status apply_planned_fields(const PendingFields& p);
    Status apply_json_fields(const PendingFields& p);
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
    // Plans of templates built without one; they go to their templates once the fields applied.
    std::vector<std::pair<const Template*, std::unique_ptr<TemplatePlan>>> recorded_;
    size_t resolves_ = 0;  // object references resolved so far
};

}  // namespace engine
