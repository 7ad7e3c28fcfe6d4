/*
 * Draws a camera's blended things in one sorted pass, switching between two paths as the order
 * demands. Line and particle quads are first gathered into one vertex buffer, with a range noted
 * for each thing; the sorted list is then walked, meshes going through the surface programs and
 * effects through this class's own program. Buffers must be initialised and a slot chosen before
 * drawing, and the mesh instances must already be numbered. Both paths change blending, culling
 * and the bound texture, so each sets what it needs for every draw.
 */
#include "engine/render/gl/blendedpass.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>

#include "engine/render/gl/glmeshcache.h"
#include "engine/render/gl/glshaders.h"
#include "engine/render/gl/gltexturecache.h"
#include "engine/render/gl/materiallook.h"
#include "engine/render/gl/surfaceprograms.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

Status BlendedPass::build_program(bool es) {
    return program_.build("effect", glshaders::kEffectVertex, glshaders::kEffectFragment, es);
}

// glUniform1i writes to the current program, hence the use() first. Sampler 0 means texture unit
// 0.
void BlendedPass::set_up_program() {
    program_.use();
    glUniform1i(program_.uniform("u_texture"), 0);
}

void BlendedPass::init_buffers() {
    glGenBuffers(InstanceBuffers::kInFlight, buffers_.data());
    // Gives point_array() a real buffer to record before use_slot() has picked one.
    buffer_ = buffers_[0];
    glGenVertexArrays(1, &array_);
    glGenBuffers(1, &indices_);
    glBindVertexArray(array_);
    point_array();
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    // The vertex array remembers its element buffer, so later draws need only bind array_ to get
    // these indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
}

// The names and quads_ go back to zero, so a second call deletes no buffer twice. If quads_ kept
// its old value, ensure_indices() would return early after a new init_buffers() and leave the new
// index buffer empty.
void BlendedPass::release() {
    program_.release();
    for (unsigned b : buffers_)
        if (b) glDeleteBuffers(1, &b);
    buffers_.fill(0);
    if (indices_) glDeleteBuffers(1, &indices_);
    if (array_) glDeleteVertexArrays(1, &array_);
    buffer_ = indices_ = array_ = 0;
    quads_ = 0;
}

// glVertexAttribPointer records the buffer bound at the time of the call, so this must run again
// whenever use_slot() changes buffer_. The caller binds array_ first. A vertex is nine floats:
// position at byte 0, texture coordinates at 12, colour at 20. It leaves buffer_ bound to
// GL_ARRAY_BUFFER, which draw() relies on for its upload.
void BlendedPass::point_array() {
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const GLsizei stride = sizeof(EffectBuilder::Vertex);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
}

