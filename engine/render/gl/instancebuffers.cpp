/*
 * Holds the per-instance data for surface draws: use_slot() selects a buffer, upload() replaces
 * its whole contents, and bind() points the attributes into it.
 */
#include "engine/render/gl/instancebuffers.h"

#include <epoxy/gl.h>

#include <cstdint>

namespace engine {

void InstanceBuffers::init() {
    glGenBuffers(kInFlight, buffers_.data());
    current_ = buffers_[0];
}

void InstanceBuffers::release() {
    for (unsigned b : buffers_)
        if (b) glDeleteBuffers(1, &b);
    buffers_.fill(0);
    current_ = 0;
}

void InstanceBuffers::upload(const std::vector<SurfaceInstance>& instances) {
    if (instances.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, current_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(SurfaceInstance)),
                 instances.data(), GL_STREAM_DRAW);
}

void InstanceBuffers::bind(size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, current_);
    const GLsizei stride = sizeof(SurfaceInstance);
    const auto base = static_cast<uintptr_t>(first * sizeof(SurfaceInstance));
    for (GLuint i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(3 + i);
        // Six vec4s, 16 bytes apart, feed locations 3 to 8: i = 3 reads i_color at byte 48 of the
        // instance.
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + i * 16));
        // Divisor 1 advances the attribute once per instance, not per vertex.
        glVertexAttribDivisor(3 + i, 1);
    }
}

}  // namespace engine
