#pragma once
// A message or operation argument: nothing, a bool, an integer, a float or a text.

#include <cstdint>
#include <string>
#include <variant>

namespace engine {

class Value {
public:
    using Storage = std::variant<std::monostate, bool, int32_t, float, std::string>;

    Value() = default;
    Value(bool b) : v_(b) {}
    Value(int32_t i) : v_(i) {}
    Value(float f) : v_(f) {}
    Value(double d) : v_(static_cast<float>(d)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}

    bool empty() const { return std::holds_alternative<std::monostate>(v_); }
    bool is_bool() const { return std::holds_alternative<bool>(v_); }
    bool is_int() const { return std::holds_alternative<int32_t>(v_); }
    bool is_float() const { return std::holds_alternative<float>(v_); }
    bool is_string() const { return std::holds_alternative<std::string>(v_); }
    bool is_number() const { return is_int() || is_float(); }

    // Conversions used when an operation's parameter type differs from the argument:
    // numbers convert between int and float; everything else must match.
    bool as_bool() const;
    int32_t as_int() const;
    float as_float() const;
    const std::string& as_string() const;

    const Storage& storage() const { return v_; }
    std::string describe() const;  // for log lines

private:
    Storage v_;
};

}  // namespace engine
