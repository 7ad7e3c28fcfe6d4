/*
 * Keeps the object tree with its transforms, and routes named messages, creation, destruction and
 * lookups through it. Setters store local values and mark the subtree dirty; world values are
 * rebuilt, parent first, when something reads them. Two engine-wide counters record transform
 * changes and hierarchy changes, so other systems can compare numbers instead of rescanning. A
 * shared list collects changed transforms that are watched or have a watched descendant. Links
 * between objects change in one internal function, which keeps sibling lists, scene roots and
 * watch counts in step; callers then ask the lifecycle to settle which objects are active.
 */
#include "engine/core/object.h"

#include <algorithm>
#include <atomic>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/automation/trace.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"

namespace engine {

namespace {
std::atomic<uint64_t> g_next_object_id{1};
}

// ---------------- Transform ----------------

// Every change takes a new number from one engine-wide count, so the largest number along the chain
// of ancestors grows whenever this transform or one of them changes.
static std::atomic<uint64_t> g_transform_changes{1};

// The change notes (see Transform::watch).
static std::vector<Transform*> g_changes;

// The stamp and the note come before the subtree walk because that walk stops at once on a
// transform that is already dirty, and a second change must still be counted. Descendants get no
// stamp of their own; version() finds this one by climbing.
void Transform::mark_dirty() {
    stamp_ = ++g_transform_changes;
    if (watch_below_ > 0) note_change();
    dirty_subtree();
}

// noted_ is true exactly while this transform is in the shared list. That keeps entries unique and
// lets the destructor skip the search when there is nothing to remove.
void Transform::note_change() {
    if (noted_) return;
    noted_ = true;
    g_changes.push_back(this);
}

// The walk starts at this transform itself, so watch_below_ includes its own watches as well as
// those below it.
void Transform::add_watch_to_chain(int64_t delta) {
    for (GameObject* o = &owner_; o; o = o->parent_) o->transform_.watch_below_ += delta;
}

void Transform::watch() {
    ++watch_self_;
    add_watch_to_chain(1);
    note_change();  // the watcher takes it from where it is now
}

// An unpaired call is ignored, so the counts up the chain cannot drop below the watches that
// exist. A note already in the list stays there.
void Transform::unwatch() {
    if (watch_self_ == 0) return;
    --watch_self_;
    add_watch_to_chain(-1);
}

// The swap leaves the shared list empty, and clearing the flags lets the next change be noted
// again. The caller's copy is no longer tracked: an object's destructor removes its transform from
// the shared list only.
std::vector<Transform*> Transform::take_changes() {
    std::vector<Transform*> out;
    out.swap(g_changes);
    for (Transform* t : out) t->noted_ = false;
    return out;
}

void Transform::dirty_subtree() {
    // A dirty transform's whole subtree is dirty already: nothing below needs a visit.
    if (dirty_) return;
    dirty_ = true;
    for (GameObject* c : owner_.children_) c->transform_.dirty_subtree();
}

// With an own stamp of 5, a parent at 9 and a grandparent at 7 the result is 9. Moving under a
// parent with lower stamps still raises it, because re-parenting takes a new stamp here.
uint64_t Transform::version() const {
    uint64_t v = stamp_;
    for (const GameObject* p = owner_.parent_; p; p = p->parent_) v = std::max(v, p->transform_.stamp_);
    return v;
}

void Transform::update_cache() const {
    if (!dirty_) return;
    // Read from right to left: a point is scaled first, then rotated, then moved.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), local_pos_) * glm::mat4_cast(local_rot_) *
                      glm::scale(glm::mat4(1.0f), local_scale_);
    if (GameObject* p = owner_.parent_) {
        const Transform& pt = p->transform_;
        // The parent is cleaned first, so a clean transform never sits below a dirty one. The
        // early return in dirty_subtree() relies on that.
        pt.update_cache();
        world_ = pt.world_ * local;
        // World rotation is built from the quaternions, not taken out of the matrix, so scale
        // along the chain does not enter it. Normalizing stops rounding errors from adding up.
        world_rot_ = glm::normalize(pt.world_rot_ * local_rot_);
    } else {
        world_ = local;
        world_rot_ = glm::normalize(local_rot_);
    }
    dirty_ = false;
}

void Transform::set_local_position(math::Vec3 p) {
    local_pos_ = p;
    mark_dirty();
}

void Transform::set_local_rotation(math::Quat q) {
    // Only unit rotations: a stretched one would scale the object.
    float len = glm::length(q);
    // A zero quaternion has no direction to keep, so it becomes the identity instead of dividing
    // by zero.
    local_rot_ = len > 0.0f ? q / len : math::identity();
    mark_dirty();
}

math::Vec3 Transform::local_euler_angles() const {
    return math::euler_angles(local_rot_);
}

void Transform::set_local_euler_angles(math::Vec3 d) {
    set_local_rotation(math::euler(d));
}

void Transform::set_local_scale(math::Vec3 s) {
    local_scale_ = s;
    mark_dirty();
}

math::Vec3 Transform::position() const {
    update_cache();
    return math::Vec3(world_[3]);
}

// Turns the world point into the parent's space. With an unrotated, unscaled parent at (10, 0, 0),
// a target of (12, 0, 0) is stored as (2, 0, 0).
void Transform::set_position(math::Vec3 p) {
    if (GameObject* parent = owner_.parent_) {
        glm::mat4 inv = glm::inverse(parent->transform_.local_to_world());
        local_pos_ = math::Vec3(inv * glm::vec4(p, 1.0f));
    } else {
        local_pos_ = p;
    }
    mark_dirty();
}

math::Quat Transform::rotation() const {
    update_cache();
    return world_rot_;
}

// World rotation is parent times local, so the local part is the parent's inverse times the wanted
// rotation, in that order.
void Transform::set_rotation(math::Quat q) {
    if (GameObject* parent = owner_.parent_)
        local_rot_ = glm::normalize(glm::inverse(parent->transform_.rotation()) * q);
    else
        local_rot_ = glm::normalize(q);
    mark_dirty();
}

math::Vec3 Transform::euler_angles() const {
    return math::euler_angles(rotation());
}
void Transform::set_euler_angles(math::Vec3 d) {
    set_rotation(math::euler(d));
}

// The order of the two calls does not matter: each converts through the parent alone and changes a
// different local value.
void Transform::set_position_and_rotation(math::Vec3 p, math::Quat q) {
    set_position(p);
    set_rotation(q);
}

// Multiplies the scales axis by axis and ignores rotations between levels: 2 under a parent of 3
// gives 6. Under a rotated parent with uneven scale this differs from what the world matrix does.
math::Vec3 Transform::lossy_scale() const {
    math::Vec3 s = local_scale_;
    for (GameObject* p = owner_.parent_; p; p = p->parent_) s *= p->transform_.local_scale_;
    return s;
}

math::Vec3 Transform::forward() const {
    return rotation() * math::Vec3(0, 0, 1);
}
math::Vec3 Transform::up() const {
    return rotation() * math::Vec3(0, 1, 0);
}
math::Vec3 Transform::right() const {
    return rotation() * math::Vec3(1, 0, 0);
}

const glm::mat4& Transform::local_to_world() const {
    update_cache();
    return world_;
}

// The inverse is computed on every call and not cached, so keep the result when converting many
// points.
glm::mat4 Transform::world_to_local() const {
    return glm::inverse(local_to_world());
}

math::Vec3 Transform::transform_point(math::Vec3 p) const {
    return math::Vec3(local_to_world() * glm::vec4(p, 1.0f));
}

math::Vec3 Transform::inverse_transform_point(math::Vec3 p) const {
    return math::Vec3(world_to_local() * glm::vec4(p, 1.0f));
}

math::Vec3 Transform::transform_direction(math::Vec3 d) const {
    return rotation() * d;
}

math::Vec3 Transform::inverse_transform_direction(math::Vec3 d) const {
    return glm::inverse(rotation()) * d;
}

void Transform::look_at(math::Vec3 target, math::Vec3 world_up) {
    math::Vec3 d = target - position();
    // A target at almost the same position gives no direction, so the rotation stays as it is.
    if (glm::length(d) <= math::kEpsilonNormal) return;
    set_rotation(math::look_rotation(d, world_up));
}

Transform* Transform::parent() const {
    return owner_.parent_ ? &owner_.parent_->transform_ : nullptr;
}

void Transform::set_parent(Transform* parent, bool keep_world) {
    GameObject* np = parent ? &parent->owner_ : nullptr;
    if (np == owner_.parent_) return;
    // The walk starts at the new parent itself, so it also refuses making an object its own
    // parent. A loop would make every climb to the root endless.
    for (GameObject* a = np; a; a = a->parent_)
        if (a == &owner_) {
            Log::error("set_parent: '" + owner_.path() + "' cannot become a child of its own descendant");
            return;
        }
    // World values must be read before the relink, since afterwards they would be computed through
    // the new parent.
    math::Vec3 wp = position();
    math::Quat wr = rotation();
    math::Vec3 ws = lossy_scale();
    owner_.set_parent_internal(np);
    if (keep_world) {
        math::Vec3 ps = np ? np->transform_.lossy_scale() : math::Vec3(1.0f);
        // A world scale of 6 under a parent scale of 3 becomes a local 2. On an axis where the
        // parent's scale is 0, the world value is stored unchanged to avoid dividing by zero.
        local_scale_ = math::Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                                  ps.z != 0 ? ws.z / ps.z : ws.z);
        // These setters convert through owner_.parent_, so they work only after the new link is in
        // place.
        set_position(wp);
        set_rotation(wr);
    }
    mark_dirty();
    // The new ancestors may be active where the old ones were not, or the reverse. Without a
    // running engine this step is skipped.
    if (Engine* e = Engine::current()) e->lifecycle().refresh_active(owner_);
}

