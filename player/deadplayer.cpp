#include "player/deadplayer.h"

NS_REGISTER(deadplayer) {
    c.field("delay", &deadplayer::delay);
    c.field("uiclass", &deadplayer::uiclass);
    c.field("operation", &deadplayer::operation);
    c.op("NotifyDeath", &deadplayer::NotifyDeath);
}

namespace {
engine::Component* find_component_of_class(const std::string& name) {
    for (engine::Scene* s : engine::Engine::get().loaded_scenes())
        for (const auto& o : s->objects())
            if (!o->destroyed())
                if (engine::Component* c = o->get_component(name)) return c;
    return nullptr;
}
}  // namespace

void deadplayer::start() {
    invoke("NotifyDeath", delay);
}

void deadplayer::NotifyDeath() {
    engine::Component* ui = find_component_of_class(uiclass);
    if (!ui) return;
    if (!engine::call_operation(*ui, operation))
        engine::Log::warning("deadplayer: " + uiclass + " has no operation " + operation);
}
