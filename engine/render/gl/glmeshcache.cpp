/*
 * Keeps a GPU copy of each mesh, keyed by the mesh's address. bind() finds or makes the entry,
 * uploads when it is new or its counts differ, and leaves the vertex array bound for the draw that
 * follows. The calls need a current OpenGL context.
 */
#include "engine/render/gl/glmeshcache.h"

#include <epoxy/gl.h>

#include <vector>

#include "engine/render/mesh.h"

namespace engine {

const GlMeshCache::Entry& GlMeshCache::bind(const Mesh& mesh) {
    // A first lookup creates an entry of zeros, and the zero vertex array is what sends it to
    // upload().
    Entry& e = entries_[&mesh];
    if (!e.vertex_array || e.vertex_count != mesh.vertex_count() ||
        e.index_count != static_cast<int>(mesh.indices.size()))
        upload(mesh, e);
    glBindVertexArray(e.vertex_array);
    return e;
}

void GlMeshCache::upload(const Mesh& mesh, Entry& e) {
    // A repeated upload keeps the same names; glBufferData replaces their storage.
    if (!e.vertex_array) {
        glGenVertexArrays(1, &e.vertex_array);
        glGenBuffers(1, &e.vertex_buffer);
        glGenBuffers(1, &e.index_buffer);
    }
    const size_t n = mesh.vertex_count();
    std::vector<float> data;
    data.reserve(n * 8);
    for (size_t i = 0; i < n; ++i) {
        const auto& p = mesh.positions[i];
        // Missing normals point up and missing uvs are zero, so each vertex still fills its eight
        // floats and the stride holds.
        const auto nrm = i < mesh.normals.size() ? mesh.normals[i] : math::Vec3(0, 1, 0);
        const auto uv = i < mesh.uvs.size() ? mesh.uvs[i] : math::Vec2(0.0f);
        data.insert(data.end(), {p.x, p.y, p.z, nrm.x, nrm.y, nrm.z, uv.x, uv.y});
    }
    // Bound before the rest, because the vertex array records the attribute pointers and the index
    // buffer; bind() then needs to bind only this.
    glBindVertexArray(e.vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, e.vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    // 32 bytes a vertex: position at byte 0, normal at 12, uv at 24.
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.index_buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    // bind() compares these with the mesh next time.
    e.index_count = static_cast<int>(mesh.indices.size());
    e.vertex_count = n;
}

void GlMeshCache::release() {
    for (auto& [mesh, e] : entries_) {
        glDeleteVertexArrays(1, &e.vertex_array);
        glDeleteBuffers(1, &e.vertex_buffer);
        glDeleteBuffers(1, &e.index_buffer);
    }
    // Ends the life of references bind() returned; a later bind() uploads afresh.
    entries_.clear();
}

}  // namespace engine