size_t Transform::child_count() const {
    return owner_.children_.size();
}

// An index past the end gives null. Like child_count(), this does not check whether a child is
// marked destroyed.
Transform* Transform::child(size_t i) const {
    return i < owner_.children_.size() ? &owner_.children_[i]->transform_ : nullptr;
}

// Empty parts and "." are skipped, so "a//./b" finds the same object as "a/b", and an empty path
// gives this transform. Each step takes the first live child of that name and does not go back: if
// two children are called "arm" and only the second holds "hand", "arm/hand" gives null.
Transform* Transform::find(std::string_view path) const {
    const GameObject* cur = &owner_;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        // After the last part the rest becomes empty, which ends the loop.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const GameObject* next = nullptr;
        for (GameObject* c : cur->children_)
            if (!c->destroyed() && c->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(&cur->transform_);
}

// The walk starts at the object itself, so a transform counts as a child of itself.
bool Transform::is_child_of(const Transform& other) const {
    for (GameObject* p = &owner_; p; p = p->parent_)
        if (&p->transform_ == &other) return true;
    return false;
}

// ---------------- GameObject ----------------

static std::atomic<uint64_t> g_hierarchy_changes{1};

// The transform only stores the reference to this half-built object, so passing it here is fine.
// The constructor stores the scene pointer but does not add the object to the scene's roots.
GameObject::GameObject(std::string name, Scene* scene)
    : name_(std::move(name)), id_(g_next_object_id++), scene_(scene), transform_(*this) {
    hierarchy_changed();
}

// Takes the transform out of the pending notes, so take_changes() does not hand out a pointer to a
// freed object.
GameObject::~GameObject() {
    hierarchy_changed();
    if (transform_.noted_)
        g_changes.erase(std::remove(g_changes.begin(), g_changes.end(), &transform_), g_changes.end());
}

uint64_t GameObject::hierarchy_version() {
    return g_hierarchy_changes.load(std::memory_order_relaxed);
}

// Relaxed order is enough for a bare count: it tells that something changed but does not make
// other data visible to another thread.
void GameObject::hierarchy_changed() {
    g_hierarchy_changes.fetch_add(1, std::memory_order_relaxed);
}

void GameObject::set_layer(int layer) {
    // Out-of-range layers move to the nearest end: 40 becomes 31 and -1 becomes 0.
    layer_ = std::clamp(layer, 0, 31);
}

// Changes only the object's own switch; the effective state, active_in_hierarchy_, is left to the
// lifecycle. Setting the same value again neither traces nor refreshes.
void GameObject::set_active(bool active) {
    if (destroyed_) return;
    if (active_self_ == active) return;
    active_self_ = active;
    if (Trace::enabled()) {
        OrderedJson j;
        j["path"] = path();
        j["on"] = active;
        Trace::event("active", j);
    }
    if (Engine* e = Engine::current()) e->lifecycle().refresh_active(*this);
}

// Collects names while climbing from the object, then joins them in reverse so that the root comes
// first.
std::string GameObject::path() const {
    std::vector<const GameObject*> chain;
    for (const GameObject* o = this; o; o = o->parent_) chain.push_back(o);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += (*it)->name_;
    }
    return out;
}

