/*
 * Converts a stored variant to the type a caller asks for, without throwing. Each accessor tries
 * the matching type first, then the other numeric ones, and falls back to false, zero or an empty
 * text.
 */
#include "engine/core/value.h"

#include <cmath>

namespace engine {

bool Value::as_bool() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    if (auto* i = std::get_if<int32_t>(&v_)) return *i != 0;
    if (auto* f = std::get_if<float>(&v_)) return *f != 0.0f;
    return false;
}

// Floats round to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3. So
// 0.2 reads as 0 here but as true in as_bool().
int32_t Value::as_int() const {
    if (auto* i = std::get_if<int32_t>(&v_)) return *i;
    if (auto* f = std::get_if<float>(&v_)) return static_cast<int32_t>(std::lround(*f));
    if (auto* b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
    return 0;
}

float Value::as_float() const {
    if (auto* f = std::get_if<float>(&v_)) return *f;
    if (auto* i = std::get_if<int32_t>(&v_)) return static_cast<float>(*i);
    if (auto* b = std::get_if<bool>(&v_)) return *b ? 1.0f : 0.0f;
    return 0.0f;
}

const std::string& Value::as_string() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string empty_text;
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    return empty_text;
}

std::string Value::describe() const {
    if (is_bool()) return as_bool() ? "true" : "false";
    if (is_int()) return std::to_string(as_int());
    if (is_float()) return std::to_string(as_float());
    if (is_string()) return "\"" + as_string() + "\"";
    return "none";
}

}  // namespace engine
