/*
 * Draws the sky as a band of triangles around the eye, each corner carrying a direction and its
 * share of the way from the horizon's colour to the sky's. The band depends on no camera, so one
 * build serves every view: a draw turns it with the camera and hands over two colours. The program
 * and the band are built apart, and both must exist before draw().
 */
#include "engine/render/gl/skypass.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "engine/render/gl/glshaders.h"
#include "engine/render/gl/surfaceprograms.h"

namespace engine {

Status SkyPass::build_program(bool es) {
    return program_.build("sky", glshaders::kSkyVertex, glshaders::kSkyFragment, es);
}

void SkyPass::build_rings() {
    // From where the gradient starts (below it all is the horizon's colour, which the view is
    // cleared to) to straight up, each direction with its place on the gradient.
    std::vector<float> band;
    const float elevations[] = {-6, -2, 0, 3, 6, 10, 15, 20, 26, 90};
    const int around = 24;
    auto up = [](float degrees) {
        // The gradient starts where the sine is -0.05, about 2.9 degrees below level, and is full
        // from 0.45 up: at 0 degrees t is 0.1 and the smoothed value 0.028, at 90 it is clamped to
        // 1.
        const float t = std::clamp((std::sin(degrees * math::kDeg2Rad) + 0.05f) / 0.5f, 0.0f, 1.0f);
        return t * t * (3.0f - 2.0f * t);
    };
    for (size_t ring = 0; ring + 1 < std::size(elevations); ++ring) {
        for (int k = 0; k < around; ++k) {
            const float a0 = 2.0f * math::kPi * static_cast<float>(k) / around;
            const float a1 = 2.0f * math::kPi * static_cast<float>(k + 1) / around;
            auto vertex = [&](float a, float elevation) {
                const float e = elevation * math::kDeg2Rad;
                band.insert(band.end(), {std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a),
                                         up(elevation)});
            };
            const float lo = elevations[ring], hi = elevations[ring + 1];
            vertex(a0, lo), vertex(a1, lo), vertex(a0, hi);
            vertex(a0, hi), vertex(a1, lo), vertex(a1, hi);
        }
    }
    // Four floats a vertex: 9 bands of 24 sides with 6 corners each give 1296.
    vertices_ = static_cast<int>(band.size() / 4);
    glGenVertexArrays(1, &array_);
    glGenBuffers(1, &buffer_);
    glBindVertexArray(array_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(band.size() * sizeof(float)), band.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
}

void SkyPass::release() {
    program_.release();
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (array_) glDeleteVertexArrays(1, &array_);
    buffer_ = array_ = 0;
    vertices_ = 0;
}

void SkyPass::draw(const CameraView& view, SurfacePrograms& programs) {
    const RenderSettings& s = view.list.settings;
    // Behind everything drawn: only where the depth is still clear.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    program_.use();
    // Lets surface() see that its program was replaced, so it binds it again.
    programs.used(&program_);
    glm::mat4 turn = view.cam.view;
    // Without the view's translation the band stays centred on the eye wherever the camera goes.
    turn[3] = glm::vec4(0, 0, 0, 1);
    const glm::mat4 vrp = view.cam.projection * turn;
    glUniformMatrix4fv(program_.uniform("u_view_rotation_projection"), 1, GL_FALSE, &vrp[0][0]);
    const Color& horizon = s.fog ? s.fog_color : s.sky_color;
    glUniform3f(program_.uniform("u_horizon"), horizon.r, horizon.g, horizon.b);
    glUniform3f(program_.uniform("u_sky"), s.sky_color.r, s.sky_color.g, s.sky_color.b);
    glBindVertexArray(array_);
    glDrawArrays(GL_TRIANGLES, 0, vertices_);
    // Depth writes and culling stay off: a later opaque draw turns on what it needs, as
    // set_blend() does for depth writes.
    glDepthFunc(GL_LESS);
}

}  // namespace engine
