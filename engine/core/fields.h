#pragma once
// How each kind of field reads from scene data and writes to a probe.
//
// Scene data gives: numbers, bools, texts, vectors ([x, y, z]), colours ([r, g, b, a] or
// "#rrggbb[aa]"), layer masks (a number, or a list of layer numbers), lists, references to objects
// and components (a path of names from the file's root, or null), templates (their name under
// assets/templates) and assets (their name under assets/). A module adds a field kind by
// specialising FieldTraits.

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/automation/trace.h"
#include "engine/core/assets.h"
#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/math/mathf.h"

namespace engine {

// The declaration is enough here, but is_base_of_v below needs the complete derived class, so a
// component type must be defined wherever its field traits are used.
class Component;

// What a field reader may ask of the file being loaded.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // An object of the file by its path from the file's root ("." is the template's root).
    virtual Result<GameObject*> resolve_object(std::string_view path) = 0;
};

// Enable is a slot for enable_if: a specialisation whose condition fails drops out of the choice
// instead of breaking the build.
template <class T, class Enable = void>
struct FieldTraits {
    // The condition depends on T, so it is checked only when an unsupported type is really used.
    static_assert(sizeof(T) == 0, "no FieldTraits for this field type");
};

namespace fields {
std::string type_error(const nlohmann::json& j, std::string_view expected);
// "expected a whole number from LO to HI, got ...".
std::string range_error(const nlohmann::json& j, long long lo, unsigned long long hi);
OrderedJson object_ref(const GameObject* o);
}  // namespace fields

template <>
struct FieldTraits<bool> {
    static const char* kind() { return "bool"; }
    static std::string read(bool& v, const nlohmann::json& j, LoadContext&) {
        if (j.is_boolean()) {
            v = j.get<bool>();
            return {};
        }
        // 0 and 1 also count as bools, but only as whole numbers: 1.0 and 2 are both refused.
        if (j.is_number_integer() && (j.get<int64_t>() == 0 || j.get<int64_t>() == 1)) {
            v = j.get<int64_t>() != 0;
            return {};
        }
        return fields::type_error(j, "a bool");
    }
    static OrderedJson write(bool v) { return v; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static const char* kind() { return "int"; }
    static std::string read(T& v, const nlohmann::json& j, LoadContext&) {
        // A whole number written with a fraction or an exponent (2.0, 1e3) is taken too; either
        // way it must fit the field, since an out-of-range conversion is undefined.
        constexpr auto lo = std::numeric_limits<T>::min();
        constexpr auto hi = std::numeric_limits<T>::max();
        if (j.is_number_unsigned()) {
            if (j.get<uint64_t>() > static_cast<uint64_t>(hi)) return fields::range_error(j, lo, hi);
            v = static_cast<T>(j.get<uint64_t>());
            return {};
        }
        if (j.is_number_integer()) {
            const int64_t n = j.get<int64_t>();
            if (std::cmp_less(n, lo) || std::cmp_greater(n, hi)) return fields::range_error(j, lo, hi);
            v = static_cast<T>(n);
            return {};
        }
        if (j.is_number_float()) {
            const double d = j.get<double>();
            if (d != std::floor(d)) return fields::type_error(j, "a whole number");
            // 2^63 and above (or below -2^63) do not fit any field's type.
            if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
                return fields::range_error(j, lo, hi);
            const int64_t n = static_cast<int64_t>(d);
            if (std::cmp_less(n, lo) || std::cmp_greater(n, hi)) return fields::range_error(j, lo, hi);
            v = static_cast<T>(n);
            return {};
        }
        return fields::type_error(j, "a whole number");
    }
    static OrderedJson write(T v) { return v; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static const char* kind() { return "float"; }
    static std::string read(T& v, const nlohmann::json& j, LoadContext&) {
        if (!j.is_number()) return fields::type_error(j, "a number");
        const double d = j.get<double>();
        if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max())))
            return fields::type_error(j, "a number within the range of a float");
        v = static_cast<T>(d);
        return {};
    }
    static OrderedJson write(T v) { return Trace::number(static_cast<double>(v)); }
};

