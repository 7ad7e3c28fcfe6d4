#pragma once
// Three ad unit identifiers of one ad format, tried in order in tiered mode. Scene data gives them
// as a list of exactly three texts.

#include <array>
#include <cstddef>
#include <string>

#include "engine/core/fields.h"

struct AdUnitIds {
    static constexpr int Length = 3;
    std::array<std::string, Length> slots;

    std::string& operator[](int i) { return slots[static_cast<size_t>(i)]; }
    const std::string& operator[](int i) const { return slots[static_cast<size_t>(i)]; }
};

namespace engine {

template <>
struct FieldTraits<AdUnitIds> {
    static const char* kind() { return "list of 3 texts"; }
    static std::string read(AdUnitIds& v, const nlohmann::json& j, LoadContext&) {
        if (!j.is_array() || j.size() != AdUnitIds::Length)
            return fields::type_error(j, "a list of 3 ad unit identifiers");
        AdUnitIds out;
        for (int i = 0; i < AdUnitIds::Length; ++i) {
            if (!j[static_cast<size_t>(i)].is_string())
                return "entry " + std::to_string(i) + ": " +
                       fields::type_error(j[static_cast<size_t>(i)], "a text");
            out[i] = j[static_cast<size_t>(i)].get<std::string>();
        }
        v = std::move(out);
        return {};
    }
    static OrderedJson write(const AdUnitIds& v) {
        OrderedJson a = OrderedJson::array();
        for (const auto& s : v.slots) a.push_back(s);
        return a;
    }
};

}  // namespace engine
