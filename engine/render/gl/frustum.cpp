/*
 * Takes six inward-facing planes from the matrix once, then tests each box against them by sign
 * alone, so the planes stay unnormalised.
 */
#include "engine/render/gl/frustum.h"

namespace engine {

Frustum::Frustum(const glm::mat4& m) {
    const glm::vec4 r0 = glm::vec4(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 r1 = glm::vec4(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 r2 = glm::vec4(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 r3 = glm::vec4(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes_ = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

bool Frustum::sees(const Bounds& b) const {
    for (const glm::vec4& p : planes_) {
        // The corner farthest along the plane's normal; if even that is behind, the whole box is.
        const math::Vec3 far_corner(p.x >= 0 ? b.max.x : b.min.x, p.y >= 0 ? b.max.y : b.min.y,
                                    p.z >= 0 ? b.max.z : b.min.z);
        if (p.x * far_corner.x + p.y * far_corner.y + p.z * far_corner.z + p.w < 0) return false;
    }
    return true;
}

}  // namespace engine
