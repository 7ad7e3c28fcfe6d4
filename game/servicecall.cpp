#include "game/servicecall.h"

namespace {

engine::Component* FirstIn(const engine::Scene* scene, std::string_view class_name) {
    if (!scene) return nullptr;
    for (const auto& o : scene->objects()) {
        if (o->destroyed()) continue;
        if (engine::Component* c = o->get_component(class_name)) return c;
    }
    return nullptr;
}

}  // namespace

engine::Component* FindComponentOfClass(std::string_view class_name) {
    engine::Engine* e = engine::Engine::current();
    if (!e) return nullptr;
    if (engine::Component* c = FirstIn(&e->persistent_scene(), class_name)) return c;
    return FirstIn(e->active_scene(), class_name);
}

bool CallIfPresent(std::string_view class_name, std::string_view operation, const engine::Value& arg) {
    engine::Component* c = FindComponentOfClass(class_name);
    return c && engine::call_operation(*c, operation, arg);
}