// The index pattern is the same for any quads, so it is rebuilt only to grow, doubling from at
// least 1024: a need of 3000 gives 4096. Leaves array_ bound.
void BlendedPass::ensure_indices(size_t quads) {
    if (quads <= quads_) return;
    size_t n = std::max<size_t>(1024, quads_);
    while (n < quads) n *= 2;
    std::vector<uint32_t> idx;
    idx.reserve(n * 6);
    for (uint32_t q = 0; q < n; ++q) {
        // Four vertices a quad: quad 1 starts at vertex 4 and gets 4, 5, 6, 6, 5, 7.
        const uint32_t b = q * 4;
        idx.insert(idx.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
    }
    // Without this bind the indices would go to whichever element buffer the current vertex array
    // holds.
    glBindVertexArray(array_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    quads_ = n;
}

void BlendedPass::draw(const CameraView& view, std::vector<BlendedDraw>& blended, const Frame& f) {
    const DrawList& list = view.list;
    // Farthest first. Lines and particles are built once for the camera.
    std::stable_sort(blended.begin(), blended.end(),
                     [](const BlendedDraw& a, const BlendedDraw& b) { return a.distance > b.distance; });
    effects_.clear();
    // Parallel to the sorted list, so it is filled only after the sort; meshes keep an empty
    // range.
    ranges_.assign(blended.size(), {0, 0});
    for (size_t i = 0; i < blended.size(); ++i) {
        if (blended[i].kind == BlendedDraw::Mesh) continue;
        const size_t before = effects_.quads();
        if (blended[i].kind == BlendedDraw::Line)
            effects_.add_line(list.lines[blended[i].index], view.cam.position);
        else
            effects_.add_particles(list, list.particles[blended[i].index], view.cam, f.lights);
        // A line of 3 quads followed by particles of 10 gives {0, 3} and {3, 10}.
        ranges_[i] = {before, effects_.quads() - before};
    }
    // With no quads the upload can be skipped, since draw_effect() returns at once for an empty
    // range.
    if (effects_.quads() > 0) {
        ensure_indices(effects_.quads());
        glBindVertexArray(array_);
        point_array();
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(effects_.vertices().size() * sizeof(EffectBuilder::Vertex)),
                     effects_.vertices().data(), GL_STREAM_DRAW);
    }
    for (size_t i = 0; i < blended.size(); ++i) {
        if (blended[i].kind == BlendedDraw::Mesh)
            draw_mesh(view, blended[i], f);
        else
            draw_effect(view, blended[i], ranges_[i], f);
    }
    SurfacePrograms::set_blend(BlendMode::Opaque);
    glBindVertexArray(0);
}

void BlendedPass::draw_mesh(const CameraView& view, const BlendedDraw& b, const Frame& f) {
    const DrawMesh& d = view.list.meshes[b.index];
    const Material& m = *d.material;
    const unsigned tex = m.texture.empty() ? f.white : f.textures.material_texture(m.texture);
    // An unlit mesh keeps every slot at kNone, so the light use worked out below comes from empty
    // slots.
    LightTable::Slots slots;
    slots.fill(LightTable::kNone);
    if (m.lit) f.lights.pick(d.world_bounds, slots);
    const LightUse use = LightUse::of(f.lights, slots);
    GlProgram* p = f.programs.surface(view, tex != f.white, !m.lit, false, use, false, m.blend);
    // With no program to draw with, the mesh is left out of this frame and not counted.
    if (!p) return;
    glEnable(GL_CULL_FACE);
    SurfacePrograms::set_blend(m.blend);
    // What an additive mesh adds fades to nothing in the fog.
    const Color fog = m.blend == BlendMode::Additive ? Color(0, 0, 0, 1) : view.list.settings.fog_color;
    glUniform3f(p->uniform("u_fog_color"), fog.r, fog.g, fog.b);
    f.programs.set_lights(*p, f.lights, slots, use, use.for_program(false));
    glBindTexture(GL_TEXTURE_2D, tex);
    const GlMeshCache::Entry& e = f.meshes.bind(*d.mesh);
    // BlendedDraw carries its instance number with it, so sorting the list has not broken the link
    // to the buffer.
    f.instances.bind(b.instance);
    glDrawElementsInstanced(GL_TRIANGLES, e.index_count, GL_UNSIGNED_INT, nullptr, 1);
    f.programs.release_compiler_memory();
    ++*f.draw_calls;
}

void BlendedPass::warm_up(const CameraView& view, SurfacePrograms& programs, unsigned white,
                          unsigned material_like) {
    const EffectBuilder::Vertex quad[4] = {{-0.5f, -0.5f, 0, 0, 0, 1, 1, 1, 1},
                                           {0.5f, -0.5f, 0, 1, 0, 1, 1, 1, 1},
                                           {-0.5f, 0.5f, 0, 0, 1, 1, 1, 1, 1},
                                           {0.5f, 0.5f, 0, 1, 1, 1, 1, 1, 1}};
    // This may run before any draw() has filled the index buffer, and the draws below read its
    // first six indices.
    ensure_indices(1);
    glBindVertexArray(array_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
    point_array();
    programs.set_view_uniforms(program_, view);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    // Six draws in all, three blend modes by two textures.
    for (BlendMode blend : {BlendMode::Transparent, BlendMode::Additive, BlendMode::Opaque})
        for (unsigned texture : {white, material_like}) {
            SurfacePrograms::set_blend(blend);
            glBindTexture(GL_TEXTURE_2D, texture);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        }
    SurfacePrograms::set_blend(BlendMode::Opaque);
    glBindVertexArray(0);
}

void BlendedPass::draw_effect(const CameraView& view, const BlendedDraw& b, std::pair<size_t, size_t> range,
                              const Frame& f) {
    const auto [first, quads] = range;
    // Lines or particles that produced no quads leave the GL state and the draw count untouched.
    if (quads == 0) return;
    const bool line = b.kind == BlendedDraw::Line;
    const Material& m = line ? *view.list.lines[b.index].material : *view.list.particles[b.index].material;
    // Neighbouring effects share the view uniforms; they are set again only when another program,
    // such as a mesh's, was used in between.
    if (f.programs.in_use() != &program_) f.programs.set_view_uniforms(program_, view);
    glBindVertexArray(array_);
    // draw_mesh() turns culling on, and meshes and effects can alternate in the sorted list.
    glDisable(GL_CULL_FACE);
    SurfacePrograms::set_blend(m.blend);
    const Color tint = tinted(m);
    glUniform4f(program_.uniform("u_tint"), tint.r, tint.g, tint.b, tint.a);
    // Untextured lines are soft along their edges and untextured particles are round spots.
    glUniform1i(program_.uniform("u_shape"), !m.texture.empty() ? 0 : line ? 2 : 1);
    glUniform1i(program_.uniform("u_use_fog"), m.lit ? 1 : 0);
    glUniform1i(program_.uniform("u_additive"), m.blend == BlendMode::Additive ? 1 : 0);
    glUniform1f(program_.uniform("u_alpha_cut"), m.blend == BlendMode::Opaque ? 0.5f : 0.0f);
    glBindTexture(GL_TEXTURE_2D, m.texture.empty() ? f.white : f.textures.material_texture(m.texture));
    // The offset is in bytes: a range starting at quad 3 begins 3 * 6 * 4 = 72 bytes into the
    // indices.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(first * 6 * sizeof(uint32_t)));
    ++*f.draw_calls;
}

}  // namespace engine
