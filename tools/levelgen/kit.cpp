/*
 * Builds scene and model data as ordered JSON values and writes them to disk as compact, readable
 * text. The free functions return plain values: comp wraps fields into a component, and the mesh,
 * collider, light and interface builders go through it. Node gathers such components and copies of
 * child nodes into one object. Numbers that describe geometry mostly pass through r3, and several
 * optional settings are written only when they differ from a default. write_json lays out the
 * finished document through pretty, while Rng supplies repeatable random numbers and shares no
 * state with the rest.
 */
#include "kit.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace lg {

double r3(double v) {
    double r = std::round(v * 1000.0) / 1000.0;
    // Small negative values round to minus zero, which would be printed as -0.0. It compares equal
    // to zero, so -0.0004 comes out as plain 0.0.
    return r == 0.0 ? 0.0 : r;
}

namespace {
J vec(double x, double y, double z) {
    return J::array({r3(x), r3(y), r3(z)});
}
}  // namespace

Node& Node::at(double x, double y, double z) {
    return set("position", vec(x, y, z));
}

Node& Node::rot(double x, double y, double z) {
    return set("rotation", vec(x, y, z));
}

Node& Node::scale(double x, double y, double z) {
    return set("scale", vec(x, y, z));
}

Node& Node::add(J component) {
    // The first call creates the array, because pushing onto a missing (null) entry turns it into
    // one. Components keep the order of the calls.
    j_["components"].push_back(std::move(component));
    return *this;
}

// Call this after add: a type that is not there yet sets no field and raises no error. With two
// components of the same type, only the first is changed.
Node& Node::field(const std::string& type, const std::string& key, J value) {
    for (J& c : j_["components"])
        if (c["type"] == type) {
            c["fields"][key] = std::move(value);
            break;
        }
    return *this;
}

Node& Node::child(const Node& n) {
    // The child is copied as it is now, so finish it before adding it; later changes to `n` do not
    // reach the parent.
    j_["children"].push_back(n.json());
    return *this;
}

Node& Node::override_(J ov) {
    j_["overrides"].push_back(std::move(ov));
    return *this;
}

J comp(const std::string& type, J fields) {
    J c = {{"type", type}};
    if (!fields.empty()) c["fields"] = std::move(fields);
    return c;
}

J disabled(J component) {
    // Built afresh rather than changed in place, because keys keep their order of insertion and
    // `enabled` should stand between the type and the fields.
    J out = J::object();
    out["type"] = component["type"];
    out["enabled"] = false;
    if (component.contains("fields")) out["fields"] = component["fields"];
    return out;
}

J mat(const std::string& color) {
    return {{"color", color}};
}

J mat_glow(const std::string& color, V3 emission, bool lit) {
    J m = {{"color", color}, {"emission", vec(emission.x, emission.y, emission.z)}};
    // Written only when false. Since `lit` defaults to false in the header, a call with two
    // arguments does write it.
    if (!lit) m["lit"] = false;
    return m;
}

// Gives the bare primitive; mesh_box gives the whole renderer component around it.
J box_mesh(V3 size) {
    return prim_box(size);
}

J mesh(J primitive, J material) {
    return comp("MeshRenderer", {{"mesh", std::move(primitive)}, {"material", std::move(material)}});
}

J mesh_box(V3 size, J material) {
    return mesh(prim_box(size), std::move(material));
}

J mesh_model(const std::string& model, J material) {
    J f = {{"mesh", {{"model", model}}}};
    if (!material.empty()) f["material"] = std::move(material);
    return comp("MeshRenderer", f);
}

J box_collider(V3 size, V3 center, bool trigger) {
    J f = {{"size", vec(size.x, size.y, size.z)}};
    // The test comes before rounding, so a centre of 0.0001 is still written, as zeros.
    if (center.x != 0 || center.y != 0 || center.z != 0) f["center"] = vec(center.x, center.y, center.z);
    if (trigger) f["is_trigger"] = true;
    return comp("BoxCollider", f);
}

J capsule_collider(double radius, double height, V3 center) {
    J f = {{"radius", r3(radius)}, {"height", r3(height)}};
    if (center.x != 0 || center.y != 0 || center.z != 0) f["center"] = vec(center.x, center.y, center.z);
    return comp("CapsuleCollider", f);
}

J point_light(const std::string& color, double intensity, double range) {
    return comp("Light",
                {{"type", "point"}, {"color", color}, {"intensity", r3(intensity)}, {"range", r3(range)}});
}

J spot_light(const std::string& color, double intensity, double range, double angle) {
    return comp("Light", {{"type", "spot"},
                          {"color", color},
                          {"intensity", r3(intensity)},
                          {"range", r3(range)},
                          {"spot_angle", r3(angle)}});
}

J audio(const std::string& clip, bool loop, double volume, bool play_on_awake, double spatial,
        double min_distance, double max_distance) {
    J f = {{"clip", clip}, {"loop", loop}, {"volume", r3(volume)}, {"play_on_awake", play_on_awake}};
    // With no spatial blend the distances are dropped, even if the caller passed them.
    if (spatial > 0) {
        f["spatial_blend"] = r3(spatial);
        f["min_distance"] = r3(min_distance);
        f["max_distance"] = r3(max_distance);
    }
    return comp("AudioSource", f);
}

