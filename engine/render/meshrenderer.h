#pragma once
// Mesh renderers: draw a primitive or a model on their object.
//
// Scene class "MeshRenderer"; fields: mesh (a primitive with its dimensions or {"model": NAME}),
// material, cast_shadows. The component's enabled flag shows and hides the drawing.
//
// Materials: the renderer keeps the material its scene gave it (shared_material()). material()
// makes this renderer its own copy the first time it is called and returns it, so game code can
// change one renderer's look (a tint, a scrolling vector property) without touching others; from
// then on the copy is what is drawn.

#include <optional>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/model.h"

namespace engine {

class MeshRenderer : public Component {
public:
    bool cast_shadows = true;

    // This renderer's own material (made from the shared one on first use).
    Material& material();
    const Material& shared_material() const { return shared_material_; }
    // Replaces the shared material and drops this renderer's own copy.
    void set_shared_material(const Material& m);
    // What is drawn: the renderer's own copy if it has one, else the shared material.
    const Material& drawn_material() const { return instance_ ? *instance_ : shared_material_; }
    bool has_own_material() const { return instance_.has_value(); }

    // What is drawn.
    const MeshSource& mesh_source() const { return source_; }
    void set_mesh_source(const MeshSource& source);
    void set_primitive(const Primitive& p);
    void set_model(const Model* m);
    // The mesh in object space.
    const Mesh& mesh() const;
    // The mesh's box after the object's transform (units, world space).
    Bounds world_bounds() const;

    void on_enable() override;
    void on_disable() override;

private:
    MeshSource source_;
    mutable const Mesh* mesh_ = nullptr;  // source_'s mesh, found on first use
    Material shared_material_;
    std::optional<Material> instance_;
};

}  // namespace engine