template <>
struct FieldTraits<std::string> {
    static const char* kind() { return "text"; }
    static std::string read(std::string& v, const nlohmann::json& j, LoadContext&) {
        // Nothing is converted: a number or a bool in a text field is an error, not its printed
        // form.
        if (!j.is_string()) return fields::type_error(j, "a text");
        v = j.get<std::string>();
        return {};
    }
    static OrderedJson write(const std::string& v) { return v; }
};

namespace fields {
// Declared ahead of the vector traits, whose inline readers call it.
std::string read_floats(const nlohmann::json& j, float* out, int n, std::string_view what);
}

template <>
struct FieldTraits<math::Vec2> {
    static const char* kind() { return "vector2"; }
    static std::string read(math::Vec2& v, const nlohmann::json& j, LoadContext&) {
        // Hands over the address of x as the start of a row of floats, so x and y must stay
        // neighbours in that order; the larger vectors rely on the same layout.
        return fields::read_floats(j, &v.x, 2, "a list of 2 numbers");
    }
    static OrderedJson write(const math::Vec2& v) {
        return OrderedJson::array({Trace::number(v.x), Trace::number(v.y)});
    }
};

template <>
struct FieldTraits<math::Vec3> {
    static const char* kind() { return "vector3"; }
    static std::string read(math::Vec3& v, const nlohmann::json& j, LoadContext&) {
        return fields::read_floats(j, &v.x, 3, "a list of 3 numbers");
    }
    static OrderedJson write(const math::Vec3& v) { return Trace::vec(v.x, v.y, v.z); }
};

template <>
struct FieldTraits<math::Vec4> {
    static const char* kind() { return "vector4"; }
    static std::string read(math::Vec4& v, const nlohmann::json& j, LoadContext&) {
        return fields::read_floats(j, &v.x, 4, "a list of 4 numbers");
    }
    static OrderedJson write(const math::Vec4& v) {
        return OrderedJson::array(
            {Trace::number(v.x), Trace::number(v.y), Trace::number(v.z), Trace::number(v.w)});
    }
};

// Rotations read as Euler angles in degrees ([x, y, z]) and write the same way.
template <>
struct FieldTraits<math::Quat> {
    static const char* kind() { return "rotation"; }
    static std::string read(math::Quat& q, const nlohmann::json& j, LoadContext&);
    static OrderedJson write(const math::Quat& q);
};

template <>
struct FieldTraits<Color> {
    static const char* kind() { return "colour"; }
    static std::string read(Color& c, const nlohmann::json& j, LoadContext&);
    static OrderedJson write(const Color& c);
};

template <>
struct FieldTraits<LayerMask> {
    static const char* kind() { return "layer mask"; }
    static std::string read(LayerMask& m, const nlohmann::json& j, LoadContext&);
    // Written as the plain number even when it was read from a list or a word, and read takes that
    // number back.
    static OrderedJson write(const LayerMask& m) { return m.value; }
};

template <>
struct FieldTraits<GameObject*> {
    static const char* kind() { return "object"; }
    static std::string read(GameObject*& v, const nlohmann::json& j, LoadContext& ctx) {
        if (j.is_null()) {
            v = nullptr;
            return {};
        }
        if (!j.is_string()) return fields::type_error(j, "an object path or null");
        Result<GameObject*> found = ctx.resolve_object(j.get<std::string>());
        v = found.value_or(nullptr);
        return found.message();
    }
    static OrderedJson write(const GameObject* v) { return fields::object_ref(v); }
};

