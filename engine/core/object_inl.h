/*
 * Finds components of one object, its descendants or its ancestors by C++ type, and creates new
 * ones. The lookups test with dynamic_cast, so T may be a base class or an interface as well as
 * the exact class.
 */
#pragma once
// Template members of GameObject (included at the end of registry.h).

#include <type_traits>

namespace engine {

template <class T>
T* GameObject::get_component() const {
    // Components are tried in the order of components_, so the first live match wins when several
    // fit.
    for (auto& c : components_) {
        if (!c || c->destroyed()) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components() const {
    std::vector<T*> out;
    for (auto& c : components_) {
        if (!c || c->destroyed()) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
}

template <class T>
std::vector<T*> GameObject::get_components_in_children(bool include_inactive) const {
    std::vector<Component*> all;
    collect_components_in_children(all, include_inactive);
    std::vector<T*> out;
    for (auto* c : all)
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::get_component_in_children(bool include_inactive) const {
    auto all = get_components_in_children<T>(include_inactive);
    return all.empty() ? nullptr : all.front();
}

template <class T>
T* GameObject::get_component_in_parent() const {
    // The search starts at this object itself, and inactive ancestors count too.
    for (const GameObject* o = this; o; o = o->parent_)
        if (T* t = o->get_component<T>()) return t;
    return nullptr;
}

template <class T>
T* GameObject::add_component() {
    static_assert(std::is_base_of_v<Component, T>);
    const ClassInfo& info = Registry::of<T>();
    // attach takes ownership. Hooks run at once here, while the scene builder passes false because
    // its fields are still unread.
    return static_cast<T*>(attach(std::unique_ptr<Component>(new T()), info, true));
}

}  // namespace engine
