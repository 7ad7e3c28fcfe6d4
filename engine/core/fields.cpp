/*
 * Turns scene data into rotations, colours, layer masks and lists of bools, and writes them back,
 * with the error texts and number reader that other field kinds share. A reader returns an empty
 * string on success and otherwise a message saying what was expected and what was found. The four
 * read methods here fill a local value first and assign the field at the end, so bad data leaves
 * the field as it was.
 */
#include "engine/core/fields.h"

#include <cmath>
#include <limits>

namespace engine {

namespace {

// Returns -1 for a character that is no hex digit; both letter cases count, so 'b' and 'B' give
// 11.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

namespace fields {

std::string type_error(const nlohmann::json& j, std::string_view expected) {
    std::string got = j.dump();
    // Long values are cut so that the quoted part is at most 40 characters: 37 of the value and
    // three dots.
    if (got.size() > 40) {
        got.resize(37);
        got.append(3, '.');
    }
    return "expected " + std::string(expected) + ", got " + got;
}

// `hi` is unsigned so that the maximum of a 64-bit unsigned field fits, while `lo` is signed for
// negative minimums.
std::string range_error(const nlohmann::json& j, long long lo, unsigned long long hi) {
    return type_error(j, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
}

OrderedJson object_ref(const GameObject* o) {
    if (!o) return nullptr;
    return o->path();
}

// The list must have exactly n entries. They are stored as they are checked, so after an error
// `out` may already hold those before the bad one.
std::string read_floats(const nlohmann::json& j, float* out, int n, std::string_view what) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) return type_error(j, what);
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number()) return type_error(j, what);
        // Vectors are positions, sizes, directions and forces: a million units is beyond any of
        // them, and far below where sums and products of them leave the float range.
        const double d = j[i].get<double>();
        // Written as a negated <= so that NaN, which fails every comparison, is refused as well.
        if (!(std::fabs(d) <= 1e6)) return type_error(j, std::string(what) + " from -1e6 to 1e6");
        out[i] = static_cast<float>(d);
    }
    return {};
}

}  // namespace fields

std::string FieldTraits<math::Quat>::read(math::Quat& q, const nlohmann::json& j, LoadContext&) {
    float e[3];
    std::string err = fields::read_floats(j, e, 3, "Euler angles [x, y, z] in degrees");
    if (!err.empty()) return err;
    q = math::euler(e[0], e[1], e[2]);
    return {};
}

// Only the rotation is stored, not the angles it was read from, so an angle given as 370 need not
// come back as 370.
OrderedJson FieldTraits<math::Quat>::write(const math::Quat& q) {
    math::Vec3 e = math::euler_angles(q);
    return Trace::vec(e.x, e.y, e.z);
}

std::string FieldTraits<Color>::read(Color& c, const nlohmann::json& j, LoadContext&) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // Alpha starts at 255, so "#ff8000" gives 255, 128, 0, 255 and is opaque.
        unsigned ch[4] = {0, 0, 0, 255};
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        // `ok` is tested first, so a text of the wrong length is never indexed. Seven characters
        // give three rounds and nine give four.
        for (size_t i = 0; ok && 1 + 2 * i < s.size(); ++i) {
            int hi = hex_digit(s[1 + 2 * i]), lo = hex_digit(s[2 + 2 * i]);
            ok = hi >= 0 && lo >= 0;
            // With a bad digit this value is meaningless, but `ok` is then false and the function
            // returns before using it.
            ch[i] = static_cast<unsigned>(hi * 16 + lo);
        }
        if (!ok) return fields::type_error(j, "a colour \"#rrggbb\" or \"#rrggbbaa\"");
        c = Color(ch[0] / 255.0f, ch[1] / 255.0f, ch[2] / 255.0f, ch[3] / 255.0f);
        return {};
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // A list of three leaves alpha at 1. Entries are not limited to 0..1, so brighter values
        // pass through.
        float v[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number() || !(std::fabs(j[i].get<double>()) <= 1e6))
                return fields::type_error(j, "a colour [r, g, b, a]");
            v[i] = static_cast<float>(j[i].get<double>());
        }
        c = Color(v[0], v[1], v[2], v[3]);
        return {};
    }
    return fields::type_error(j, "a colour [r, g, b, a] or \"#rrggbbaa\"");
}

OrderedJson FieldTraits<Color>::write(const Color& c) {
    return OrderedJson::array(
        {Trace::number(c.r), Trace::number(c.g), Trace::number(c.b), Trace::number(c.a)});
}

std::string FieldTraits<LayerMask>::read(LayerMask& m, const nlohmann::json& j, LoadContext&) {
    // Whole numbers only: 8.0 is refused here, though an int field takes it. -1 stands for all 32
    // bits.
    if (j.is_number_integer()) {
        int64_t v = j.get<int64_t>();
        if (v < -1 || v > 0xFFFFFFFFll) return fields::type_error(j, "a 32-bit layer mask");
        m.value = v == -1 ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
        return {};
    }
    if (j.is_array()) {
        uint32_t bits = 0;
        for (auto& e : j) {
            if (!e.is_number_integer() || e.get<int64_t>() < 0 || e.get<int64_t>() > 31)
                return fields::type_error(j, "a list of layer numbers 0 to 31");
            // Layers [0, 3] give 1 | 8 = 9. Repeated layers change nothing and an empty list gives
            // 0. The check above keeps the shift below 32, past which it would be undefined.
            bits |= 1u << e.get<int64_t>();
        }
        m.value = bits;
        return {};
    }
    if (j.is_string() && (j.get<std::string>() == "everything" || j.get<std::string>() == "default")) {
        m = j.get<std::string>() == "everything" ? LayerMask::everything() : LayerMask::default_raycast();
        return {};
    }
    return fields::type_error(j, "a layer mask (number, list of layers, \"everything\" or \"default\")");
}

std::string FieldTraits<std::vector<bool>>::read(std::vector<bool>& v, const nlohmann::json& j,
                                                 LoadContext& ctx) {
    if (!j.is_array()) return fields::type_error(j, "a list");
    std::vector<bool> out;
    for (size_t i = 0; i < j.size(); ++i) {
        bool b = false;
        std::string err = FieldTraits<bool>::read(b, j[i], ctx);
        // Positions count from 0, so a bad third entry reads "entry 2: expected a bool, got 5".
        if (!err.empty()) return "entry " + std::to_string(i) + ": " + err;
        out.push_back(b);
    }
    v = std::move(out);
    return {};
}

OrderedJson FieldTraits<std::vector<bool>>::write(const std::vector<bool>& v) {
    OrderedJson a = OrderedJson::array();
    for (bool b : v) a.push_back(b);
    return a;
}

}  // namespace engine
