#pragma once
// The GPU copies of meshes: one vertex buffer (position, normal, uv interleaved), one index buffer
// and one vertex array per mesh, made on first use. Meshes are shared and live as long as the run
// (primitives, models), so a mesh is known by its address; one whose size changed is uploaded again.

#include <cstddef>
#include <unordered_map>

namespace engine {

class Mesh;

class GlMeshCache {
public:
    struct Entry {
        unsigned vertex_array = 0;
        unsigned vertex_buffer = 0;
        unsigned index_buffer = 0;
        int index_count = 0;
        size_t vertex_count = 0;
    };

    GlMeshCache() = default;
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    // The mesh's buffers; its vertex array is left bound.
    const Entry& bind(const Mesh& mesh);
    size_t size() const { return entries_.size(); }
    // Frees every buffer (with the context still current).
    void release();

private:
    void upload(const Mesh& mesh, Entry& e);
    std::unordered_map<const Mesh*, Entry> entries_;
};

}  // namespace engine
