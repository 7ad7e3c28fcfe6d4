#pragma once
// Scene objects and their transforms.
//
// Objects are owned by their scene. A destroyed object (and every component of it) stays in memory,
// inactive and marked destroyed(), until the next scene load, so a pointer that game code still
// holds never dangles within a scene; check alive() before using a pointer that may be stale.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.h"
#include "engine/math/mathf.h"

namespace engine {

class Component;
class ClassInfo;
class GameObject;
class Scene;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& game_object() const { return owner_; }

    // Local values are relative to the parent (units, degrees).
    math::Vec3 local_position() const { return local_pos_; }
    void set_local_position(math::Vec3 p);
    math::Quat local_rotation() const { return local_rot_; }
    void set_local_rotation(math::Quat q);
    math::Vec3 local_euler_angles() const;  // each in [0, 360)
    void set_local_euler_angles(math::Vec3 degrees);
    math::Vec3 local_scale() const { return local_scale_; }
    void set_local_scale(math::Vec3 s);

    // World values.
    math::Vec3 position() const;
    void set_position(math::Vec3 p);
    math::Quat rotation() const;
    void set_rotation(math::Quat q);
    math::Vec3 euler_angles() const;  // each in [0, 360)
    void set_euler_angles(math::Vec3 degrees);
    void set_position_and_rotation(math::Vec3 p, math::Quat q);
    math::Vec3 lossy_scale() const;

    math::Vec3 forward() const;
    math::Vec3 up() const;
    math::Vec3 right() const;

    const glm::mat4& local_to_world() const;
    glm::mat4 world_to_local() const;
    math::Vec3 transform_point(math::Vec3 local) const;
    math::Vec3 inverse_transform_point(math::Vec3 world) const;
    math::Vec3 transform_direction(math::Vec3 local) const;          // rotation only
    math::Vec3 inverse_transform_direction(math::Vec3 world) const;  // rotation only

    void look_at(math::Vec3 world_target, math::Vec3 world_up = math::Vec3(0, 1, 0));

    Transform* parent() const;
    // Re-parents; with keep_world the world position, rotation and scale stay as they were,
    // otherwise the local values stay and the world values follow the new parent.
    void set_parent(Transform* parent, bool keep_world = true);
    size_t child_count() const;
    Transform* child(size_t index) const;
    // Finds a descendant by a '/'-separated path of names.
    Transform* find(std::string_view path) const;
    bool is_child_of(const Transform& other) const;

    // Grows whenever this transform or an ancestor changes; systems compare it to notice moves.
    uint64_t version() const;

    // Change notes for one watching system (the physics world): a watched transform, or an
    // ancestor of one, that changes (moves, turns, scales, is re-parented) is noted once until the
    // notes are taken, so the watcher visits what changed instead of polling what it watches.
    // Calls to watch and unwatch pair up; a transform may be watched more than once.
    void watch();
    void unwatch();
    bool watched() const { return watch_self_ > 0; }
    // Whether this transform or one below it is watched.
    bool watched_below() const { return watch_below_ > 0; }
    // The transforms noted since the last call, in the order they first changed.
    static std::vector<Transform*> take_changes();

private:
    friend class GameObject;
    friend class Lifecycle;
    void mark_dirty();
    void note_change();
    void add_watch_to_chain(int64_t delta);
    void dirty_subtree();
    void update_cache() const;

    GameObject& owner_;
    math::Vec3 local_pos_{0.0f};
    math::Quat local_rot_ = math::identity();
    math::Vec3 local_scale_{1.0f};
    mutable bool dirty_ = true;
    mutable glm::mat4 world_{1.0f};
    mutable math::Quat world_rot_ = math::identity();
    uint64_t stamp_ = 1;  // the engine-wide change count when this transform last changed
    uint32_t watch_self_ = 0;
    int64_t watch_below_ = 0;  // watches of this transform and its descendants
    bool noted_ = false;       // in the change notes
};

class GameObject {
public:
    GameObject(std::string name, Scene* scene);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    bool compare_tag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void set_layer(int layer);
    // Static objects take part in the navigation bake.
    bool is_static() const { return static_; }
    void set_static(bool s) { static_ = s; }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }

    bool destroyed() const { return destroyed_; }
    Scene* scene() const { return scene_; }
    // Names from the root, '/'-joined.
    std::string path() const;

    // Components (the template members need engine/core/registry.h or engine/core/core.h).
    template <class T>
    T* get_component() const;
    template <class T>
    std::vector<T*> get_components() const;
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const;
    template <class T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const;
    template <class T>
    T* get_component_in_parent() const;
    template <class T>
    T* add_component();
    Component* add_component(std::string_view class_name);
    Component* get_component(std::string_view class_name) const;
    // Live components only (destroyed ones are left out).
    std::vector<Component*> components() const;

    // Named messages: delivered to every enabled component of an active object that has an
    // operation of that name. With require_receiver a message nobody takes is logged.
    bool send_message(std::string_view name, const Value& arg = {}, bool require_receiver = false);
    bool broadcast_message(std::string_view name, const Value& arg = {}, bool require_receiver = false);
    bool send_message_upwards(std::string_view name, const Value& arg = {}, bool require_receiver = false);

    // Internal: used by the scene builder and the lifecycle.
    Component* attach(std::unique_ptr<Component> c, const ClassInfo& info, bool run_hooks);
    void set_active_initial(bool a) { active_self_ = a; }
    void set_parent_internal(GameObject* parent, int index = -1);
    bool persistent() const { return persistent_; }
    void set_persistent(bool p) { persistent_ = p; }
    uint64_t id() const { return id_; }

    // Grows whenever an object is made, re-parented or destroyed, or a component is added or
    // destroyed anywhere: a list of components found in a hierarchy stays good while it holds.
    static uint64_t hierarchy_version();
    static void hierarchy_changed();

private:
    friend class Transform;
    friend class Scene;
    friend class Lifecycle;

    bool deliver(std::string_view name, const Value& arg);
    void collect_components_in_children(std::vector<Component*>& out, bool include_inactive) const;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool static_ = false;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    bool destroyed_ = false;
    bool destroy_pending_ = false;
    bool persistent_ = false;
    uint64_t id_;
    Scene* scene_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_;
};

inline bool alive(const GameObject* o) {
    return o && !o->destroyed();
}
bool alive(const Component* c);
inline bool alive(const Transform* t) {
    return t && !t->game_object().destroyed();
}

// Creates an empty object in the current scene (under `parent` when given), active.
GameObject* create_object(std::string name, Transform* parent = nullptr);
// Destroys at the end of the frame, or after `delay` seconds of scaled game time.
void destroy(GameObject* obj, float delay = 0.0f);
void destroy(Component* c);
// Destroys at once: hooks run now, and the object is gone from every query on return.
void destroy_immediate(GameObject* obj);
void destroy_immediate(Component* c);
// Keeps a root object (and its children) alive across scene loads.
void dont_destroy_on_load(GameObject* obj);
// First active object of that name in the loaded scenes.
GameObject* find_object(std::string_view name);
GameObject* find_with_tag(std::string_view tag);
std::vector<GameObject*> find_objects_with_tag(std::string_view tag);

}  // namespace engine
