/*
 * Runs the interface: it lays out the canvases, finds the control under a pointer, calls its
 * handlers and lists what to draw. Drawing and hit testing use the same recursive walk over the
 * root canvases, so both see the same rectangles in the same order. pointers_ ties a pointer to
 * its control from an accepted press until it is lifted, cancelled or released. The frame hooks
 * drop stale pointers, turn shortcut keys into presses, then advance fades and set the device
 * gate. Components are held as plain pointers that are not owned here, so each must be removed
 * before it is destroyed.
 */
#include "engine/ui/uisystem.h"

#include <algorithm>

#include "engine/automation/script.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/inputsystem.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvasgroup.h"
#include "engine/ui/image.h"
#include "engine/ui/rawimage.h"
#include "engine/ui/touchbutton.h"
#include "engine/ui/touchjoystick.h"
#include "engine/ui/touchlookpad.h"
#include "engine/ui/uicontrol.h"

namespace engine {

namespace {

// A disabled group counts as no group, so it does not change the state passed down the tree.
const CanvasGroup* enabled_group(const GameObject& o) {
    const CanvasGroup* g = o.get_component<CanvasGroup>();
    return g && g->enabled() ? g : nullptr;
}

// Visits an interface tree in draw order with each object's rectangle (canvas units) and the
// groups above it. Inactive objects and everything below them are left out.
template <class Visit>
void walk(const GameObject& o, const UiRect& parent, CanvasGroup::State group, bool is_root, Visit& visit) {
    if (o.destroyed() || !o.active_in_hierarchy()) return;
    UiRect r = parent;
    // The root keeps the whole canvas as its rectangle and its own RectTransform is not applied.
    // canvas_rect does the same; the two must agree, or screen_rect would differ from what is
    // drawn and hit.
    if (!is_root)
        if (const auto* rt = o.get_component<RectTransform>()) r = rt->layout(parent);
    // The state is a copy for this call, so a group affects its own object and those below it but
    // not its siblings.
    if (const CanvasGroup* g = enabled_group(o)) group.apply(*g);
    visit(o, r, group);
    for (const GameObject* c : o.children()) walk(*c, r, group, false, visit);
}

// Screen pixels (upper left origin) to canvas units (lower left origin) and back.
math::Vec2 to_canvas(math::Vec2 screen, float scale, math::Vec2 canvas_size) {
    // With scale 2 and a canvas 360 units high, the pixel (200, 100) becomes (100, 360 - 50) =
    // (100, 310).
    return {screen.x / scale, canvas_size.y - screen.y / scale};
}

// y is the lower edge in canvas units but the upper edge on screen, so the height is subtracted
// too. With scale 2 and a canvas 360 high, y 300 and height 20 give (360 - 300 - 20) * 2 = 80
// pixels from the top.
UiRect to_screen(const UiRect& r, float scale, math::Vec2 canvas_size) {
    return UiRect{r.x * scale, (canvas_size.y - r.y - r.height) * scale, r.width * scale, r.height * scale};
}

// The casts are unchecked, so kind() must match the graphic's real class.
const Sprite* sprite_of(const Graphic& g) {
    switch (g.kind()) {
        case GraphicKind::Image:
            return static_cast<const Image&>(g).sprite;
        case GraphicKind::RawImage:
            return static_cast<const RawImage&>(g).texture;
        case GraphicKind::Text:
            break;
    }
    return nullptr;
}

}  // namespace

UiSystem::UiSystem() {
    install_ui_script_commands();
}

UiSystem::~UiSystem() = default;

UiSystem* UiSystem::find() {
    Engine* e = Engine::current();
    return e ? e->system<UiSystem>() : nullptr;
}

// ---------------- registration ----------------

void UiSystem::add_canvas(Canvas* canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}

void UiSystem::remove_canvas(Canvas* canvas) {
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), canvas), canvases_.end());
}

// A graphic listed twice would have its fade advanced twice a frame, so a repeated add is ignored.
void UiSystem::add_fade(Graphic* graphic) {
    if (std::find(fades_.begin(), fades_.end(), graphic) == fades_.end()) fades_.push_back(graphic);
}

