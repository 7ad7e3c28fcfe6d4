#pragma once
// The six planes of a view, from its view-projection matrix; boxes wholly outside one are not seen.

#include <array>

#include "engine/render/drawlist.h"

namespace engine {

class Frustum {
public:
    explicit Frustum(const glm::mat4& view_projection);
    bool sees(const Bounds& b) const;

private:
    std::array<glm::vec4, 6> planes_;
};

}  // namespace engine