J rect(std::initializer_list<double> anchor_min, std::initializer_list<double> anchor_max,
       std::initializer_list<double> pivot, std::initializer_list<double> pos,
       std::initializer_list<double> size) {
    // These lists go in as given, without rounding or a check of their length.
    return comp("RectTransform", {{"anchor_min", J(anchor_min)},
                                  {"anchor_max", J(anchor_max)},
                                  {"pivot", J(pivot)},
                                  {"anchored_position", J(pos)},
                                  {"size_delta", J(size)}});
}

J image(const std::string& color, const std::string& sprite, bool touches) {
    J f = {{"color", color}};
    if (!sprite.empty()) f["sprite"] = sprite;
    // Images write this only to switch touches off, whereas text always writes it as false.
    if (!touches) f["raycast_target"] = false;
    return comp("Image", f);
}

J text(const std::string& content, int size, const std::string& align, const std::string& color, bool bold) {
    J f = {{"text", content},
           {"font_size", size},
           {"alignment", align},
           {"color", color},
           {"raycast_target", false}};
    if (bold) f["bold"] = true;
    return comp("Text", f);
}

J call(const std::string& target, const std::string& component, const std::string& op) {
    return {{"target", target}, {"component", component}, {"operation", op}};
}

J call_arg(const std::string& target, const std::string& component, const std::string& op, J arg) {
    J c = call(target, component, op);
    c["argument"] = std::move(arg);
    return c;
}

J set_active(const std::string& target, bool on) {
    return call_arg(target, "GameObject", "set_active", on);
}

J button(J calls) {
    return comp("Button", {{"on_click", std::move(calls)}});
}

J part(const std::string& name, J primitive, V3 pos, V3 rot, J material) {
    // The placement and material join the primitive's own keys on one level. A hub made from
    // prim_cyl at the origin, turned by 90, gets name, primitive, radius, height, segments,
    // rotation and material, but no position.
    J p = primitive;
    p["name"] = name;
    if (pos.x != 0 || pos.y != 0 || pos.z != 0) p["position"] = vec(pos.x, pos.y, pos.z);
    if (rot.x != 0 || rot.y != 0 || rot.z != 0) p["rotation"] = vec(rot.x, rot.y, rot.z);
    if (!material.empty()) p["material"] = std::move(material);
    // The name first, for readers of the file.
    J out = {{"name", name}};
    for (auto& [k, v] : p.items())
        if (k != "name") out[k] = v;
    return out;
}

J prim_box(V3 size) {
    return {{"primitive", "box"}, {"size", vec(size.x, size.y, size.z)}};
}

J prim_cyl(double radius, double height, int segments) {
    return {
        {"primitive", "cylinder"}, {"radius", r3(radius)}, {"height", r3(height)}, {"segments", segments}};
}

J prim_sphere(double radius, int segments) {
    return {{"primitive", "sphere"}, {"radius", r3(radius)}, {"segments", segments}};
}

J prim_capsule(double radius, double height, int segments) {
    return {{"primitive", "capsule"}, {"radius", r3(radius)}, {"height", r3(height)}, {"segments", segments}};
}

J prim_cone(double radius, double height, int segments) {
    return {{"primitive", "cone"}, {"radius", r3(radius)}, {"height", r3(height)}, {"segments", segments}};
}

J prim_plane(double width, double depth) {
    return {{"primitive", "plane"}, {"width", r3(width)}, {"depth", r3(depth)}};
}

double Rng::uniform() {
    // xorshift64*
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    // The product wraps at 64 bits. Its top 53 bits, as many as a double holds exactly, are
    // divided by 2^53, so the largest result stays just below 1.
    return static_cast<double>((s_ * 2685821657736338717ULL) >> 11) / 9007199254740992.0;
}

namespace {

// Values that fit on what is left of a line stay on it; longer ones open up one entry a line.
void pretty(const J& v, int indent, std::string& out) {
    const std::string flat = v.dump();
    // Scalars and empty containers always stay flat. At indent 2 a text of 108 characters fits and
    // one of 109 opens up; the key before it and the comma after it are not counted, so a line can
    // run past 110.
    if (!v.is_structured() || v.empty() || static_cast<int>(flat.size()) + indent <= 110) {
        out += flat;
        return;
    }
    const std::string pad(static_cast<size_t>(indent + 1), ' ');
    const bool object = v.is_object();
    out += object ? "{\n" : "[\n";
    size_t i = 0;
    for (auto it = v.begin(); it != v.end(); ++it, ++i) {
        out += pad;
        // Dumping the key as a JSON string adds the quotes and any escapes it needs.
        if (object) out += J(it.key()).dump() + ": ";
        pretty(it.value(), indent + 1, out);
        if (i + 1 < v.size()) out += ",";
        out += "\n";
    }
    out += std::string(static_cast<size_t>(indent), ' ') + (object ? "}" : "]");
}

}  // namespace

void write_json(const std::string& path, const J& doc) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Binary mode keeps the line ends as written on every platform, so the bytes do not depend on
    // where the tool runs.
    std::ofstream out(path, std::ios::binary);
    if (!out) throw std::runtime_error(path + ": cannot be written");
    std::string text;
    pretty(doc, 0, text);
    out << text << "\n";
    std::printf("  wrote %s\n", path.c_str());
}

}  // namespace lg
