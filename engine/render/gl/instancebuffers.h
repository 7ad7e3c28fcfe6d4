#pragma once
// The instance attributes of a frame's meshes on the GPU: one buffer for each frame that may be in
// flight (a software renderer would wait for the frame still being drawn before letting its
// buffer be written), the one in use switched at the start of each frame.

#include <array>
#include <vector>

#include "engine/render/gl/drawitems.h"

namespace engine {

class InstanceBuffers {
public:
    static constexpr int kInFlight = 2;

    void init();
    void release();
    void use_slot(int slot) { current_ = buffers_[static_cast<size_t>(slot)]; }
    // Writes this camera's instances into the current buffer.
    void upload(const std::vector<SurfaceInstance>& instances);
    // Points the surface shader's instance attributes at instance `first` onwards.
    void bind(size_t first);

private:
    std::array<unsigned, kInFlight> buffers_{};
    unsigned current_ = 0;
};

}  // namespace engine