void UiSystem::remove_fade(Graphic* graphic) {
    fades_.erase(std::remove(fades_.begin(), fades_.end(), graphic), fades_.end());
}

// A button listed twice would be pressed twice by one key, so a repeated add is ignored.
void UiSystem::add_button(Button* button) {
    if (std::find(buttons_.begin(), buttons_.end(), button) == buttons_.end()) buttons_.push_back(button);
}

void UiSystem::remove_button(Button* button) {
    buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), button), buttons_.end());
}

// Forgets the pointers without calling the control, unlike begin_frame, which cancels them.
void UiSystem::release_control(UiControl* control) {
    for (auto it = pointers_.begin(); it != pointers_.end();)
        it = it->second == control ? pointers_.erase(it) : std::next(it);
}

// ---------------- frame ----------------

void UiSystem::begin_frame() {
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        UiControl* c = it->second;
        if (c->clickable()) {
            ++it;
            continue;
        }
        // The pointer's last position is not stored, so the cancel event carries the screen's
        // upper left corner; handlers cannot take it for the place of the touch.
        PointerEvent e = event_for(*c, it->first, math::Vec2(0.0f));
        it = pointers_.erase(it);
        c->on_pointer_cancel(e);
    }
}

void UiSystem::after_input() {
    // Picked before any is clicked: a click that shows another control with the same shortcut (pause
    // showing resume) must not click that one in the same frame.
    std::vector<Button*> hit;
    // The cover test comes last because it walks the canvases; it runs only for a button whose key
    // went down.
    for (Button* b : buttons_)
        if (!b->shortcut.empty() && b->clickable() && Input::get_button_down(b->shortcut) && uncovered(*b))
            hit.push_back(b);
    // An earlier press may have unregistered a later button, so each one is looked up again before
    // it is used.
    for (Button* b : hit)
        if (std::find(buttons_.begin(), buttons_.end(), b) != buttons_.end()) b->press();
}

void UiSystem::after_update() {
    const float scaled = Time::delta_time();
    const float unscaled = Time::unscaled_delta_time();
    // Fades still running are moved to the front and the rest cut off, keeping their order: if B
    // of A, B, C ends, C moves to slot 1 and the size becomes 2.
    size_t kept = 0;
    for (Graphic* g : fades_)
        if (g->advance_fade(scaled, unscaled)) fades_[kept++] = g;
    fades_.resize(kept);
    for (Button* b : buttons_) b->refresh_tint();
    // Comes after the fades, so the gate judges this frame's opacity.
    update_device_gate();
}

const std::vector<const UiControl*>& UiSystem::touch_controls() {
    uint64_t version = GameObject::hierarchy_version();
    // The canvas list is compared as well as the version, since enabling or disabling a canvas
    // changes which trees are searched.
    if (version == touch_version_ && touch_canvases_ == canvases_) return touch_controls_;
    touch_version_ = version;
    touch_canvases_ = canvases_;
    touch_controls_.clear();
    // Controls that are put away count too: a panel of controls not shown yet is hidden.
    for (Canvas* c : canvases_) {
        for (const auto* t : c->game_object().get_components_in_children<TouchButton>(true))
            touch_controls_.push_back(t);
        for (const auto* t : c->game_object().get_components_in_children<TouchJoystick>(true))
            touch_controls_.push_back(t);
        for (const auto* t : c->game_object().get_components_in_children<TouchLookPad>(true))
            touch_controls_.push_back(t);
    }
    return touch_controls_;
}

