#pragma once
// An interface control that takes touches: buttons and the on-screen touch controls. The
// interface system hands it the pointers (touches, the mouse) that go down on it, and follows
// each such pointer until it is lifted.

#include "engine/core/component.h"
#include "engine/math/mathf.h"

namespace engine {

struct PointerEvent {
    int id = 0;               // which finger (or mouse button); scripts use -1
    math::Vec2 screen{0.0f};  // screen pixels, origin at the upper left corner, y down
    math::Vec2 canvas{0.0f};  // the same point in the control's canvas units
};

class UiControl : public Component {
public:
    bool interactable = true;

    // The control is enabled and interactable, and so is every CanvasGroup above it.
    bool interactable_in_hierarchy() const;
    // A touch reaches it now: its object is active, it is interactable in the hierarchy, and every
    // CanvasGroup above it lets touches through.
    bool clickable() const;
    // Why clickable() is false, for log lines ("" when it is clickable).
    const char* unclickable_reason() const;

    // A pointer went down on the control; return true to follow it (drag and up events).
    virtual bool on_pointer_down(const PointerEvent&) { return true; }
    virtual void on_pointer_drag(const PointerEvent&) {}
    virtual void on_pointer_up(const PointerEvent&) {}
    // The pointer was lifted over the control it went down on, while the control is clickable.
    virtual void on_pointer_click(const PointerEvent&) {}
    // A followed pointer is taken away (the control can no longer be touched); as a lift.
    virtual void on_pointer_cancel(const PointerEvent& e) { on_pointer_up(e); }

    // Lets go of every pointer it follows; subclasses call this from their own on_disable.
    void on_disable() override;

protected:
    UiControl() = default;
};

}  // namespace engine