// Does not check for loops or refresh the active state. Callers must pass a parent that is not
// this object or below it, and see to activation afterwards, as set_parent() and create_object()
// do.
void GameObject::set_parent_internal(GameObject* parent, int index) {
    hierarchy_changed();
    // The moved subtree keeps its own count; only the ancestors change. With 2 watches in the
    // subtree, each old ancestor loses 2 here and each new one gains 2 below. The subtraction must
    // come while parent_ still leads to the old chain.
    const int64_t watches = transform_.watch_below_;
    if (watches && parent_) parent_->transform_.add_watch_to_chain(-watches);
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else if (scene_) {
        scene_->remove_root(this);
    }
    parent_ = parent;
    if (parent) {
        if (parent->scene_ != scene_ && scene_ && parent->scene_) scene_->move_to(this, *parent->scene_);
        auto& sib = parent->children_;
        // The index counts siblings after this object has left its old list. Moving a to index 2
        // in [a, b, c] leaves [b, c] first and then gives [b, c, a]. A negative or too large index
        // appends.
        if (index < 0 || index > static_cast<int>(sib.size()))
            sib.push_back(this);
        else
            sib.insert(sib.begin() + index, this);
    } else if (scene_) {
        scene_->add_root(this);
    }
    if (watches && parent) parent->transform_.add_watch_to_chain(watches);
    // Must follow the relink: it dirties the subtree, whose world values now depend on the new
    // parent, and takes the stamp that makes version() grow.
    transform_.mark_dirty();
}

