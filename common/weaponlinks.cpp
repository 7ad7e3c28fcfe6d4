/*
 * Finds components at run time by class, field and operation name, so that weapon code can use
 * them without their headers. PlayerLink keeps one controller and the field descriptors that
 * bind() found on its class, and get() and set() pass each flag through JSON. The component
 * searches scan the loaded scenes anew on each call through find_component(). CartridgeDisplay
 * objects enter themselves in one shared list, from which current() picks.
 */
#include "common/weaponlinks.h"

#include <algorithm>

namespace {

// Field writes that never resolve references (the flags are bools).
class NoReferences : public engine::LoadContext {
public:
    engine::Result<engine::GameObject*> resolve_object(std::string_view) override {
        return engine::Status::fail("no references here");
    }
};

bool has_fields(const engine::Component& c, std::initializer_list<std::string_view> names) {
    return std::all_of(names.begin(), names.end(),
                       [&](std::string_view n) { return c.class_info().field(n) != nullptr; });
}

// Every live component of the loaded scenes, in scene and creation order, until `fn` says stop.
template <class Fn>
engine::Component* find_component(Fn&& fn) {
    engine::Engine* e = engine::Engine::current();
    if (!e) return nullptr;
    for (engine::Scene* s : e->loaded_scenes()) {
        for (const auto& o : s->objects()) {
            if (o->destroyed()) continue;
            for (engine::Component* c : o->components())
                if (fn(*c)) return c;
        }
    }
    return nullptr;
}

// A function-local static exists from its first use, so a display built during static
// initialization can already register.
std::vector<CartridgeDisplay*>& displays() {
    static std::vector<CartridgeDisplay*> list;
    return list;
}

}  // namespace

// The link is reset first, so a failed bind leaves it unbound instead of holding on to the former
// player's controller.
bool PlayerLink::bind(engine::GameObject* player) {
    *this = PlayerLink();
    if (!engine::alive(player)) return false;
    engine::Component* c = player->get_component("playercontroller");
    if (!c) {
        for (engine::Component* other : player->components())
            if (has_fields(*other, {"running", "canclimb"})) {
                c = other;
                break;
            }
    }
    if (!c) return false;
    controller_ = c;
    // The descriptors are looked up once and belong to this controller's class, so they may change
    // only together with controller_. A field the class lacks stays null, which get() and set()
    // check for.
    const engine::ClassInfo& info = c->class_info();
    running_ = info.field("running");
    climbladder_ = info.field("climbladder");
    canclimb_ = info.field("canclimb");
    respondstoInput_ = info.field("respondstoInput");
    return true;
}

bool PlayerLink::get(const engine::FieldInfo* f) const {
    if (!f || !bound()) return false;
    engine::OrderedJson v = f->write(*controller_);
    return v.is_boolean() && v.get<bool>();
}

void PlayerLink::set(const engine::FieldInfo* f, bool on) {
    if (!f || !bound()) return;
    NoReferences ctx;
    f->read(*controller_, engine::Json(on), ctx);
}

void SendRecoil(engine::Transform* recoilCamera, float recoil) {
    if (engine::alive(recoilCamera)) recoilCamera->game_object().send_message("dorecoil", recoil, false);
}

engine::Component* FindComponentOfClass(std::string_view class_name) {
    return find_component([&](engine::Component& c) { return c.class_name() == class_name; });
}

bool CallMonsterGetHit() {
    engine::Component* monster = FindComponentOfClass("AI_Controller");
    if (!monster)
        monster = find_component([](engine::Component& c) { return c.class_info().op("GetHit") != nullptr; });
    return monster && engine::call_operation(*monster, "GetHit");
}

CartridgeDisplay::CartridgeDisplay() {
    displays().push_back(this);
}

CartridgeDisplay::~CartridgeDisplay() {
    auto& list = displays();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

CartridgeDisplay* CartridgeDisplay::current() {
    auto& list = displays();
    // Goes from the newest entry to the oldest: with A registered before B, B is returned, and A
    // takes over once B is destroyed or no longer alive.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        // A display that is also a component counts only while it lives.
        if (const auto* c = dynamic_cast<const engine::Component*>(*it); c && !engine::alive(c)) continue;
        return *it;
    }
    return nullptr;
}
