/*
 * Ties an object to a mesh and a material, and lists itself with the current RenderWorld while
 * enabled. Setters drop what was derived from the old value, and the next mesh() call, direct or
 * through world_bounds(), looks the mesh up again.
 */
#include "engine/render/meshrenderer.h"

#include "engine/core/registry.h"
#include "engine/render/renderworld.h"

namespace engine {

NS_REGISTER_AS(engine::MeshRenderer, "MeshRenderer") {
    c.property<MeshSource>(
        "mesh", [](const MeshRenderer& r) { return r.mesh_source(); },
        [](MeshRenderer& r, const MeshSource& m) { r.set_mesh_source(m); });
    // Reading gives the drawn material, own copy included; writing replaces the shared one and
    // drops that copy.
    c.property<Material>(
        "material", [](const MeshRenderer& r) { return r.drawn_material(); },
        [](MeshRenderer& r, const Material& m) { r.set_shared_material(m); });
    c.field("cast_shadows", &MeshRenderer::cast_shadows);
}

Material& MeshRenderer::material() {
    // Copied once, so edits persist across calls; the returned reference is valid only until
    // set_shared_material() resets the copy.
    if (!instance_) instance_ = shared_material_;
    return *instance_;
}

void MeshRenderer::set_shared_material(const Material& m) {
    shared_material_ = m;
    instance_.reset();
}

void MeshRenderer::set_mesh_source(const MeshSource& source) {
    source_ = source;
    // Otherwise mesh() would keep returning the previous source's mesh.
    mesh_ = nullptr;
}

void MeshRenderer::set_primitive(const Primitive& p) {
    MeshSource s;
    s.primitive = p;
    set_mesh_source(s);
}

void MeshRenderer::set_model(const Model* m) {
    MeshSource s;
    s.model = m;
    set_mesh_source(s);
}

const Mesh& MeshRenderer::mesh() const {
    if (!mesh_) mesh_ = &source_.mesh();
    return *mesh_;
}

Bounds MeshRenderer::world_bounds() const {
    return mesh().bounds.transformed(transform().local_to_world());
}

void MeshRenderer::on_enable() {
    if (RenderWorld* w = RenderWorld::current()) w->add(this);
}

void MeshRenderer::on_disable() {
    if (RenderWorld* w = RenderWorld::current()) w->remove(this);
}

}  // namespace engine