// The object takes ownership, while the raw pointer stays good because only the unique_ptr moves.
// Owner, class and id are set before any hook runs. Only the address of info is kept, so it must
// outlive the component.
Component* GameObject::attach(std::unique_ptr<Component> c, const ClassInfo& info, bool run_hooks) {
    static std::atomic<uint64_t> next_component_id{1};
    Component* raw = c.get();
    raw->owner_ = this;
    raw->info_ = &info;
    raw->id_ = next_component_id++;
    components_.push_back(std::move(c));
    hierarchy_changed();
    // Scene builders register their components themselves once the fields are set.
    if (run_hooks)
        if (Engine* e = Engine::current()) e->lifecycle().attached(*raw, true);
    return raw;
}

Component* GameObject::add_component(std::string_view class_name) {
    const ClassInfo* info = Registry::find(class_name);
    // A class can be registered without a factory, when it is abstract or has no default
    // constructor; it is refused like an unknown name.
    if (!info || !info->creatable()) {
        Log::error("add_component: no component class '" + std::string(class_name) + "'");
        return nullptr;
    }
    return attach(info->create(), *info, true);
}

Component* GameObject::get_component(std::string_view class_name) const {
    for (auto& c : components_)
        if (c && !c->destroyed() && c->class_name() == class_name) return c.get();
    return nullptr;
}

std::vector<Component*> GameObject::components() const {
    std::vector<Component*> out;
    for (auto& c : components_)
        if (c && !c->destroyed()) out.push_back(c.get());
    return out;
}

void GameObject::collect_components_in_children(std::vector<Component*>& out, bool include_inactive) const {
    // An inactive object ends the search for its whole branch, not just for itself.
    if (!include_inactive && !active_in_hierarchy_) return;
    for (auto& c : components_)
        if (c && !c->destroyed()) out.push_back(c.get());
    for (GameObject* ch : children_)
        if (!ch->destroyed_) ch->collect_components_in_children(out, include_inactive);
}

// Returns true once an enabled component has the operation, even if the call then throws.
bool GameObject::deliver(std::string_view name, const Value& arg) {
    if (destroyed_ || !active_in_hierarchy_) return false;
    bool any = false;
    // Index loop: a receiver may add components.
    for (size_t i = 0; i < components_.size(); ++i) {
        // The size is read again on each pass, so a component added by a receiver gets the message
        // too. The component pointer survives growth of the vector, which moves only the owning
        // pointers.
        Component* c = components_[i].get();
        if (!c || c->destroyed() || !c->enabled()) continue;
        const OpInfo* op = c->class_info().op(name);
        if (!op) continue;
        any = true;
        // A standard exception from one receiver is logged and the next one still runs; other
        // exception types pass through to the caller.
        try {
            op->call(*c, arg);
        } catch (const std::exception& e) {
            Log::error("message " + std::string(name) + " failed: " + e.what());
        }
        // A receiver may have destroyed this object, and then the remaining components get
        // nothing.
        if (destroyed_) break;
    }
    return any;
}

namespace {
void missing_receiver(std::string_view name, const GameObject& o) {
    Log::error("message '" + std::string(name) + "' to '" + o.path() + "' has no receiver");
}
}  // namespace

bool GameObject::send_message(std::string_view name, const Value& arg, bool require_receiver) {
    bool any = deliver(name, arg);
    if (!any && require_receiver) missing_receiver(name, *this);
    return any;
}

