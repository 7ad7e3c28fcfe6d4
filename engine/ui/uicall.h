#pragma once
// One binding of a button's click: an operation called by name on a component of an object, with
// none or one argument. In scene data:
//   {"target": "Canvas/Menu/Game", "component": "MainMenu", "operation": "CorssPromotL",
//    "argument": "https://example.org/game"}
// "argument" is absent for an operation that takes none, else a text, a whole number, a number or
// a bool as the operation takes. The component "GameObject" stands for the object itself, with the
// operation "set_active" (argument true / false or 1 / 0). A binding that names a missing object,
// component or operation, or a wrong argument, fails the scene load.

#include <string>

#include "engine/core/fields.h"
#include "engine/core/value.h"

namespace engine {

struct UiCall {
    GameObject* target = nullptr;
    std::string component;  // class name, or "GameObject"
    std::string operation;
    Value argument;  // empty: the operation takes none

    // Calls the operation; false, with a log line, when the target or its component is gone.
    bool invoke() const;
};

template <>
struct FieldTraits<UiCall> {
    static const char* kind() { return "interface call"; }
    static std::string read(UiCall& v, const nlohmann::json& j, LoadContext& ctx);
    static OrderedJson write(const UiCall& v);
};

}  // namespace engine