void UiSystem::update_device_gate() {
    bool any = false;
    bool usable = false;
    auto is_touch = [](const UiControl* c) {
        return dynamic_cast<const TouchButton*>(c) || dynamic_cast<const TouchJoystick*>(c) ||
               dynamic_cast<const TouchLookPad*>(c);
    };
    // A control a touch can reach: shown, pressable, and not covered by a panel at its centre.
    auto consider = [&](const UiControl* t) {
        any = true;
        // One usable control settles the answer, so the rest skip the costly hit test. An opacity
        // of exactly 0.01 already counts as unusable.
        if (usable || !t->clickable() || !(CanvasGroup::above(t->game_object()).alpha > 0.01f)) return;
        const std::optional<UiRect> r = screen_rect(t->game_object());
        if (!r) return;
        // Any touch control found at the centre will do, so two overlapping ones do not count as
        // covering each other.
        const UiControl* hit = control_at(r->center());
        usable = hit && is_touch(hit);
    };
    for (const UiControl* t : touch_controls()) consider(t);
    controls_usable_ = !any || usable;
    InputSystem* in = InputSystem::find();
    if (!in) return;
    // The shortcuts are added only while the touch controls are unusable; otherwise the set holds
    // just "Escape".
    std::set<std::string, std::less<>> passing{"Escape"};
    if (!controls_usable_)
        for (const Button* b : buttons_)
            if (!b->shortcut.empty() && b->clickable() && uncovered(*b)) passing.insert(b->shortcut);
    in->set_device_gate(controls_usable_, std::move(passing));
}

// ---------------- canvases and rectangles ----------------

const Canvas* UiSystem::root_canvas(const GameObject& object) const {
    // The climb goes on to the top, so the outermost enabled canvas wins. If that one is disabled,
    // an enabled canvas nested in it becomes the root.
    const Canvas* root = nullptr;
    for (const GameObject* o = &object; o; o = o->parent())
        if (const Canvas* c = o->get_component<Canvas>(); c && c->is_active_and_enabled()) root = c;
    return root;
}

std::vector<const Canvas*> UiSystem::sorted_roots() const {
    std::vector<const Canvas*> roots;
    // Nested canvases are left out because the walk from their root already reaches them; listing
    // them would draw their graphics twice.
    for (const Canvas* c : canvases_)
        if (root_canvas(c->game_object()) == c) roots.push_back(c);
    // std::sort does not keep equal items in order, so the sequence number decides ties.
    std::sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        return a->sort_order != b->sort_order ? a->sort_order < b->sort_order : a->sequence() < b->sequence();
    });
    return roots;
}

std::optional<UiRect> UiSystem::canvas_rect(const GameObject& object) const {
    const Canvas* canvas = root_canvas(object);
    if (!canvas) return std::nullopt;
    std::vector<const GameObject*> chain;
    // Collected from the object upwards, without the canvas's own object, then laid out in reverse
    // because each rectangle depends on its parent's. The canvas object itself gives an empty
    // chain and the full canvas.
    for (const GameObject* o = &object; o != &canvas->game_object(); o = o->parent()) chain.push_back(o);
    math::Vec2 size = canvas->size(screen_);
    UiRect r{0, 0, size.x, size.y};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (const auto* rt = (*it)->get_component<RectTransform>()) r = rt->layout(r);
    return r;
}

std::optional<UiRect> UiSystem::screen_rect(const GameObject& object) const {
    auto r = canvas_rect(object);
    if (!r) return std::nullopt;
    const Canvas* canvas = root_canvas(object);
    return to_screen(*r, canvas->scale_factor(screen_), canvas->size(screen_));
}

bool UiSystem::visible(const GameObject& object) const {
    // Looks for a canvas in any state, enabled or not. This tells a scene object, which counts as
    // visible, from an interface object whose canvas is off, which does not.
    bool below_canvas = false;
    for (const GameObject* o = &object; o && !below_canvas; o = o->parent())
        below_canvas = o->get_component<Canvas>() != nullptr;
    if (!below_canvas) return true;
    if (!root_canvas(object)) return false;
    return CanvasGroup::above(object).alpha > 0.0f;
}

// ---------------- drawing and hit testing ----------------

