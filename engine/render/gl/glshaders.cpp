#include "engine/render/gl/glshaders.h"

namespace engine::glshaders {

const char* prefix(bool es) {
    return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

// Fog as RenderSettings::fog_factor computes it. u_fog: x the mode (0 none, 1 linear,
// 2 exponential, 3 squared), y the density, z the start, w the end.
#define NS_FOG_FUNCTION                                                      \
    "uniform vec4 u_fog;\n"                                                  \
    "uniform vec3 u_fog_color;\n"                                            \
    "float fog_factor(float d) {\n"                                          \
    "    if (u_fog.x < 0.5) return 1.0;\n"                                   \
    "    if (u_fog.x < 1.5) {\n"                                             \
    "        if (u_fog.w <= u_fog.z) return d < u_fog.z ? 1.0 : 0.0;\n"      \
    "        return clamp((u_fog.w - d) / (u_fog.w - u_fog.z), 0.0, 1.0);\n" \
    "    }\n"                                                                \
    "    float x = u_fog.y * d;\n"                                           \
    "    return u_fog.x < 2.5 ? exp(-x) : exp(-x * x);\n"                    \
    "}\n"

const char* const kSurfaceVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_row0;
layout(location = 4) in vec4 i_row1;
layout(location = 5) in vec4 i_row2;
layout(location = 6) in vec4 i_color;
layout(location = 7) in vec4 i_emission;
layout(location = 8) in vec4 i_uv;
layout(location = 9) in uvec4 i_lights0;
layout(location = 10) in uvec4 i_lights1;
uniform mat4 u_view_projection;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_emission;
flat out uvec4 v_lights0;
flat out uvec4 v_lights1;
void main() {
    vec4 p = vec4(a_position, 1.0);
    v_world = vec3(dot(i_row0, p), dot(i_row1, p), dot(i_row2, p));
    // Normals go through the cofactor matrix of the placement (the inverse transpose up to scale),
    // so stretched shapes keep their shading right.
    vec3 m0 = vec3(i_row0.x, i_row1.x, i_row2.x);
    vec3 m1 = vec3(i_row0.y, i_row1.y, i_row2.y);
    vec3 m2 = vec3(i_row0.z, i_row1.z, i_row2.z);
    vec3 c0 = cross(m1, m2);
    float handed = sign(dot(m0, c0));
    v_normal = handed * (mat3(c0, cross(m2, m0), cross(m0, m1)) * a_normal);
    v_uv = a_uv * i_uv.xy + i_uv.zw;
    v_color = i_color;
    v_emission = i_emission.rgb;
    v_lights0 = i_lights0;
    v_lights1 = i_lights1;
    gl_Position = u_view_projection * vec4(v_world, 1.0);
}
)";

const char* const kSurfaceFragment = R"(
layout(std140) uniform Lights {
    vec4 u_light_position[64];   // xyz; w: range
    vec4 u_light_direction[64];  // xyz: where it shines; w: 0 directional, 1 point, 2 spot
    vec4 u_light_color[64];      // rgb: colour x intensity
    vec4 u_light_cone[64];       // x: cosine of the half angle, y: where the soft edge ends
};
uniform sampler2D u_texture;
uniform vec3 u_camera_position;
uniform vec3 u_ambient;
uniform int u_lit;
uniform int u_additive;
)" NS_FOG_FUNCTION R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_emission;
flat in uvec4 v_lights0;
flat in uvec4 v_lights1;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 base = v_color * texture(u_texture, v_uv);
    if (u_lit == 0) {
        o_color = vec4(base.rgb + v_emission, base.a);
        return;
    }
    vec3 n = normalize(v_normal);
    vec3 to_eye = u_camera_position - v_world;
    float eye_distance = length(to_eye);
    to_eye /= max(eye_distance, 1e-4);
    vec3 diffuse = u_ambient;
    vec3 specular = vec3(0.0);
    for (int k = 0; k < 8; ++k) {
        uint slot = k < 4 ? v_lights0[k] : v_lights1[k - 4];
        if (slot == 255u) break;
        int i = int(slot);
        vec4 place = u_light_position[i];
        vec4 aim = u_light_direction[i];
        vec3 l;
        float reach = 1.0;
        if (aim.w < 0.5) {
            l = -aim.xyz;
        } else {
            vec3 d = place.xyz - v_world;
            float dist = length(d);
            l = d / max(dist, 1e-4);
            float x = dist / place.w;
            float f = clamp(1.0 - x * x, 0.0, 1.0);
            reach = f * f;
            if (aim.w > 1.5) {
                vec4 cone = u_light_cone[i];
                reach *= clamp((dot(-l, aim.xyz) - cone.x) / (cone.y - cone.x), 0.0, 1.0);
            }
        }
        float ndl = dot(n, l);
        if (ndl <= 0.0 || reach <= 0.0) continue;
        vec3 c = u_light_color[i].rgb * reach;
        diffuse += c * ndl;
        // A faint highlight: wet surfaces at night catch the torch.
        specular += c * (0.2 * pow(max(dot(n, normalize(l + to_eye)), 0.0), 24.0));
    }
    vec3 color = base.rgb * diffuse + specular + v_emission;
    color = mix(u_additive == 1 ? vec3(0.0) : u_fog_color, color, fog_factor(eye_distance));
    o_color = vec4(color, base.a);
}
)";

