#pragma once
// Small builders for scene data: objects, components and materials as the engine's scene files
// spell them (engine/core/scene.h), so the level is written as code and every reference is a path
// the builder knows.

#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace lg {

using J = nlohmann::ordered_json;

struct V3 {
    double x = 0, y = 0, z = 0;
};

inline J arr(V3 v) {
    return J::array({v.x, v.y, v.z});
}

// Rounds to millimetres (and tenths of a degree) so the files stay short and stable.
double r3(double v);

class Node {
public:
    explicit Node(std::string name) { j_["name"] = std::move(name); }
    static Node Instance(const std::string& tpl, std::string name) {
        Node n(std::move(name));
        n.j_["template"] = tpl;
        return n;
    }

    Node& tag(const std::string& t) { return set("tag", t); }
    Node& layer(int l) { return set("layer", l); }
    Node& active(bool on) { return set("active", on); }
    Node& at(double x, double y, double z);
    Node& at(V3 p) { return at(p.x, p.y, p.z); }
    Node& rot(double x, double y, double z);
    Node& yaw(double y) { return rot(0, y, 0); }
    Node& scale(double x, double y, double z);
    Node& scale(double s) { return scale(s, s, s); }
    Node& add(J component);
    Node& child(const Node& n);
    Node& override_(J ov);
    // Sets a field of this node's first component of `type`.
    Node& field(const std::string& type, const std::string& key, J value);
    Node& set(const std::string& key, J value) {
        j_[key] = std::move(value);
        return *this;
    }
    const J& json() const { return j_; }
    std::string name() const { return j_["name"].get<std::string>(); }

private:
    J j_ = J::object();
};

// Components.
J comp(const std::string& type, J fields = J::object());
J disabled(J component);
J mat(const std::string& color);
J mat_glow(const std::string& color, V3 emission, bool lit = false);
J box_mesh(V3 size);
J mesh(J primitive, J material);
J mesh_box(V3 size, J material);
J mesh_model(const std::string& model, J material = J::object());
J box_collider(V3 size, V3 center = {}, bool trigger = false);
J capsule_collider(double radius, double height, V3 center = {});
J point_light(const std::string& color, double intensity, double range);
J spot_light(const std::string& color, double intensity, double range, double angle);
J audio(const std::string& clip, bool loop, double volume, bool play_on_awake, double spatial = 0,
        double min_distance = 1, double max_distance = 500);

// Interface components.
J rect(std::initializer_list<double> anchor_min, std::initializer_list<double> anchor_max,
       std::initializer_list<double> pivot, std::initializer_list<double> pos,
       std::initializer_list<double> size);
J image(const std::string& color, const std::string& sprite = "", bool touches = true);
J text(const std::string& content, int size, const std::string& align, const std::string& color,
       bool bold = false);
J call(const std::string& target, const std::string& component, const std::string& op);
J call_arg(const std::string& target, const std::string& component, const std::string& op, J arg);
J set_active(const std::string& target, bool on);
J button(J calls);

// A model document: primitives placed in the model's space.
J part(const std::string& name, J primitive, V3 pos, V3 rot, J material);
J prim_box(V3 size);
J prim_cyl(double radius, double height, int segments = 16);
J prim_sphere(double radius, int segments = 16);
J prim_capsule(double radius, double height, int segments = 16);
J prim_cone(double radius, double height, int segments = 16);
J prim_plane(double width, double depth);

// A deterministic generator for the scenery (positions, sizes, turns).
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed ? seed : 1) {}
    double uniform();  // [0, 1)
    double range(double a, double b) { return a + (b - a) * uniform(); }

private:
    uint64_t s_;
};

void write_json(const std::string& path, const J& doc);

}  // namespace lg
