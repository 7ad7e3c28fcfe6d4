#pragma once
// Field helpers of the render module's data: enumerations read from and written as their names, and
// the load context of plain data (materials, models, settings) that holds no object references.
//
//   template <> struct FieldTraits<LightType> : EnumField<LightType> {};
// next to a table of the names:
//   template <> struct EnumNames<LightType> {
//       static constexpr std::pair<LightType, const char*> values[] = {{LightType::Spot, "spot"}, ...};
//   };

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "engine/core/fields.h"

namespace engine {

template <class E>
struct EnumNames;

template <class E>
struct EnumField {
    static const char* kind() { return "choice"; }
    static std::string choices() {
        std::string out;
        for (const auto& [value, name] : EnumNames<E>::values) {
            if (!out.empty()) out += ", ";
            out += name;
        }
        return out;
    }
    static const char* name_of(E v) {
        for (const auto& [value, name] : EnumNames<E>::values)
            if (value == v) return name;
        return "?";
    }
    static bool from_name(const std::string& text, E* out) {
        for (const auto& [value, name] : EnumNames<E>::values) {
            if (text == name) {
                *out = value;
                return true;
            }
        }
        return false;
    }
    static std::string read(E& v, const nlohmann::json& j, LoadContext&) {
        if (j.is_string() && from_name(j.get<std::string>(), &v)) return {};
        return fields::type_error(j, "one of " + choices());
    }
    static OrderedJson write(E v) { return name_of(v); }
};

// Reads values that may not refer to scene objects.
struct DataOnlyContext : LoadContext {
    explicit DataOnlyContext(const char* what) : what_(what) {}
    Result<GameObject*> resolve_object(std::string_view) override {
        return Status::fail(std::string("references are not allowed in ") + what_);
    }

private:
    const char* what_;
};

}  // namespace engine