template <>
struct FieldTraits<Transform*> {
    static const char* kind() { return "transform"; }
    static std::string read(Transform*& v, const nlohmann::json& j, LoadContext& ctx) {
        GameObject* o = nullptr;
        std::string err = FieldTraits<GameObject*>::read(o, j, ctx);
        // Set on both outcomes, so a null reference and a failed lookup each leave the field null,
        // and only the returned text tells them apart.
        v = o ? &o->transform() : nullptr;
        return err;
    }
    static OrderedJson write(const Transform* v) {
        return fields::object_ref(v ? &v->game_object() : nullptr);
    }
};

// A reference to a component: the path of its object; the first component of the field's class.
template <class T>
struct FieldTraits<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static const char* kind() { return "component"; }
    static std::string read(T*& v, const nlohmann::json& j, LoadContext& ctx) {
        GameObject* o = nullptr;
        std::string err = FieldTraits<GameObject*>::read(o, j, ctx);
        // A bad path returns before v is touched, unlike a found object without the wanted
        // component, which leaves v null.
        if (!err.empty()) return err;
        if (!o) {
            v = nullptr;
            return {};
        }
        // The component must already be on the object when the field is read. If there are several
        // of the class, the path cannot choose among them.
        v = o->template get_component<T>();
        if (!v) return "object '" + j.get<std::string>() + "' has no component of the field's class";
        return {};
    }
    static OrderedJson write(const T* v) { return fields::object_ref(v ? &v->game_object() : nullptr); }
};

// A reference to an asset: its name; loaded when the scene loads.
template <class T>
requires LoadableAsset<T>
struct FieldTraits<const T*> {
    static const char* kind() { return "asset"; }
    static std::string read(const T*& v, const nlohmann::json& j, LoadContext&) {
        if (j.is_null()) {
            v = nullptr;
            return {};
        }
        if (!j.is_string()) return fields::type_error(j, "an asset name or null");
        Result<const T*> got = Assets::get<T>(j.get<std::string>());
        v = got.value_or(nullptr);
        return got.message();
    }
    static OrderedJson write(const T* v) {
        if (!v) return nullptr;
        if constexpr (requires { v->name(); })
            return v->name();
        else
            return true;
    }
};

template <class E>
struct FieldTraits<std::vector<E>> {
    static std::string kind_text() {
        std::string k = "list of ";
        k.append(FieldTraits<E>::kind());
        return k;
    }
    static const char* kind() {
        // Built once for each element type and kept for the whole run, so the returned pointer
        // stays valid. Nesting adds up: a list of lists of floats is "list of list of float".
        static const std::string k = kind_text();
        return k.c_str();
    }
    static std::string read(std::vector<E>& v, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_array()) return fields::type_error(j, "a list");
        // Filled apart from v and moved in at the end, so one bad entry leaves the old list whole.
        // An empty list is valid and clears the field.
        std::vector<E> out;
        out.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            // Starts from the element's zero or null value, so nothing carries over from the entry
            // before.
            E e{};
            std::string err = FieldTraits<E>::read(e, j[i], ctx);
            // Prefixes stack up in nested lists: "entry 2: entry 0: expected a number" points to
            // the first value of the third inner list.
            if (!err.empty()) return "entry " + std::to_string(i) + ": " + err;
            out.push_back(std::move(e));
        }
        v = std::move(out);
        return {};
    }
    static OrderedJson write(const std::vector<E>& v) {
        OrderedJson a = OrderedJson::array();
        for (const auto& e : v) a.push_back(FieldTraits<E>::write(e));
        return a;
    }
};

// std::vector<bool> has no references to its elements; it gets its own reader.
template <>
struct FieldTraits<std::vector<bool>> {
    // Spelled as the general list traits would build it, so code that compares kinds sees no
    // difference.
    static const char* kind() { return "list of bool"; }
    static std::string read(std::vector<bool>& v, const nlohmann::json& j, LoadContext& ctx);
    static OrderedJson write(const std::vector<bool>& v);
};

}  // namespace engine
