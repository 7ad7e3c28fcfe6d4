#pragma once
// Views and placements made as the engine's cameras and transforms make them, for tests of what a
// view shows.

#include <glm/gtc/matrix_transform.hpp>

#include "engine/math/mathf.h"

namespace rendertest {

constexpr int kWidth = 320, kHeight = 180;

// A view of kWidth x kHeight from `eye` towards `target`, as the engine's cameras: looking along +z
// of their rotation, depth -1..1 from near to far.
inline glm::mat4 view_projection(engine::math::Vec3 eye, engine::math::Vec3 target, float near_clip = 0.3f,
                                 float fov = 60.0f) {
    glm::mat4 placement = glm::mat4_cast(engine::math::look_rotation(target - eye));
    placement[3] = glm::vec4(eye, 1.0f);
    return glm::perspectiveLH_NO(fov * engine::math::kDeg2Rad, static_cast<float>(kWidth) / kHeight,
                                 near_clip, 500.0f) *
           glm::inverse(placement);
}

// A placement: turned by Euler angles (degrees), then scaled.
inline glm::mat4 placed(engine::math::Vec3 position, engine::math::Vec3 euler_degrees = engine::math::Vec3(0),
                        engine::math::Vec3 scale = engine::math::Vec3(1)) {
    glm::mat4 m = glm::mat4_cast(engine::math::euler(euler_degrees));
    m = glm::scale(m, scale);
    m[3] = glm::vec4(position, 1.0f);
    return m;
}

}  // namespace rendertest
