#include "engine/render/meshrenderer.h"

#include "engine/core/registry.h"
#include "engine/render/renderworld.h"

namespace engine {

NS_REGISTER_AS(engine::MeshRenderer, "MeshRenderer") {
    c.field("mesh", &MeshRenderer::mesh_source);
    c.property<Material>(
        "material", [](const MeshRenderer& r) { return r.drawn_material(); },
        [](MeshRenderer& r, const Material& m) { r.set_shared_material(m); });
    c.field("cast_shadows", &MeshRenderer::cast_shadows);
}

Material& MeshRenderer::material() {
    if (!instance_) instance_ = shared_material_;
    return *instance_;
}

void MeshRenderer::set_shared_material(const Material& m) {
    shared_material_ = m;
    instance_.reset();
}

void MeshRenderer::set_primitive(const Primitive& p) {
    mesh_source = MeshSource{};
    mesh_source.primitive = p;
}

void MeshRenderer::set_model(const Model* m) {
    mesh_source = MeshSource{};
    mesh_source.model = m;
}

Bounds MeshRenderer::world_bounds() const {
    return mesh_source.bounds().transformed(transform().local_to_world());
}

void MeshRenderer::on_enable() {
    if (RenderWorld* w = RenderWorld::current()) w->add(this);
}

void MeshRenderer::on_disable() {
    if (RenderWorld* w = RenderWorld::current()) w->remove(this);
}

}  // namespace engine