bool GameObject::broadcast_message(std::string_view name, const Value& arg, bool require_receiver) {
    // Collect first: receivers may re-parent or create objects.
    std::vector<GameObject*> targets;
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Skipping here also leaves out everything below, since the children are never pushed.
        if (o->destroyed_ || !o->active_in_hierarchy_) continue;
        targets.push_back(o);
        // Pushed in reverse because the stack gives back the last entry first: for children [a, b]
        // it pushes b then a, so a and its subtree come before b.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    bool any = false;
    // The |= does not short-circuit, so every target is tried. deliver() checks the state again,
    // so an object switched off by an earlier receiver is skipped.
    for (GameObject* o : targets) any |= o->deliver(name, arg);
    if (!any && require_receiver) missing_receiver(name, *this);
    return any;
}

bool GameObject::send_message_upwards(std::string_view name, const Value& arg, bool require_receiver) {
    bool any = false;
    // An inactive ancestor takes nothing, but the climb goes on past it. The parent is read after
    // delivery, so a receiver that re-parents the object changes the rest of the route.
    for (GameObject* o = this; o; o = o->parent_) any |= o->deliver(name, arg);
    if (!any && require_receiver) missing_receiver(name, *this);
    return any;
}

bool alive(const Component* c) {
    return c && !c->destroyed() && !c->game_object().destroyed();
}

// ---------------- free functions ----------------

GameObject* create_object(std::string name, Transform* parent) {
    Engine& e = Engine::get();
    Scene* scene = parent ? parent->game_object().scene() : e.active_scene();
    // With neither a parent's scene nor an active scene, the object goes to the persistent scene.
    if (!scene) scene = &e.persistent_scene();
    GameObject* o = scene->create(std::move(name));
    // The link comes before activation, so the tree is activated in its final place.
    if (parent) o->set_parent_internal(&parent->game_object());
    e.lifecycle().activate_tree(*o);
    return o;
}

void destroy(GameObject* obj, float delay) {
    if (!alive(obj)) return;
    Engine& e = Engine::get();
    // A delay becomes an absolute game time: 3 seconds at time 12 gives 15. Zero or less passes -1
    // in place of a time.
    e.lifecycle().destroy_later(*obj, delay > 0 ? e.clock().time + delay : -1.0);
}

void destroy(Component* c) {
    if (!alive(c)) return;
    Engine::get().lifecycle().destroy_later(*c);
}

void destroy_immediate(GameObject* obj) {
    if (!alive(obj)) return;
    Engine::get().lifecycle().destroy_now(*obj);
}

void destroy_immediate(Component* c) {
    if (!alive(c)) return;
    Engine::get().lifecycle().destroy_now(*c);
}

// Climbs to the root first, so calling this on a child moves the whole tree it belongs to.
void dont_destroy_on_load(GameObject* obj) {
    if (!alive(obj)) return;
    GameObject* root = obj;
    while (root->parent()) root = root->parent();
    Engine& e = Engine::get();
    if (root->scene() == &e.persistent_scene()) return;
    if (root->scene()) root->scene()->move_to(root, e.persistent_scene());
}

// Scans the loaded scenes in order and skips inactive objects. The cost grows with the number of
// objects, so keep the result rather than calling this every frame.
GameObject* find_object(std::string_view name) {
    Engine* e = Engine::current();
    if (!e) return nullptr;
    for (Scene* s : e->loaded_scenes())
        for (auto& o : s->objects())
            if (!o->destroyed() && o->active_in_hierarchy() && o->name() == name) return o.get();
    return nullptr;
}

GameObject* find_with_tag(std::string_view tag) {
    Engine* e = Engine::current();
    if (!e) return nullptr;
    for (Scene* s : e->loaded_scenes())
        for (auto& o : s->objects())
            if (!o->destroyed() && o->active_in_hierarchy() && o->tag() == tag) return o.get();
    return nullptr;
}

// Uses the same filter as find_with_tag() but gathers every match; the list is empty when no
// engine is running.
std::vector<GameObject*> find_objects_with_tag(std::string_view tag) {
    std::vector<GameObject*> out;
    Engine* e = Engine::current();
    if (!e) return out;
    for (Scene* s : e->loaded_scenes())
        for (auto& o : s->objects())
            if (!o->destroyed() && o->active_in_hierarchy() && o->tag() == tag) out.push_back(o.get());
    return out;
}

}  // namespace engine