const char* const kSkyVertex = R"(
layout(location = 0) in vec2 a_position;
uniform mat4 u_inverse_view_projection;
uniform vec3 u_camera_position;
out vec3 v_direction;
void main() {
    vec4 far_point = u_inverse_view_projection * vec4(a_position, 1.0, 1.0);
    v_direction = far_point.xyz / far_point.w - u_camera_position;
    gl_Position = vec4(a_position, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
uniform vec3 u_horizon;
uniform vec3 u_sky;
in vec3 v_direction;
layout(location = 0) out vec4 o_color;
void main() {
    float up = normalize(v_direction).y;
    o_color = vec4(mix(u_horizon, u_sky, smoothstep(-0.05, 0.45, up)), 1.0);
}
)";

const char* const kEffectVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_view_projection;
out vec3 v_world;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_world = a_position;
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_view_projection * vec4(a_position, 1.0);
}
)";

const char* const kEffectFragment = R"(
uniform sampler2D u_texture;
uniform vec4 u_tint;
uniform vec3 u_camera_position;
uniform int u_shape;     // 0 the texture as it is, 1 a soft round spot, 2 soft along the long edges
uniform int u_use_fog;
uniform int u_additive;
uniform float u_alpha_cut;
)" NS_FOG_FUNCTION R"(
in vec3 v_world;
in vec2 v_uv;
in vec4 v_color;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 c = v_color * u_tint * texture(u_texture, v_uv);
    if (u_shape == 1) {
        float r = length(v_uv * 2.0 - 1.0);
        c.a *= 1.0 - smoothstep(0.2, 1.0, r);
    } else if (u_shape == 2) {
        float across = abs(v_uv.y * 2.0 - 1.0);
        c.a *= 1.0 - smoothstep(0.35, 1.0, across);
    }
    if (c.a < u_alpha_cut) discard;
    if (u_use_fog == 1) {
        float f = fog_factor(length(u_camera_position - v_world));
        c.rgb = mix(u_additive == 1 ? vec3(0.0) : u_fog_color, c.rgb, f);
    }
    o_color = c;
}
)";

const char* const kInterfaceVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

const char* const kInterfaceFragment = R"(
uniform sampler2D u_texture;
uniform int u_glyphs;  // 1: the texture is a one-channel glyph atlas (coverage in red)
in vec2 v_uv;
in vec4 v_color;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 t = texture(u_texture, v_uv);
    o_color = u_glyphs == 1 ? vec4(v_color.rgb, v_color.a * t.r) : v_color * t;
}
)";

#undef NS_FOG_FUNCTION

}  // namespace engine::glshaders
