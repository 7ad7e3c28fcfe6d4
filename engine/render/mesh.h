#pragma once
// Triangle meshes and the primitive shapes the game's objects are built from.
//
// Every primitive is centred on its object's origin, in object space (units):
//   box(size)                 edge lengths along x, y, z
//   sphere(radius, segments)  `segments` around, segments / 2 from pole to pole
//   capsule(radius, height)   along y; `height` is the whole length, caps included
//   cylinder(radius, height)  along y, closed at both ends
//   plane(width, depth)       in the x-z plane facing +y; width along x, depth along z
//   cone(radius, height)      along y: the base at -height / 2, the tip at +height / 2
// Winding: for each triangle (a, b, c), cross(b - a, c - a) points out of the surface (the side
// its normals face). Normals are unit length; uvs lie in [0, 1].

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/math/mathf.h"

namespace engine {

// An axis-aligned box (units). An empty box has min > max.
struct Bounds {
    math::Vec3 min{1e30f};
    math::Vec3 max{-1e30f};

    bool empty() const { return min.x > max.x; }
    math::Vec3 center() const { return (min + max) * 0.5f; }
    math::Vec3 size() const { return empty() ? math::Vec3(0) : max - min; }
    math::Vec3 extents() const { return size() * 0.5f; }
    void encapsulate(math::Vec3 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void encapsulate(const Bounds& b) {
        if (b.empty()) return;
        encapsulate(b.min);
        encapsulate(b.max);
    }
    bool contains(math::Vec3 p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
    // Corner `k` (0 to 7, numbered x + 2 y + 4 z: a set bit takes the box's max on that axis).
    math::Vec3 corner(int k) const {
        return {k & 1 ? max.x : min.x, k & 2 ? max.y : min.y, k & 4 ? max.z : min.z};
    }
    // The box that holds this one after `m` (a point transform) is applied to it.
    Bounds transformed(const glm::mat4& m) const;
};

// The faces of a box by their corners' numbers (Bounds::corner): +x, -x, +y, -y, +z, -z, each
// running round so that cross(b - a, c - a) points out of the box, as its mesh is wound.
inline constexpr int kBoxFaces[6][4] = {
    {1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1},
};
inline constexpr int kBoxTopFace = 2;  // +y, a plane's one face

class Mesh {
public:
    std::vector<math::Vec3> positions;
    std::vector<math::Vec3> normals;  // one per position
    std::vector<math::Vec2> uvs;      // one per position
    std::vector<uint32_t> indices;    // three per triangle
    Bounds bounds;

    size_t vertex_count() const { return positions.size(); }
    size_t triangle_count() const { return indices.size() / 3; }
    void recalculate_bounds();
    // Appends `other` with its positions transformed by `m` (normals by its inverse transpose).
    void append(const Mesh& other, const glm::mat4& m = glm::mat4(1.0f));

    static Mesh box(math::Vec3 size);
    static Mesh sphere(float radius, int segments = 24);
    static Mesh capsule(float radius, float height, int segments = 24);
    static Mesh cylinder(float radius, float height, int segments = 24);
    static Mesh plane(float width, float depth);
    static Mesh cone(float radius, float height, int segments = 24);
};

enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Plane, Cone };

// A primitive shape with its dimensions, as scene and model data name it:
//   "box" | {"primitive": "box", "size": [x, y, z]}
//   {"primitive": "sphere", "radius": r, "segments": n}
//   {"primitive": "capsule" | "cylinder" | "cone", "radius": r, "height": h, "segments": n}
//   {"primitive": "plane", "width": w, "depth": d}
// Left-out dimensions take the defaults below.
struct Primitive {
    PrimitiveType type = PrimitiveType::Box;
    math::Vec3 size{1.0f};  // box: edge lengths; plane: x is the width, z the depth
    float radius = 0.5f;    // sphere, capsule, cylinder, cone
    float height = 2.0f;    // capsule, cylinder (2 by default), cone (1 by default)
    int segments = 24;      // around the y axis (sphere, capsule, cylinder, cone)

    Mesh build() const;
    // The bounds of the ideal shape without building it (equal to build()'s when segments is a
    // multiple of 4; never smaller).
    Bounds bounds() const;
    // A text that is equal for equal shapes ("capsule r=0.5 h=2 s=24"), used to share built meshes.
    std::string key() const;

    // Reads the forms above; "" on success, else what is wrong.
    static std::string parse(const nlohmann::json& j, Primitive* out);
    nlohmann::ordered_json to_json() const;
};

const char* primitive_type_name(PrimitiveType t);
bool parse_primitive_type(const std::string& name, PrimitiveType* out);

// The built mesh of a primitive, shared by every user of the same shape (game thread only).
const Mesh& primitive_mesh(const Primitive& p);

}  // namespace engine
