/*
 * Builds the triangle meshes of the primitive shapes and reads, writes and caches their
 * descriptions. Boxes and planes are made of flat quads, while round shapes sweep a profile of
 * radius, height and normal around the y axis; both wind their triangles counter-clockwise seen
 * from outside. A Primitive parsed from JSON is turned into a mesh by build, and primitive_mesh
 * keeps one mesh per distinct key for the rest of the program.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace engine {

using math::Vec2;
using math::Vec3;

Bounds Bounds::transformed(const glm::mat4& m) const {
    Bounds out;
    if (empty()) return out;
    // The centre moves with the transform; the half-size grows by the absolute matrix.
    math::Vec3 c(m * glm::vec4(center(), 1.0f));
    math::Vec3 e = extents();
    // Each column is a rotated and scaled axis, and its absolute value is how far that axis
    // reaches along x, y and z. Extents (1, 2, 3) turned 90 degrees about y become (3, 2, 1).
    math::Vec3 half = glm::abs(math::Vec3(m[0])) * e.x + glm::abs(math::Vec3(m[1])) * e.y +
                      glm::abs(math::Vec3(m[2])) * e.z;
    out.min = c - half;
    out.max = c + half;
    return out;
}

void Mesh::recalculate_bounds() {
    // Starts afresh, since encapsulate only grows a box and points that have moved inwards would
    // leave it too large.
    bounds = Bounds();
    for (const Vec3& p : positions) bounds.encapsulate(p);
}

// Needs a normal and a uv for every position of the other mesh, as all three lists are read with
// the same index.
void Mesh::append(const Mesh& other, const glm::mat4& m) {
    // Taken before any vertex is added: the other mesh counts its indices from 0, and this shifts
    // them past the vertices already here.
    const auto base = static_cast<uint32_t>(positions.size());
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling,
    // where the matrix itself would tilt them. It needs a matrix that can be inverted.
    const glm::mat3 normal_m = glm::transpose(glm::inverse(glm::mat3(m)));
    // A mirroring transform turns the winding inside out; swap two corners to keep it outward.
    const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
    for (size_t i = 0; i < other.positions.size(); ++i) {
        Vec3 p(m * glm::vec4(other.positions[i], 1.0f));
        positions.push_back(p);
        normals.push_back(math::normalized(normal_m * other.normals[i]));
        uvs.push_back(other.uvs[i]);
        bounds.encapsulate(p);
    }
    // Stops before an incomplete triangle at the end of the list.
    for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        indices.push_back(base + other.indices[i]);
        indices.push_back(base + other.indices[mirrored ? i + 2 : i + 1]);
        indices.push_back(base + other.indices[mirrored ? i + 1 : i + 2]);
    }
}

namespace {

uint32_t add_vertex(Mesh& m, Vec3 p, Vec3 n, Vec2 uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return static_cast<uint32_t>(m.positions.size() - 1);
}

// A flat rectangle centred on `c` facing `n`, spanning +-u and +-v (cross(u, v) is along n).
void add_quad(Mesh& m, Vec3 c, Vec3 n, Vec3 u, Vec3 v) {
    uint32_t a = add_vertex(m, c - u - v, n, {0, 0});
    uint32_t b = add_vertex(m, c + u - v, n, {1, 0});
    uint32_t d = add_vertex(m, c + u + v, n, {1, 1});
    uint32_t e = add_vertex(m, c - u + v, n, {0, 1});
    // Both triangles share the diagonal a-d. The first has edges 2u and 2u + 2v, whose cross
    // product is 4 cross(u, v), so it faces along n.
    m.indices.insert(m.indices.end(), {a, b, d, a, d, e});
}

// One point of a profile swept around the y axis: distance from the axis, height, and the
// normal's outward and upward parts.
struct ProfilePoint {
    float r, y, nr, ny;
};

// Sweeps a profile around the y axis. The profile runs from the top down the outside (a top cap
// runs from the axis outwards, a bottom cap from the rim inwards), which makes the triangles below
// face outwards. Rows on the axis get no degenerate triangles.
void lathe(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
    // Offsets the indices past what the mesh already holds, so several sweeps can be added to one
    // mesh.
    const auto base = static_cast<uint32_t>(m.positions.size());
    const int rows = static_cast<int>(profile.size());
    // One column more than there are segments: the last repeats the first position with u = 1
    // instead of 0. Sharing the vertices would squeeze the whole texture backwards into the last
    // segment.
    const auto cols = static_cast<uint32_t>(segments + 1);
    for (int i = 0; i < rows; ++i) {
        const ProfilePoint& q = profile[static_cast<size_t>(i)];
        for (int j = 0; j <= segments; ++j) {
            float phi = 2.0f * math::kPi * static_cast<float>(j) / static_cast<float>(segments);
            float c = std::cos(phi), s = std::sin(phi);
            if (j == segments) c = 1, s = 0;  // close the seam exactly
            Vec3 p(q.r * c, q.y, q.r * s);
            Vec3 n = math::normalized(Vec3(q.nr * c, q.ny, q.nr * s));
            // v falls from 1 on the first row to 0 on the last, so three rows get 1, 0.5 and 0.
            // The test for a single row avoids dividing by zero.
            Vec2 uv(static_cast<float>(j) / static_cast<float>(segments),
                    rows > 1 ? 1.0f - static_cast<float>(i) / static_cast<float>(rows - 1) : 0.0f);
            add_vertex(m, p, n, uv);
        }
    }
    for (int i = 0; i + 1 < rows; ++i) {
        // On the axis all columns of a row meet in one point. With the top row there, a and b
        // coincide and the triangle a, b, c has no area; with the bottom row there, the same holds
        // for c and d.
        bool top_on_axis = profile[static_cast<size_t>(i)].r <= 0.0f;
        bool bottom_on_axis = profile[static_cast<size_t>(i) + 1].r <= 0.0f;
        for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
            uint32_t a = base + static_cast<uint32_t>(i) * cols + j;  // (i, j)
            uint32_t b = a + 1;                                       // (i, j + 1)
            uint32_t c = a + cols;                                    // (i + 1, j)
            uint32_t d = c + 1;                                       // (i + 1, j + 1)
            if (!top_on_axis) m.indices.insert(m.indices.end(), {a, b, c});
            if (!bottom_on_axis) m.indices.insert(m.indices.end(), {b, d, c});
        }
    }
}

// A quarter circle of `rings` steps from angle a0 to a1 (radians from the top), centred at height cy.
void add_arc(std::vector<ProfilePoint>& out, float radius, float cy, float a0, float a1, int rings) {
    for (int i = 0; i <= rings; ++i) {
        // Measured from the top, the sine is the distance from the axis and the cosine the height.
        // The same pair is the unit normal of the arc. A step count of n gives n + 1 points, and
        // it must be at least 1.
        float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(rings);
        float s = std::sin(a), c = std::cos(a);
        out.push_back({radius * s, cy + radius * c, s, c});
    }
}

int clamp_segments(int segments) {
    // Three segments are the fewest that enclose a volume. Primitive::parse accepts the same
    // range, so parsed values pass unchanged.
    return std::clamp(segments, 3, 256);
}

}  // namespace

Mesh Mesh::box(Vec3 size) {
    Mesh m;
    Vec3 h = glm::abs(size) * 0.5f;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            Vec3 n = axes[axis] * sign;
            // Any axis other than the normal's own will do: z for the x faces, x for the rest.
            Vec3 u = axes[axis == 0 ? 2 : 0];
            // As n and u are perpendicular unit vectors, cross(u, v) gives n back, which add_quad
            // needs for outward winding. For the top face n = (0, 1, 0) and u = (1, 0, 0) give v =
            // (0, 0, -1).
            Vec3 v = glm::cross(n, u);
            // Each face gets four vertices of its own, so corners keep a flat normal per face.
            add_quad(m, n * h, n, u * h, v * h);
        }
    }
    m.recalculate_bounds();
    return m;
}

Mesh Mesh::sphere(float radius, int segments) {
    segments = clamp_segments(segments);
    Mesh m;
    std::vector<ProfilePoint> profile;
    // Pole to pole is half a turn, so half the segments gives steps of about the same angle: 16
    // segments make 8 steps and 9 rows. At least 2 steps are needed to have a row between the
    // poles.
    add_arc(profile, std::abs(radius), 0.0f, 0.0f, math::kPi, std::max(2, segments / 2));
    // The sine of pi in floats is not exactly 0; pinning both ends lets lathe recognise the rows
    // on the axis.
    profile.front().r = profile.back().r = 0.0f;
    lathe(m, profile, segments);
    m.recalculate_bounds();
    return m;
}

Mesh Mesh::capsule(float radius, float height, int segments) {
    segments = clamp_segments(segments);
    radius = std::abs(radius);
    // The height includes the caps. Radius 0.5 and height 2 leave a half-body of 0.5, so the caps
    // are centred at +-0.5 and the top is at 1. A height below twice the radius gives a sphere of
    // that radius.
    float half_body = std::max(0.0f, std::abs(height) * 0.5f - radius);
    int rings = std::max(2, segments / 4);
    std::vector<ProfilePoint> profile;
    add_arc(profile, radius, half_body, 0.0f, math::kPi * 0.5f, rings);
    // With no body the first arc ends on the row where the second begins, and keeping both would
    // add a band of zero height. Otherwise the band between those two rows is the straight wall.
    if (half_body <= 0.0f) profile.pop_back();  // no body between the caps: a sphere
    add_arc(profile, radius, -half_body, math::kPi * 0.5f, math::kPi, rings);
    profile.front().r = profile.back().r = 0.0f;
    Mesh m;
    lathe(m, profile, segments);
    m.recalculate_bounds();
    return m;
}

Mesh Mesh::cylinder(float radius, float height, int segments) {
    segments = clamp_segments(segments);
    float r = std::abs(radius), h = std::abs(height) * 0.5f;
    Mesh m;
    // The top, side and bottom are separate sweeps, so the rims have their own vertices for each
    // part and the edge between cap and wall stays sharp.
    lathe(m, {{0, h, 0, 1}, {r, h, 0, 1}}, segments);
    lathe(m, {{r, h, 1, 0}, {r, -h, 1, 0}}, segments);
    lathe(m, {{r, -h, 0, -1}, {0, -h, 0, -1}}, segments);
    m.recalculate_bounds();
    return m;
}

Mesh Mesh::plane(float width, float depth) {
    Mesh m;
    // Depth runs along -z because cross(+x, -z) is +y, which turns the face upwards.
    add_quad(m, Vec3(0), {0, 1, 0}, {std::abs(width) * 0.5f, 0, 0}, {0, 0, -std::abs(depth) * 0.5f});
    m.recalculate_bounds();
    return m;
}

Mesh Mesh::cone(float radius, float height, int segments) {
    segments = clamp_segments(segments);
    float r = std::abs(radius), h = std::abs(height);
    // The side's normal leans up by the slope: perpendicular to (r, -h) in the profile plane.
    float len = std::sqrt(r * r + h * h);
    // Radius 3 and height 4 give a length of 5 and the normal (0.8, 0.6); its dot product with (3,
    // -4) is 0. A cone of no size takes a sideways normal instead of dividing by zero.
    float nr = len > 0 ? h / len : 1.0f, ny = len > 0 ? r / len : 0.0f;
    Mesh m;
    // The tip is a whole row of vertices in one place, each with the normal of its own direction,
    // which one shared vertex could not hold.
    lathe(m, {{0, h * 0.5f, nr, ny}, {r, -h * 0.5f, nr, ny}}, segments);
    lathe(m, {{r, -h * 0.5f, 0, -1}, {0, -h * 0.5f, 0, -1}}, segments);
    m.recalculate_bounds();
    return m;
}

// ---- primitives as data ----

namespace {
struct TypeName {
    PrimitiveType type;
    const char* name;
};
// Used in both directions, for writing names and for reading them, so a type must be listed here
// to be parsed.
constexpr TypeName kTypeNames[] = {
    {PrimitiveType::Box, "box"},         {PrimitiveType::Sphere, "sphere"},
    {PrimitiveType::Capsule, "capsule"}, {PrimitiveType::Cylinder, "cylinder"},
    {PrimitiveType::Plane, "plane"},     {PrimitiveType::Cone, "cone"},
};

std::string read_positive(const nlohmann::json& j, const char* key, float* out) {
    // A missing key is no error and leaves the default in place.
    if (!j.contains(key)) return {};
    const auto& v = j[key];
    if (!v.is_number() || !(v.get<double>() > 0))
        return std::string("'") + key + "': expected a positive number, got " + v.dump();
    *out = static_cast<float>(v.get<double>());
    return {};
}
}  // namespace

const char* primitive_type_name(PrimitiveType t) {
    for (const auto& tn : kTypeNames)
        if (tn.type == t) return tn.name;
    return "box";
}

bool parse_primitive_type(const std::string& name, PrimitiveType* out) {
    for (const auto& tn : kTypeNames) {
        if (name == tn.name) {
            *out = tn.type;
            return true;
        }
    }
    return false;
}

std::string Primitive::parse(const nlohmann::json& j, Primitive* out) {
    Primitive p;
    // Points at the name itself, whether the JSON is a bare string or an object that holds it
    // under "primitive".
    const nlohmann::json* type = &j;
    if (j.is_object()) {
        if (!j.contains("primitive")) return "expected a \"primitive\" name";
        type = &j["primitive"];
    }
    if (!type->is_string()) return "expected a primitive name or {\"primitive\": ...}, got " + j.dump();
    if (!parse_primitive_type(type->get<std::string>(), &p.type))
        return "unknown primitive '" + type->get<std::string>() +
               "' (box, sphere, capsule, cylinder, plane, cone)";
    // Set before "height" is read, so a height given in the data still wins.
    if (p.type == PrimitiveType::Cone) p.height = 1.0f;
    if (j.is_object()) {
        if (j.contains("size")) {
            const auto& s = j["size"];
            bool ok = s.is_array() && s.size() == 3;
            // The ok test comes first in the loop condition, so a value that is not an array of
            // three is never indexed.
            for (size_t i = 0; ok && i < 3; ++i) ok = s[i].is_number() && s[i].get<double>() > 0;
            if (!ok) return "'size': expected 3 positive numbers, got " + s.dump();
            p.size = Vec3(s[0].get<float>(), s[1].get<float>(), s[2].get<float>());
        }
        std::string err;
        // Each read runs only while no error has been found, so the first one is reported. Width
        // and depth come after size and replace its x and z when both are given.
        if (err.empty()) err = read_positive(j, "radius", &p.radius);
        if (err.empty()) err = read_positive(j, "height", &p.height);
        if (err.empty()) err = read_positive(j, "width", &p.size.x);
        if (err.empty()) err = read_positive(j, "depth", &p.size.z);
        if (!err.empty()) return err;
        if (j.contains("segments")) {
            const auto& s = j["segments"];
            // The type is tested before the conversion, so 8.5 or a string is refused rather than
            // converted.
            if (!s.is_number_integer() || s.get<int>() < 3 || s.get<int>() > 256)
                return "'segments': expected a whole number from 3 to 256, got " + s.dump();
            p.segments = s.get<int>();
        }
    }
    *out = p;
    return {};
}

nlohmann::ordered_json Primitive::to_json() const {
    nlohmann::ordered_json j;
    j["primitive"] = primitive_type_name(type);
    // Writes just the values build uses for this shape; a radius given for a box is dropped here.
    switch (type) {
        case PrimitiveType::Box:
            j["size"] = {size.x, size.y, size.z};
            break;
        case PrimitiveType::Plane:
            j["width"] = size.x;
            j["depth"] = size.z;
            break;
        case PrimitiveType::Sphere:
            j["radius"] = radius;
            j["segments"] = segments;
            break;
        default:
            j["radius"] = radius;
            j["height"] = height;
            j["segments"] = segments;
            break;
    }
    return j;
}

Mesh Primitive::build() const {
    switch (type) {
        case PrimitiveType::Box:
            return Mesh::box(size);
        case PrimitiveType::Sphere:
            return Mesh::sphere(radius, segments);
        case PrimitiveType::Capsule:
            return Mesh::capsule(radius, height, segments);
        case PrimitiveType::Cylinder:
            return Mesh::cylinder(radius, height, segments);
        case PrimitiveType::Plane:
            return Mesh::plane(size.x, size.z);
        case PrimitiveType::Cone:
            return Mesh::cone(radius, height, segments);
    }
    // Reached only by a value outside the enum, which falls back to a box as primitive_type_name
    // does.
    return Mesh::box(size);
}

// Found from the numbers alone, with no mesh built. A coarse mesh can be smaller: with 3 segments
// a cylinder reaches from -radius / 2 to radius along x.
Bounds Primitive::bounds() const {
    Vec3 half;
    switch (type) {
        case PrimitiveType::Box:
            half = size * 0.5f;
            break;
        case PrimitiveType::Sphere:
            half = Vec3(radius);
            break;
        case PrimitiveType::Capsule:
            // The larger of the two matches Mesh::capsule, which never gets shorter than its caps:
            // radius 1 and height 1 give a half-height of 1.
            half = Vec3(radius, std::max(height * 0.5f, radius), radius);
            break;
        case PrimitiveType::Cylinder:
        case PrimitiveType::Cone:
            half = Vec3(radius, height * 0.5f, radius);
            break;
        case PrimitiveType::Plane:
            half = Vec3(size.x * 0.5f, 0, size.z * 0.5f);
            break;
    }
    Bounds b;
    b.min = -half;
    b.max = half;
    return b;
}

std::string Primitive::key() const {
    char buf[160];
    // Names only what shapes the mesh, so boxes that differ in an unused radius share one key.
    switch (type) {
        case PrimitiveType::Box:
            std::snprintf(buf, sizeof buf, "box %g %g %g", size.x, size.y, size.z);
            break;
        case PrimitiveType::Plane:
            std::snprintf(buf, sizeof buf, "plane %g %g", size.x, size.z);
            break;
        case PrimitiveType::Sphere:
            std::snprintf(buf, sizeof buf, "sphere r=%g s=%d", radius, segments);
            break;
        default:
            std::snprintf(buf, sizeof buf, "%s r=%g h=%g s=%d", primitive_type_name(type), radius, height,
                          segments);
            break;
    }
    return buf;
}

const Mesh& primitive_mesh(const Primitive& p) {
    static std::map<std::string, std::unique_ptr<Mesh>> cache;
    // The first request for a key creates an empty slot, which is then filled; later ones find the
    // mesh there. Nothing here removes entries, so the returned reference stays valid as the cache
    // grows.
    auto& slot = cache[p.key()];
    if (!slot) slot = std::make_unique<Mesh>(p.build());
    return *slot;
}

}  // namespace engine
