/*
 * Turns a button binding from scene data into a checked call, runs it on a click and writes it
 * back. read() resolves the target, looks up the operation to learn which kind of argument it
 * takes, and lets read_argument() convert the JSON to that kind. invoke() finds the component by
 * name again on each call, because objects and components can go away after loading. The pseudo
 * class "GameObject" takes its own branch in both, ahead of any component lookup.
 */
#include "engine/ui/uicall.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"

namespace engine {

namespace {

constexpr const char* kObjectPseudoClass = "GameObject";
constexpr const char* kSetActive = "set_active";

// The argument an operation of kind `kind` takes from scene data; "" on success.
std::string read_argument(ArgKind kind, const nlohmann::json* j, Value* out) {
    // A null `j` means that the key was absent. An argument given to an operation that takes none
    // is an error, not ignored.
    if (kind == ArgKind::None) {
        if (j) return "the operation takes no argument";
        *out = Value();
        return {};
    }
    if (!j) return "the operation takes an argument";
    switch (kind) {
        case ArgKind::String:
            if (!j->is_string()) return fields::type_error(*j, "a text argument");
            *out = Value(j->get<std::string>());
            return {};
        case ArgKind::Int:
            // Goes by how the number is written: 3 passes, 3.0 is a floating-point value to the
            // JSON library and is refused.
            if (!j->is_number_integer()) return fields::type_error(*j, "a whole number argument");
            *out = Value(static_cast<int32_t>(j->get<int64_t>()));
            return {};
        case ArgKind::Float:
            // Whole numbers pass here as well, so 2 need not be written as 2.0.
            if (!j->is_number()) return fields::type_error(*j, "a number argument");
            *out = Value(j->get<double>());
            return {};
        case ArgKind::Bool:
            if (j->is_boolean()) {
                *out = Value(j->get<bool>());
                return {};
            }
            // 0 and 1 stand for false and true; another number, such as 2, falls through to the
            // type error.
            if (j->is_number_integer() && (j->get<int64_t>() == 0 || j->get<int64_t>() == 1)) {
                *out = Value(j->get<int64_t>() == 1);
                return {};
            }
            return fields::type_error(*j, "a bool argument");
        // Dealt with before the switch; listed so that the switch names this kind too.
        case ArgKind::None:
            break;
    }
    return "unsupported argument";
}

}  // namespace

bool UiCall::invoke() const {
    // Must come before the first use of target, which may have been destroyed since the binding
    // was read.
    if (!alive(target)) {
        Log::error("click: the object that '" + operation + "' was bound to is gone");
        return false;
    }
    // An exception thrown by the operation ends as a log line and a false result, so it does not
    // reach the code that handles the click.
    try {
        // The operation's name is not looked at here: read() lets only set_active through for this
        // pseudo class, with a bool argument.
        if (component == kObjectPseudoClass) {
            target->set_active(argument.as_bool());
            return true;
        }
        Component* c = target->get_component(component);
        if (!c) {
            Log::error("click: '" + target->path() + "' has no " + component + " for '" + operation + "'");
            return false;
        }
        if (!call_operation(*c, operation, argument)) {
            Log::error("click: " + component + " has no operation '" + operation + "'");
            return false;
        }
    } catch (const std::exception& e) {
        Log::error("click: " + component + "." + operation + " on '" + target->path() +
                   "' failed: " + e.what());
        return false;
    }
    return true;
}

std::string FieldTraits<UiCall>::read(UiCall& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object()) return fields::type_error(j, "a call {target, component, operation, argument}");
    // A misspelt key such as "arguments" fails the load instead of being dropped silently.
    for (auto& [key, _] : j.items())
        if (key != "target" && key != "component" && key != "operation" && key != "argument")
            return "unknown key '" + key + "' (expected target, component, operation, argument)";
    for (const char* key : {"target", "component", "operation"})
        if (!j.contains(key) || !j[key].is_string())
            return std::string("a call needs \"") + key + "\" as a text";
    // Filled in apart from `v` and moved over at the end, so a binding that fails any check leaves
    // `v` as it was.
    UiCall call;
    Result<GameObject*> target = ctx.resolve_object(j["target"].get<std::string>());
    if (!target) return target.message();
    call.target = *target;
    call.component = j["component"].get<std::string>();
    call.operation = j["operation"].get<std::string>();
    // An explicit null still counts as an argument, since the key is present: even an operation
    // that takes none refuses it.
    const nlohmann::json* arg = j.contains("argument") ? &j["argument"] : nullptr;
    ArgKind kind = ArgKind::None;
    if (call.component == kObjectPseudoClass) {
        if (call.operation != kSetActive) return "GameObject has only the operation 'set_active'";
        kind = ArgKind::Bool;
    } else {
        const ClassInfo* info = Registry::find(call.component);
        if (!info) return "no component class '" + call.component + "'";
        const OpInfo* op = info->op(call.operation);
        if (!op) return call.component + " has no operation '" + call.operation + "'";
        if (!call.target->get_component(call.component))
            return "object '" + j["target"].get<std::string>() + "' has no " + call.component;
        kind = op->arg;
    }
    std::string err = read_argument(kind, arg, &call.argument);
    if (!err.empty()) return call.component + "." + call.operation + ": " + err;
    v = std::move(call);
    return {};
}

OrderedJson FieldTraits<UiCall>::write(const UiCall& v) {
    OrderedJson j;
    // A destroyed target is written as a null reference rather than followed.
    j["target"] = fields::object_ref(alive(v.target) ? v.target : nullptr);
    j["component"] = v.component;
    j["operation"] = v.operation;
    // An empty value matches no branch, which leaves "argument" out, as read() expects for an
    // operation without one. A bool given as 1 comes back as true.
    const auto& s = v.argument.storage();
    if (std::holds_alternative<bool>(s))
        j["argument"] = std::get<bool>(s);
    else if (std::holds_alternative<int32_t>(s))
        j["argument"] = std::get<int32_t>(s);
    else if (std::holds_alternative<float>(s))
        j["argument"] = Trace::number(std::get<float>(s));
    else if (std::holds_alternative<std::string>(s))
        j["argument"] = std::get<std::string>(s);
    return j;
}

}  // namespace engine
