#pragma once
// Scenes: one JSON file per scene (assets/scenes/NAME.json) listing objects with their components
// and field values. A scene loads by name and replaces the current one at the end of the frame;
// objects marked to survive scene loads stay.
//
// File format (templates use the same object format, with one root object under "root"):
//   { "settings": { ... },                     // handed to the engine systems (fog, sky, ...)
//     "objects": [ OBJECT, ... ] }
//   OBJECT = { "name": "Door", "tag": "Untagged", "layer": 0, "active": true, "static": false,
//              "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//              "components": [ { "type": "door1", "enabled": true, "fields": { "speed": 2 } } ],
//              "children": [ OBJECT, ... ] }
//          | { "template": "player", "name": ..., "position": ..., "rotation": ..., "active": ...,
//              "overrides": [ { "path": "CameraHolder", "active": false,
//                               "component": "camerarotate", "fields": { ... } },
//                             { "path": ".", "add": { "type": "...", "fields": { ... } } } ],
//              "children": [ OBJECT, ... ] }
// References are paths of names from the file's root ("Canvas/HUD/HandBtn"); inside a template
// "." is the template's root object.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/status.h"

namespace engine {

class GameObject;
class Template;

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    ~Scene();
    const std::string& name() const { return name_; }
    const std::vector<GameObject*>& roots() const { return roots_; }
    const nlohmann::json& settings() const { return settings_; }
    void set_settings(nlohmann::json s) { settings_ = std::move(s); }

    GameObject* create(std::string name);  // a new root object, inactive-in-hierarchy until linked
    void add_root(GameObject* o, int index = -1);
    void remove_root(GameObject* o);
    // Moves ownership of a root object (and its subtree) into another scene.
    void move_to(GameObject* root, Scene& other);
    size_t object_count() const { return objects_.size(); }
    // Every object, destroyed ones included (in creation order).
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    // Frees destroyed objects (only between scenes: nothing may point at them any more).
    void free_destroyed();

private:
    std::string name_;
    std::vector<GameObject*> roots_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    nlohmann::json settings_ = nlohmann::json::object();
};

class SceneManager {
public:
    // Requests a load; it happens at the end of the frame, replacing the current scene.
    static void load_scene(std::string_view name);
    static const std::string& active_scene_name();
    static Scene* active_scene();
};

class SceneBuilder;

// A scene built from its file, its fields read and checked, not yet running: the engine starts
// it (Engine::load_built_scene) without building it again.
struct BuiltScene {
    BuiltScene();
    ~BuiltScene();
    nlohmann::json doc;  // the file's data, which the build points into
    std::unique_ptr<Scene> scene;
    std::unique_ptr<SceneBuilder> builder;
};

// Builds a scene to be loaded next. Marks start over first: what the new scene asks for is kept,
// the rest goes once the old scene is gone (template plans hold the assets they read by address,
// so they are read again).
Status build_scene_file(std::string_view scene_name, std::unique_ptr<BuiltScene>* out);

// Checks that a scene or template file loads (objects, component classes, fields and references)
// without running anything; the message names the file, the object and the field at fault.
Status validate_scene_file(std::string_view scene_name);
Status validate_template_file(std::string_view template_name);
// Every scene and template under the assets folder. With `kept`, the scene `keep` is not only
// checked but built for the run to start in, last (so what it loads is what a load would
// keep); a fault is still the first in the files' order.
Status validate_all_assets(std::string_view keep = {}, std::unique_ptr<BuiltScene>* kept = nullptr);

}  // namespace engine