void UiSystem::draw_list(math::Vec2 screen, std::vector<UiDrawItem>& out) const {
    out.clear();
    for (const Canvas* canvas : sorted_roots()) {
        const float scale = canvas->scale_factor(screen);
        const math::Vec2 size = canvas->size(screen);
        auto visit = [&](const GameObject& o, const UiRect& r, const CanvasGroup::State& group) {
            const Graphic* g = o.get_component<Graphic>();
            if (!g || !g->enabled()) return;
            Color color = g->tinted_color();
            // Opacities multiply: a tint of 0.8 under groups of 0.5 gives 0.4. A graphic that ends
            // at zero is left out of the list.
            color.a *= group.alpha;
            if (color.a <= 0.0f) return;
            UiDrawItem item;
            item.object = &o;
            item.graphic = g;
            item.kind = g->kind();
            item.rect = to_screen(r, scale, size);
            item.color = color;
            item.sprite = sprite_of(*g);
            if (g->kind() == GraphicKind::Text) {
                const auto& t = static_cast<const Text&>(*g);
                if (t.text().empty()) return;
                // Points into the Text component, so the list must be used before that text
                // changes or goes away.
                item.text = &t.text();
                item.font_pixels = static_cast<float>(t.font_size) * scale;
                item.alignment = t.alignment;
                item.bold = t.bold;
            }
            out.push_back(item);
        };
        walk(canvas->game_object(), UiRect{0, 0, size.x, size.y}, CanvasGroup::State{}, true, visit);
    }
}

const Graphic* UiSystem::hit_test(math::Vec2 screen) const {
    const Graphic* top = nullptr;
    for (const Canvas* canvas : sorted_roots()) {
        const math::Vec2 size = canvas->size(screen_);
        const math::Vec2 p = to_canvas(screen, canvas->scale_factor(screen_), size);
        auto visit = [&](const GameObject& o, const UiRect& r, const CanvasGroup::State& group) {
            // Skips only this object; the walk still visits its children with their own group
            // state.
            if (!group.blocks_raycasts) return;
            const Graphic* g = o.get_component<Graphic>();
            // Later visits overwrite earlier ones, so the last match in draw order is the
            // top-most. Colour opacity plays no part here.
            if (g && g->enabled() && g->raycast_target && r.contains(p)) top = g;
        };
        walk(canvas->game_object(), UiRect{0, 0, size.x, size.y}, CanvasGroup::State{}, true, visit);
    }
    return top;
}

bool UiSystem::uncovered(const UiControl& control) const {
    const std::optional<UiRect> r = screen_rect(control.game_object());
    if (!r) return true;
    const Graphic* top = hit_test(r->center());
    if (!top) return true;
    // A graphic on a child, such as a button's label, belongs to the control and does not cover
    // it.
    for (const GameObject* o = &top->game_object(); o; o = o->parent())
        if (o == &control.game_object()) return true;
    return false;
}

UiControl* UiSystem::control_at(math::Vec2 screen) const {
    const Graphic* g = hit_test(screen);
    if (!g) return nullptr;
    // Disabled controls are passed over in favour of one further up. An enabled but not
    // interactable one is still returned, so pointer_down drops the touch instead of handing it to
    // a parent.
    for (const GameObject* o = &g->game_object(); o; o = o->parent())
        if (UiControl* c = o->get_component<UiControl>(); c && c->is_active_and_enabled()) return c;
    return nullptr;
}

// ---------------- pointers ----------------

PointerEvent UiSystem::event_for(const UiControl& control, int id, math::Vec2 screen) const {
    PointerEvent e;
    e.id = id;
    e.screen = screen;
    // Without an enabled canvas the canvas position stays at zero.
    if (const Canvas* canvas = root_canvas(control.game_object()))
        e.canvas = to_canvas(screen, canvas->scale_factor(screen_), canvas->size(screen_));
    return e;
}

void UiSystem::pointer_down(int id, math::Vec2 screen) {
    // A finger that goes down again without having been lifted: the old touch is over.
    if (pointers_.count(id)) pointer_up(id, screen);
    UiControl* c = control_at(screen);
    if (!c || !c->clickable()) return;
    // The pointer is recorded only if the handler accepts it; a refused one gets no drag, up or
    // click.
    if (c->on_pointer_down(event_for(*c, id, screen))) pointers_[id] = c;
}

void UiSystem::pointer_move(int id, math::Vec2 screen) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    UiControl* c = it->second;
    PointerEvent e = event_for(*c, id, screen);
    if (!c->clickable()) {
        pointers_.erase(it);
        c->on_pointer_cancel(e);
        return;
    }
    c->on_pointer_drag(e);
}

