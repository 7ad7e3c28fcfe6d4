/*
 * Owns the objects of a scene and builds them from JSON scene and template documents. Building
 * runs in two passes: the first creates objects and components and queues their field data by
 * address, and apply_fields() then reads those fields once every object exists, so a field may
 * refer to an object built later. The first build of a template also records a plan, which later
 * copies follow without checking the JSON again. Live copies are registered and activated only
 * after their fields are read. Validation runs the same build into a scratch scene and never
 * registers its components.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/jsonprefetch.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene_builder.h"
#include "engine/core/template.h"
#include "engine/platform/assetfiles.h"

namespace engine {

// ---------------- Scene ----------------

Scene::~Scene() = default;

// Every new object starts in roots_, before the builder gives it a parent. objects_ owns it
// through a unique_ptr, so the returned pointer stays good when the vector grows; roots_ holds
// plain pointers only.
GameObject* Scene::create(std::string name) {
    objects_.push_back(std::make_unique<GameObject>(std::move(name), this));
    GameObject* o = objects_.back().get();
    roots_.push_back(o);
    return o;
}

// An object already listed keeps its place, whatever index is given. With three roots, index 3
// still inserts at the end, while -1 or 4 falls to the append branch.
void Scene::add_root(GameObject* o, int index) {
    if (std::find(roots_.begin(), roots_.end(), o) != roots_.end()) return;
    if (index < 0 || index > static_cast<int>(roots_.size()))
        roots_.push_back(o);
    else
        roots_.insert(roots_.begin() + index, o);
}

// Takes the object off the root list only; objects_ still owns it. An object that is not a root
// changes nothing.
void Scene::remove_root(GameObject* o) {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end());
}

// Hands ownership of a whole subtree to another scene. objects_ is a flat list, so the descendants
// are gathered first with an explicit stack and then moved one by one, keeping their relative
// order. An object that is not a root here does not become one there.
void Scene::move_to(GameObject* root, Scene& other) {
    if (&other == this) return;
    std::set<GameObject*> subtree;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        subtree.insert(o);
        for (GameObject* c : o->children()) stack.push_back(c);
    }
    bool was_root = std::find(roots_.begin(), roots_.end(), root) != roots_.end();
    if (was_root) remove_root(root);
    for (auto it = objects_.begin(); it != objects_.end();) {
        if (subtree.count(it->get())) {
            (*it)->scene_ = &other;
            // The move leaves this slot null, so scene_ has to be set before it. The slot is
            // erased at once, and erase() returns the next element, which is why only the other
            // branch advances the iterator.
            other.objects_.push_back(std::move(*it));
            it = objects_.erase(it);
        } else {
            ++it;
        }
    }
    if (was_root) other.add_root(root);
}

// Deletes the objects marked destroyed. roots_ is not touched, so a destroyed root has to be taken
// off that list before this runs, or its plain pointer would dangle.
void Scene::free_destroyed() {
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<GameObject>& o) { return o->destroyed(); }),
                   objects_.end());
}

// ---------------- SceneManager ----------------

void SceneManager::load_scene(std::string_view name) {
    Engine::get().request_scene_load(std::string(name));
}

// The result is a reference, so the case without an engine or a scene needs a string that outlives
// the call: the static empty one.
const std::string& SceneManager::active_scene_name() {
    static const std::string none;
    Engine* e = Engine::current();
    if (!e || !e->active_scene()) return none;
    return e->active_scene()->name();
}

Scene* SceneManager::active_scene() {
    Engine* e = Engine::current();
    return e ? e->active_scene() : nullptr;
}

// ---------------- Builder ----------------

namespace {

// Keys an object may have in a scene or template. The builder refuses a document with any other
// key, so a misspelt key stops the load instead of being ignored. A new object key has to be added
// here as well as read.
const std::set<std::string> kObjectKeys = {"name",       "tag",      "layer",    "active",
                                           "static",     "position", "rotation", "scale",
                                           "components", "children", "template", "overrides"};
// Keys an override entry may have. There is no "children" or "template" here: an override changes
// objects the template already has and can add components, but not objects.
const std::set<std::string> kOverrideKeys = {"path",   "name",     "tag",      "layer", "active",
                                             "static", "position", "rotation", "scale", "component",
                                             "index",  "enabled",  "fields",   "add"};

}  // namespace

// live decides whether register_created() passes the new components to the lifecycle. Validation
// gives false.
SceneBuilder::SceneBuilder(Scene& scene, bool live) : scene_(scene), live_(live) {}

// Finds the object a field refers to. With a scope set, the path is relative to it and "." is the
// scope itself. Without one, the first part names a root: "Hall/Door/Hinge" looks for a root
// "Hall" and then for "Door/Hinge" below it. The count raised here lets apply_json_fields() notice
// values that refer to objects.
Result<GameObject*> SceneBuilder::resolve_object(std::string_view path) {
    ++resolves_;
    GameObject* found = nullptr;
    if (current_scope_) {
        Transform* t = path == "." ? &current_scope_->transform() : current_scope_->transform().find(path);
        found = t ? &t->game_object() : nullptr;
    } else {
        size_t slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        for (GameObject* r : scene_.roots()) {
            // Destroyed roots can still be listed until they are freed, so they are passed over.
            if (r->destroyed() || r->name() != first) continue;
            if (slash == std::string_view::npos) {
                found = r;
            } else if (Transform* t = r->transform().find(path.substr(slash + 1))) {
                found = &t->game_object();
            }
            // Several roots may share a name. One that lacks the rest of the path leaves found
            // null, and the search goes on to the next.
            if (found) break;
        }
    }
    if (!found) return Status::fail("no object at path '" + std::string(path) + "'");
    return found;
}

std::string SceneBuilder::where(const std::string& file, const GameObject* o) const {
    return file + ": object '" + (o ? o->path() : std::string("?")) + "'";
}

// Applies only the keys present and leaves everything else as it was, so the same code serves new
// objects, template instances and overrides. It stops at the first bad value, with the earlier
// ones already set. rec receives each checked value for set_basics() to repeat; the name is not
// among them, so callers store it in the planned object.
Status SceneBuilder::apply_basics(GameObject& o, const Json& j, const std::string& file, ObjectBasics* rec) {
    auto fail = [&](const std::string& key, const std::string& detail) {
        return Status::fail(where(file, &o) + ", field '" + key + "': " + detail);
    };
    // The name goes first, so that messages about the later keys show the object under its new
    // name.
    if (j.contains("name")) {
        if (!j["name"].is_string()) return fail("name", fields::type_error(j["name"], "a text"));
        o.set_name(j["name"].get<std::string>());
    }
    if (j.contains("tag")) {
        if (!j["tag"].is_string()) return fail("tag", fields::type_error(j["tag"], "a text"));
        o.set_tag(j["tag"].get<std::string>());
        if (rec) rec->tag = o.tag();
    }
    if (j.contains("layer")) {
        // The integer test has to come first: get<int>() throws on a text or a list.
        if (!j["layer"].is_number_integer() || j["layer"].get<int>() < 0 || j["layer"].get<int>() > 31)
            return fail("layer", fields::type_error(j["layer"], "a layer number 0 to 31"));
        o.set_layer(j["layer"].get<int>());
        if (rec) rec->layer = j["layer"].get<int>();
    }
    if (j.contains("active")) {
        if (!j["active"].is_boolean()) return fail("active", fields::type_error(j["active"], "a bool"));
        o.set_active_initial(j["active"].get<bool>());
        if (rec) rec->active = j["active"].get<bool>();
    }
    if (j.contains("static")) {
        if (!j["static"].is_boolean()) return fail("static", fields::type_error(j["static"], "a bool"));
        o.set_static(j["static"].get<bool>());
        if (rec) rec->is_static = j["static"].get<bool>();
    }
    DummyContext none;
    if (j.contains("position")) {
        math::Vec3 p;
        std::string err = FieldTraits<math::Vec3>::read(p, j["position"], none);
        // The range is tested only after a good read, so a type error keeps its own message.
        if (err.empty() && !math::within_world(p))
            err = "expected a position within " + std::to_string(static_cast<int>(math::kWorldExtent)) +
                  " units of the origin on each axis";
        if (!err.empty()) return fail("position", err);
        o.transform().set_local_position(p);
        if (rec) rec->position = p;
    }
    if (j.contains("rotation")) {
        math::Quat q;
        std::string err = FieldTraits<math::Quat>::read(q, j["rotation"], none);
        if (!err.empty()) return fail("rotation", err);
        o.transform().set_local_rotation(q);
        if (rec) rec->rotation = q;
    }
    if (j.contains("scale")) {
        math::Vec3 s;
        std::string err;
        // A single number scales all axes alike: 2 becomes (2, 2, 2).
        if (j["scale"].is_number()) {
            float v = 0;
            err = FieldTraits<float>::read(v, j["scale"], none);
            s = math::Vec3(v);
        } else {
            err = FieldTraits<math::Vec3>::read(s, j["scale"], none);
        }
        // A scale multiplies every position below it: bounded as they are.
        if (err.empty() && !(std::fabs(s.x) <= 1e4f && std::fabs(s.y) <= 1e4f && std::fabs(s.z) <= 1e4f))
            err = "expected a scale from -10000 to 10000 on each axis";
        // The range test above is written as "not within the limit" rather than "beyond the
        // limit", so a NaN, for which every comparison is false, is refused too.
        if (!err.empty()) return fail("scale", err);
        o.transform().set_local_scale(s);
        if (rec) rec->scale = s;
    }
    return Status::ok();
}

// Repeats what apply_basics() recorded. An empty entry means the template did not give that key,
// so the object keeps its default. Nothing is checked, since only values that passed the checks
// are recorded.
void SceneBuilder::set_basics(GameObject& o, const ObjectBasics& b) {
    if (b.tag) o.set_tag(*b.tag);
    if (b.layer) o.set_layer(*b.layer);
    if (b.active) o.set_active_initial(*b.active);
    if (b.is_static) o.set_static(*b.is_static);
    if (b.position) o.transform().set_local_position(*b.position);
    if (b.rotation) o.transform().set_local_rotation(*b.rotation);
    if (b.scale) o.transform().set_local_scale(*b.scale);
}

// Creates the component at once but only queues its fields. The queued entry holds the addresses
// of the JSON, the file label and the planned component, so all three must stay in place until
// apply_fields() has run. A component spec must therefore be passed by reference into the
// document, never as a temporary copy.
Status SceneBuilder::add_component(GameObject& o, const Json& spec, const std::string& file,
                                   GameObject* scope, PlannedComponent* rec) {
    if (!spec.is_object() || !spec.contains("type") || !spec["type"].is_string())
        return Status::fail(where(file, &o) + ", field 'components': each component needs a \"type\"");
    std::string type = spec["type"].get<std::string>();
    const ClassInfo* info = Registry::find(type);
    if (!info || !info->creatable())
        return Status::fail(where(file, &o) + ", component '" + type + "': no such component class");
    for (auto& [key, _] : spec.items())
        if (key != "type" && key != "fields" && key != "enabled")
            return Status::fail(where(file, &o) + ", component '" + type + "', field '" + key +
                                "': unknown key (expected type, enabled, fields)");
    Component* c = o.attach(info->create(), *info, false);
    // Creation order is kept here, and register_created() later registers the components in that
    // order.
    created_.push_back(c);
    if (rec) rec->info = info;
    if (spec.contains("enabled")) {
        if (!spec["enabled"].is_boolean())
            return Status::fail(where(file, &o) + ", component '" + type +
                                "', field 'enabled': " + fields::type_error(spec["enabled"], "a bool"));
        // Queued as well: apply_fields() sets the flag after all fields are read.
        initial_enabled_.push_back({c, spec["enabled"].get<bool>()});
        if (rec) rec->enabled = spec["enabled"].get<bool>();
    }
    if (spec.contains("fields")) {
        if (!spec["fields"].is_object())
            return Status::fail(where(file, &o) + ", component '" + type +
                                "', field 'fields': " + fields::type_error(spec["fields"], "an object"));
        pending_.push_back(PendingFields{c, &spec["fields"], &file, scope, nullptr, rec});
        if (rec) rec->has_fields = true;
    }
    return Status::ok();
}

// Builds one object and its children, either as a plain object or as an instance of a template.
// scope is the object that references are resolved from, null for objects written directly in a
// scene; children share it. rec is given only while a template's plan is being recorded.
Status SceneBuilder::build_object(const Json& j, GameObject* parent, GameObject* scope,
                                  const std::string& file, GameObject** out, int depth, PlannedObject* rec) {
    // Ends the recursion of a template that contains itself. Each round costs two levels, one for
    // the child object and one for the template's root: the child is met at depths 1, 3, 5 and so
    // on, and refused at 65.
    if (depth > 64)
        return Status::fail(file + ": objects nested too deeply (templates including themselves?)");
    if (!j.is_object()) return Status::fail(file + ": each object must be a JSON object");
    for (auto& [key, _] : j.items())
        if (!kObjectKeys.count(key))
            return Status::fail(file + ": object '" + j.value("name", std::string("?")) + "', field '" + key +
                                "': unknown key");
    GameObject* o = nullptr;
    if (j.contains("template")) {
        // Only the address of the JSON is recorded, so build_planned() comes back here for each
        // copy. It points into the template's own root document, which lives as long as the plan.
        // The instance's extra children are not recorded either, as they are read from the same
        // JSON.
        if (rec) rec->instance = &j;
        rec = nullptr;  // the instance is built from its data every time
        if (!j["template"].is_string())
            return Status::fail(
                file + ": object '" + j.value("name", std::string("?")) +
                "', field 'template': " + fields::type_error(j["template"], "a template name"));
        Result<const Template*> tpl = Assets::get<Template>(j["template"].get<std::string>());
        if (!tpl)
            return tpl.status().prefixed(file + ": object '" + j.value("name", std::string("?")) +
                                         "', field 'template': ");
        Status s = build_template_root(**tpl, parent, &o, depth + 1);
        if (!s) return s;
        // Runs after the template's root is built, so the instance's own keys win over the
        // template's.
        s = apply_basics(*o, j, file);
        if (!s) return s;
        if (j.contains("overrides")) {
            // Gets the scope of the surrounding document, not the instance: references written in
            // an override are resolved from where the override stands, while the template's own
            // fields are resolved below its root.
            s = apply_overrides(*o, j["overrides"], file, scope);
            if (!s) return s;
        }
    } else {
        if (j.contains("overrides"))
            return Status::fail(file + ": object '" + j.value("name", std::string("?")) +
                                "', field 'overrides': only template instances take overrides");
        o = scene_.create(j.value("name", std::string("GameObject")));
        if (parent) o->set_parent_internal(parent);
        Status s = apply_basics(*o, j, file, rec ? &rec->basics : nullptr);
        if (!s) return s;
        // Taken from the object, so that the plan holds the name actually in use, the default
        // included.
        if (rec) rec->name = o->name();
        if (j.contains("components")) {
            if (!j["components"].is_array())
                return Status::fail(where(file, o) +
                                    ", field 'components': " + fields::type_error(j["components"], "a list"));
            // Reserved up front: pending field lists point at the planned components.
            if (rec) rec->components.reserve(j["components"].size());
            for (auto& spec : j["components"]) {
                s = add_component(*o, spec, file, scope, rec ? &rec->components.emplace_back() : nullptr);
                if (!s) return s;
            }
        }
    }
    if (j.contains("children")) {
        if (!j["children"].is_array())
            return Status::fail(where(file, o) +
                                ", field 'children': " + fields::type_error(j["children"], "a list"));
        if (rec) rec->children.reserve(j["children"].size());
        for (auto& c : j["children"]) {
            GameObject* child = nullptr;
            Status s = build_object(c, o, scope, file, &child, depth + 1,
                                    rec ? &rec->children.emplace_back() : nullptr);
            if (!s) return s;
        }
    }
    if (out) *out = o;
    return Status::ok();
}

// Makes a copy of a template. With a plan in place it follows that and skips the checks below;
// otherwise it builds from the JSON and records a plan on the way. out is set only when the JSON
// build has come through to the end.
Status SceneBuilder::build_template_root(const Template& tpl, GameObject* parent, GameObject** out,
                                         int depth) {
    const std::string& file = tpl.label();
    // The null scope tells build_planned() that this object is the template's root.
    if (tpl.plan_) return build_planned(tpl.plan_->root, parent, nullptr, file, out, depth);
    auto plan = std::make_unique<TemplatePlan>();
    PlannedObject* rec = &plan->root;
    // The template's root is its own scope: build it, then its references resolve below it.
    const Json& root = tpl.root();
    if (!root.is_object()) return Status::fail(file + ": field 'root': expected an object");
    for (auto& [key, _] : root.items())
        if (!kObjectKeys.count(key))
            return Status::fail(file + ": object '" + root.value("name", std::string("?")) + "', field '" +
                                key + "': unknown key");
    if (root.contains("template") || root.contains("overrides"))
        return Status::fail(file +
                            ": field 'root': a template's root cannot be another template's instance; "
                            "make it a child instead");
    GameObject* o = nullptr;
    o = scene_.create(root.value("name", tpl.name()));
    if (parent) o->set_parent_internal(parent);
    Status s = apply_basics(*o, root, file, &rec->basics);
    if (!s) return s;
    rec->name = o->name();
    if (root.contains("components")) {
        if (!root["components"].is_array())
            return Status::fail(where(file, o) +
                                ", field 'components': " + fields::type_error(root["components"], "a list"));
        rec->components.reserve(root["components"].size());
        for (auto& spec : root["components"]) {
            s = add_component(*o, spec, file, o, &rec->components.emplace_back());
            if (!s) return s;
        }
    }
    if (root.contains("children")) {
        if (!root["children"].is_array())
            return Status::fail(where(file, o) +
                                ", field 'children': " + fields::type_error(root["children"], "a list"));
        rec->children.reserve(root["children"].size());
        for (auto& c : root["children"]) {
            GameObject* child = nullptr;
            s = build_object(c, o, o, file, &child, depth + 1, &rec->children.emplace_back());
            if (!s) return s;
        }
    }
    *out = o;
    // Not yet given to the template: its field lists are filled in only by apply_fields(). Moving
    // the unique_ptr leaves the plan at its address, so the queued entries that point into it stay
    // valid.
    recorded_.emplace_back(&tpl, std::move(plan));
    return Status::ok();
}

// Builds a copy from a recorded plan, in the same order as the JSON build so that components and
// queued fields line up. The plan must stay alive until apply_fields() has run, because the queue
// points at its components.
Status SceneBuilder::build_planned(const PlannedObject& p, GameObject* parent, GameObject* scope,
                                   const std::string& file, GameObject** out, int depth) {
    if (p.instance) return build_object(*p.instance, parent, scope, file, out, depth);
    // The root is exempt, just as build_template_root() does not test its own depth, so both ways
    // of building stop at the same nesting.
    if (scope && depth > 64)
        return Status::fail(file + ": objects nested too deeply (templates including themselves?)");
    GameObject* o = scene_.create(p.name);
    if (parent) o->set_parent_internal(parent);
    set_basics(*o, p.basics);
    if (!scope) scope = o;  // the template's root
    for (const PlannedComponent& pc : p.components) {
        Component* c = o->attach(pc.info->create(), *pc.info, false);
        created_.push_back(c);
        if (pc.enabled) initial_enabled_.push_back({c, *pc.enabled});
        if (pc.has_fields) pending_.push_back(PendingFields{c, nullptr, &file, scope, &pc, nullptr});
    }
    for (const PlannedObject& ch : p.children) {
        GameObject* child = nullptr;
        Status s = build_planned(ch, o, scope, file, &child, depth + 1);
        if (!s) return s;
    }
    if (out) *out = o;
    return Status::ok();
}

// Changes a freshly built instance, entry by entry in list order. Basics take effect at once,
// while fields and enabled flags join the queues behind those of the template. The queues are
// worked through in order, so the override is applied last and wins.
Status SceneBuilder::apply_overrides(GameObject& instance, const Json& list, const std::string& file,
                                     GameObject* scope) {
    if (!list.is_array())
        return Status::fail(where(file, &instance) +
                            ", field 'overrides': " + fields::type_error(list, "a list"));
    for (auto& ov : list) {
        if (!ov.is_object() || !ov.contains("path") || !ov["path"].is_string())
            return Status::fail(where(file, &instance) +
                                ", field 'overrides': each override needs a \"path\"");
        for (auto& [key, _] : ov.items())
            if (!kOverrideKeys.count(key))
                return Status::fail(where(file, &instance) + ", field 'overrides': unknown key '" + key +
                                    "'");
        std::string path = ov["path"].get<std::string>();
        // Both "." and an empty path mean the instance's own root.
        Transform* t =
            (path == "." || path.empty()) ? &instance.transform() : instance.transform().find(path);
        if (!t)
            return Status::fail(where(file, &instance) + ", field 'overrides': no object at path '" + path +
                                "' in the template");
        GameObject& target = t->game_object();
        // A local copy will do here, because apply_basics() uses the values at once and keeps no
        // address. The "fields" and "add" parts below are queued by address and must stay
        // references into the list.
        Json basics = Json::object();
        for (const char* k : {"name", "tag", "layer", "active", "static", "position", "rotation", "scale"})
            if (ov.contains(k)) basics[k] = ov[k];
        Status s = apply_basics(target, basics, file);
        if (!s) return s;
        if (ov.contains("component")) {
            if (!ov["component"].is_string())
                return Status::fail(where(file, &target) + ", field 'component': " +
                                    fields::type_error(ov["component"], "a component class"));
            std::string type = ov["component"].get<std::string>();
            int index = ov.value("index", 0);
            Component* c = nullptr;
            int seen = 0;
            // index counts only components of the named class, from 0. For a Light, a Door and
            // another Door, "Door" with index 1 picks the last: seen is 0 at the first Door and 1
            // at the second. The counter moves only on a class match, and an index that is too
            // high or negative leaves c null.
            for (Component* cand : target.components())
                if (cand->class_name() == type && seen++ == index) c = cand;
            if (!c)
                return Status::fail(where(file, &target) + ", component '" + type +
                                    "': the template's object has no such component");
            if (ov.contains("enabled")) {
                if (!ov["enabled"].is_boolean())
                    return Status::fail(where(file, &target) + ", component '" + type +
                                        "', field 'enabled': " + fields::type_error(ov["enabled"], "a bool"));
                initial_enabled_.push_back({c, ov["enabled"].get<bool>()});
            }
            if (ov.contains("fields")) {
                if (!ov["fields"].is_object())
                    return Status::fail(
                        where(file, &target) + ", component '" + type +
                        "', field 'fields': " + fields::type_error(ov["fields"], "an object"));
                // No plan and no record are given: overrides are read from the JSON for every copy
                // of the instance.
                pending_.push_back(PendingFields{c, &ov["fields"], &file, scope});
            }
        } else if (ov.contains("fields") || ov.contains("enabled")) {
            return Status::fail(where(file, &target) +
                                ", field 'overrides': \"fields\" needs a \"component\"");
        }
        if (ov.contains("add")) {
            const Json& add = ov["add"];
            // "add" may be a list of components or a single one.
            if (add.is_array()) {
                for (auto& spec : add) {
                    s = add_component(target, spec, file, scope);
                    if (!s) return s;
                }
            } else {
                s = add_component(target, add, file, scope);
                if (!s) return s;
            }
        }
    }
    return Status::ok();
}

// Reads one component's fields from JSON. Each key must be a field of the class; an empty string
// from the reader means success, and an exception is turned into the same kind of message. When a
// plan is being recorded, each field read is added to it in document order.
Status SceneBuilder::apply_json_fields(const PendingFields& p) {
    Component& c = *p.component;
    for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
        const std::string& key = it.key();
        const Json& value = it.value();
        const FieldInfo* f = c.class_info().field(key);
        if (!f)
            return Status::fail(where(*p.file, &c.game_object()) + ", component '" + c.class_name() +
                                "', field '" + key + "': no such field");
        std::string err;
        FieldReplay replay;
        // The reader resolves objects through this builder, so a higher count afterwards shows
        // that the value refers to at least one, even deep inside a list.
        size_t resolves_before = resolves_;
        try {
            // prepare stands in for read, so it has to set the field on this component as well as
            // hand back a replay for later copies.
            if (p.record && f->prepare)
                err = f->prepare(c, value, *this, &replay);
            else
                err = f->read(c, value, *this);
        } catch (const std::exception& e) {
            err = e.what();
        }
        if (!err.empty())
            return Status::fail(where(*p.file, &c.game_object()) + ", component '" + c.class_name() +
                                "', field '" + key + "': " + err);
        // A value that refers to objects differs from copy to copy: it is read again each time.
        if (p.record) {
            if (resolves_ != resolves_before) replay = nullptr;
            // The key and value are kept by address. They point into the template's JSON, since
            // only template builds record.
            p.record->fields.push_back(PlannedField{f, &key, &value, std::move(replay)});
        }
    }
    return Status::ok();
}

// Fills a component from the plan. A field with a replay is set without reading JSON; the others
// are read again under the current scope, so a reference finds the object inside this copy. The
// class's fields need no lookup, as the plan holds them.
Status SceneBuilder::apply_planned_fields(const PendingFields& p) {
    Component& c = *p.component;
    for (const PlannedField& f : p.plan->fields) {
        if (f.replay) {
            f.replay(c);
            continue;
        }
        std::string err;
        try {
            err = f.info->read(c, *f.value, *this);
        } catch (const std::exception& e) {
            err = e.what();
        }
        if (!err.empty())
            return Status::fail(where(*p.file, &c.game_object()) + ", component '" + c.class_name() +
                                "', field '" + *f.key + "': " + err);
    }
    return Status::ok();
}

// The second pass, run once after all objects are built. A failure returns at once and leaves the
// queues as they are, so no recorded plan reaches its template and the builder should be given up.
Status SceneBuilder::apply_fields() {
    for (auto& p : pending_) {
        // Each entry brings its own scope, as one queue can mix fields from the scene, from
        // templates and from overrides.
        current_scope_ = p.scope;
        Status s = p.plan ? apply_planned_fields(p) : apply_json_fields(p);
        if (!s) return s;
    }
    current_scope_ = nullptr;
    pending_.clear();
    // Written straight to the member, in queue order, so the flag of an override replaces the
    // template's.
    for (auto& [c, on] : initial_enabled_) c->enabled_ = on;
    initial_enabled_.clear();
    // Every read went well: templates built without a plan keep the one recorded.
    for (auto& [tpl, plan] : recorded_)
        if (!tpl->plan_) tpl->plan_ = std::move(plan);
    // A template used twice by this builder was recorded twice, because its plan is only handed
    // over here. The first fills plan_, and the second finds it taken and is freed by this line.
    recorded_.clear();
    return Status::ok();
}

// Builds every object of a scene document and then reads their fields. Objects are given no scope,
// so their references start from the scene's roots.
Status SceneBuilder::build_scene_document(const Json& doc, const std::string& file) {
    if (!doc.is_object()) return Status::fail(file + ": expected a JSON object with \"objects\"");
    for (auto& [key, _] : doc.items())
        if (key != "objects" && key != "settings")
            return Status::fail(file + ": field '" + key + "': unknown key (expected objects, settings)");
    if (doc.contains("settings")) {
        if (!doc["settings"].is_object())
            return Status::fail(file +
                                ": field 'settings': " + fields::type_error(doc["settings"], "an object"));
        scene_.set_settings(doc["settings"]);
    }
    if (!doc.contains("objects") || !doc["objects"].is_array())
        return Status::fail(file + ": field 'objects': expected a list of objects");
    for (auto& o : doc["objects"]) {
        GameObject* root = nullptr;
        Status s = build_object(o, nullptr, nullptr, file, &root, 0);
        if (!s) return s;
        built_roots_.push_back(root);
    }
    // Has to run before this returns: queued entries hold the address of file, and a caller may
    // pass a temporary.
    return apply_fields();
}

// ---------------- Template ----------------

Template::Template() = default;
Template::~Template() = default;
// The next build of this template reads its JSON again and records a new plan. It must not be
// called between a build and its apply_fields(), whose queue may point into the plan.
void Template::forget_plan() const {
    plan_.reset();
}

// Maps a template name to its file, with or without the ending: "door" and "door.json" both give
// templates/door.json.
std::filesystem::path AssetLoader<Template>::file(const std::string& name) {
    std::string n = name;
    // The length test guards the subtraction: for a name under 5 characters, size() - 5 would wrap
    // to a huge position and substr() would throw.
    if (n.size() < 5 || n.substr(n.size() - 5) != ".json") n += ".json";
    return std::filesystem::path("templates") / n;
}

// Checks only that there is a root object. What lies inside is checked when the template is first
// built.
Result<std::unique_ptr<Template>> AssetLoader<Template>::load(const std::filesystem::path& file,
                                                              const std::string& name) {
    Json doc;
    if (Status s = read_json_asset(file.generic_string(), &doc); !s) return s;
    if (!doc.is_object() || !doc.contains("root") || !doc["root"].is_object())
        return Status::fail(asset_label(file) + ": field 'root': expected the template's root object");
    auto t = std::make_unique<Template>();
    t->name_ = name;
    t->file_ = file;
    t->label_ = asset_label(file);
    // Copied, since doc ends with this call. Plans and queued fields point into root_, so it must
    // not change while any of them exist.
    t->root_ = doc["root"];
    return {std::move(t)};
}

namespace {
// Builds a template's copy under `parent` (or at the active scene's root), runs `place` on its
// root before it is registered and activated, and returns it; null (logged) if it fails to build.
template <class Place>
GameObject* build_copy(const Template* tpl, Transform* parent, Place&& place) {
    if (!tpl) {
        Log::error("instantiate: no template");
        return nullptr;
    }
    Engine& e = Engine::get();
    // A copy belongs to its parent's scene. Without a parent it goes to the active scene, and to
    // the persistent one if there is none.
    Scene* scene = parent ? parent->game_object().scene() : e.active_scene();
    if (!scene) scene = &e.persistent_scene();
    SceneBuilder b(*scene, true);
    GameObject* root = nullptr;
    Status s = b.build_template_root(*tpl, parent ? &parent->game_object() : nullptr, &root, 0);
    if (s) s = b.apply_fields();
    if (!s) {
        Log::error("instantiate: " + s.message());
        if (root) e.lifecycle().destroy_now(*root);
        return nullptr;
    }
    // Placing follows the field pass and precedes activation, so components are activated with the
    // object already where the caller wants it.
    place(*root);
    b.register_created();
    e.lifecycle().activate_tree(*root);
    return root;
}
}  // namespace

// Position and rotation replace those of the template; its scale is kept.
GameObject* instantiate(const Template* tpl, math::Vec3 position, math::Quat rotation, Transform* parent) {
    return build_copy(tpl, parent, [&](GameObject& root) {
        root.transform().set_position(position);
        root.transform().set_rotation(rotation);
    });
}

// Keeps the template's own position, rotation and scale, which were set as local values under the
// parent.
GameObject* instantiate(const Template* tpl, Transform* parent) {
    return build_copy(tpl, parent, [](GameObject&) {});
}

// Passes the new components to the lifecycle, to be called once their fields are read. The list is
// emptied afterwards, so a second call registers nothing twice.
void SceneBuilder::register_created() {
    if (!live_) return;
    if (Engine* e = Engine::current())
        for (Component* c : created_) e->lifecycle().attached(*c, false);
    created_.clear();
}

// ---------------- validation ----------------

BuiltScene::BuiltScene() = default;
BuiltScene::~BuiltScene() = default;

// Builds a scene to be used, without registering its components: the returned builder still holds
// them for register_created(). The document is kept alongside, so the addresses taken during the
// build stay valid. On failure out is left as it was and the partial scene is freed.
Status build_scene_file(std::string_view scene_name, std::unique_ptr<BuiltScene>* out) {
    if (Status s = check_asset_name(scene_name); !s) return s.prefixed("scene ");
    // Marks start over: what the new scene asks for is kept, the rest goes once the old one is gone.
    // Template plans hold the assets they read by address, so they are read again.
    Assets::begin_scene();
    // Must come before the builder starts, since its queue may point into plans.
    Assets::for_each<Template>([](const Template& t) { t.forget_plan(); });
    auto built = std::make_unique<BuiltScene>();
    const std::string path = "scenes/" + std::string(scene_name) + ".json";
    Status s = read_json_asset(path, &built->doc);
    if (!s) return s;
    built->scene = std::make_unique<Scene>(std::string(scene_name));
    built->builder = std::make_unique<SceneBuilder>(*built->scene, true);
    s = built->builder->build_scene_document(built->doc, asset_label(path));
    if (!s) return s;
    *out = std::move(built);
    return Status::ok();
}

// Checks a scene by building it in full, field reads included, into a scratch scene that is freed
// on return. The asset marks are left alone, unlike in build_scene_file().
Status validate_scene_file(std::string_view scene_name) {
    if (Status s = check_asset_name(scene_name); !s) return s.prefixed("scene ");
    Json doc;
    auto path = "scenes/" + std::string(scene_name) + ".json";
    Status s = read_json_asset(path, &doc);
    if (!s) return s;
    Scene scratch{std::string(scene_name)};
    SceneBuilder b(scratch, false);
    return b.build_scene_document(doc, asset_label(path));
}

// Builds one copy in a scratch scene and reads its fields. A success also leaves the template with
// its plan.
Status validate_template_file(std::string_view template_name) {
    Result<const Template*> found = Assets::get<Template>(std::string(template_name));
    if (!found) return found.status();
    const Template* tpl = *found;
    Scene scratch{"template"};
    SceneBuilder b(scratch, false);
    GameObject* root = nullptr;
    Status s = b.build_template_root(*tpl, nullptr, &root, 0);
    if (!s) return s;
    return b.apply_fields();
}

// Checks all scenes and templates, and builds the scene named keep for use instead of checking it
// and then building it again. The first fault in file order is returned. With files a, b, c and
// keep b, a fault in a returns at once; a fault in c waits until b is built, and b's own fault
// goes before it. In c's case kept is filled although the result is a failure.
Status validate_all_assets(std::string_view keep, std::unique_ptr<BuiltScene>* kept) {
    // Every document the check reads, parsed ahead on other cores while it builds.
    std::vector<std::string> ahead;
    for (const char* dir : {"scenes", "templates", "models", "anims"})
        for (std::string& f : AssetFiles::list(dir, ".json")) ahead.push_back(std::move(f));
    JsonPrefetch prefetch(std::move(ahead));
    const bool keeping = kept && !keep.empty();
    bool passed_kept = false;
    Status later;  // the first fault after the kept scene in the files' order
    // The package's own list: an archive's directory, or the folder's files.
    for (const char* dir : {"scenes", "templates"}) {
        const std::string prefix = std::string(dir) + "/";
        for (const std::string& file : AssetFiles::list(dir, ".json")) {
            // Strips the folder and the 5 characters of ".json": "scenes/hall.json" has 16, so 16
            // - 7 - 5 = 4 gives "hall".
            const std::string name = file.substr(prefix.size(), file.size() - prefix.size() - 5);
            const bool scene = prefix == "scenes/";
            if (keeping && scene && name == keep) {
                passed_kept = true;
                continue;
            }
            Status s = scene ? validate_scene_file(name) : validate_template_file(name);
            if (!s && !passed_kept) return s;
            if (!s) {
                later = s;
                break;
            }
        }
        // The break above leaves only the inner loop; this one keeps the templates from being
        // checked after a held fault.
        if (!later) break;
    }
    if (!keeping) return later;
    // Comes last because it starts the asset marks over and drops all plans, so what the checks
    // loaded does not count as asked for by this scene.
    if (Status s = build_scene_file(keep, kept); !s) return s;
    return later;
}

}  // namespace engine