void UiSystem::pointer_up(int id, math::Vec2 screen) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    UiControl* c = it->second;
    // Erased before any handler runs, so a handler that disables the control and releases its
    // pointers does not disturb this entry.
    pointers_.erase(it);
    PointerEvent e = event_for(*c, id, screen);
    if (!c->clickable()) {
        c->on_pointer_cancel(e);
        return;
    }
    c->on_pointer_up(e);
    // Asked again because on_pointer_up may have changed the control. A finger that slid off gets
    // the up event but no click.
    if (c->clickable() && control_at(screen) == c) c->on_pointer_click(e);
}

UiControl* UiSystem::pointer_control(int id) const {
    auto it = pointers_.find(id);
    return it == pointers_.end() ? nullptr : it->second;
}

// ---------------- script clicks ----------------

bool UiSystem::click_control(UiControl& control) {
    if (!control.clickable() || !root_canvas(control.game_object())) return false;
    auto rect = screen_rect(control.game_object());
    math::Vec2 centre = rect ? rect->center() : math::Vec2(0.0f);
    // The pointer is never entered in pointers_, and no hit test is made, so a script can click a
    // control that a panel covers.
    PointerEvent e = event_for(control, -1, centre);
    if (control.on_pointer_down(e)) {
        control.on_pointer_up(e);
        if (control.clickable()) control.on_pointer_click(e);
    }
    return true;
}

UiSystem::ClickResult UiSystem::click(std::string_view name, std::string* detail) {
    Engine* e = Engine::current();
    if (!e) return ClickResult::NotFound;
    // Active controls first, then inactive ones, each in scene order.
    auto find = [&](auto matches) -> UiControl* {
        UiControl* inactive = nullptr;
        for (Scene* s : e->loaded_scenes())
            for (const auto& o : s->objects()) {
                if (o->destroyed()) continue;
                UiControl* c = matches(*o);
                if (!c) continue;
                if (o->active_in_hierarchy()) return c;
                if (!inactive) inactive = c;
            }
        return inactive;
    };
    UiControl* control = find([&](const GameObject& o) -> UiControl* {
        return o.name() == name ? o.get_component<UiControl>() : nullptr;
    });
    // Runs only if no object of that name has a control, so even an inactive match by name wins
    // over an active button calling the operation.
    if (!control)
        control = find([&](const GameObject& o) -> UiControl* {
            Button* b = o.get_component<Button>();
            if (!b) return nullptr;
            for (const UiCall& call : b->on_click)
                if (call.operation == name) return b;
            return nullptr;
        });
    if (!control) {
        if (detail) *detail = "no interface control named '" + std::string(name) + "' or calling it";
        return ClickResult::NotFound;
    }
    const char* why = control->unclickable_reason();
    // click_control refuses a control without a root canvas, so that case is reported here before
    // the click.
    if (why[0] == '\0' && !root_canvas(control->game_object())) why = "it is on no enabled canvas";
    if (why[0] != '\0') {
        if (detail) *detail = "'" + control->game_object().path() + "' is not clickable: " + why;
        return ClickResult::NotClickable;
    }
    click_control(*control);
    return ClickResult::Clicked;
}

void install_ui_script_commands() {
    // The handlers look the system up when they run, so they do not depend on the instance that
    // installed them.
    ScriptCommands::set("click", [](const ScriptCommand& c, std::string* error) {
        UiSystem* ui = UiSystem::find();
        if (!ui) {
            *error = "this run has no interface system";
            return false;
        }
        std::string detail;
        switch (ui->click(c.args[0], &detail)) {
            case UiSystem::ClickResult::NotFound:
                *error = detail;
                return false;
            // Only an unknown name fails the command; a control that cannot be clicked now is
            // logged and the command succeeds.
            case UiSystem::ClickResult::NotClickable:
                Log::info("click " + c.args[0] + ": " + detail);
                return true;
            case UiSystem::ClickResult::Clicked:
                return true;
        }
        return true;
    });
    ScriptCommands::set_visibility("ui", [](const GameObject& o) {
        UiSystem* ui = UiSystem::find();
        return ui ? ui->visible(o) : true;
    });
}

}  // namespace engine
