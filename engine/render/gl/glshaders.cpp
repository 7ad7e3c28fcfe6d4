#include "engine/render/gl/glshaders.h"

namespace engine::glshaders {

const char* prefix(bool es) {
    return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

// Fog as RenderSettings::fog_factor computes it, from the squared distance (the squared
// exponential fog of the night needs no square root). u_fog: x the mode (0 none, 1 linear,
// 2 exponential, 3 squared), y the density, z the start, w the end. A program built with NS_FOG
// (the mode) has only that mode's code: software renderers run every branch of a branching
// shader for every pixel, so the uniform choice costs all four modes' work.
#define NS_FOG_FUNCTION                                                  \
    "uniform vec4 u_fog;\n"                                              \
    "uniform vec3 u_fog_color;\n"                                        \
    "float fog_factor(float d2) {\n"                                     \
    "#if !defined(NS_FOG)\n"                                             \
    "    if (u_fog.x < 0.5) return 1.0;\n"                               \
    "    if (u_fog.x > 2.5) return exp(-u_fog.y * u_fog.y * d2);\n"      \
    "    float d = sqrt(d2);\n"                                          \
    "    if (u_fog.x > 1.5) return exp(-u_fog.y * d);\n"                 \
    "#elif NS_FOG == 0\n"                                                \
    "    return 1.0;\n"                                                  \
    "#elif NS_FOG == 3\n"                                                \
    "    return exp(-u_fog.y * u_fog.y * d2);\n"                         \
    "#elif NS_FOG == 2\n"                                                \
    "    return exp(-u_fog.y * sqrt(d2));\n"                             \
    "#else\n"                                                            \
    "    float d = sqrt(d2);\n"                                          \
    "#endif\n"                                                           \
    "#if !defined(NS_FOG) || NS_FOG == 1\n"                              \
    "    if (u_fog.w <= u_fog.z) return d < u_fog.z ? 1.0 : 0.0;\n"      \
    "    return clamp((u_fog.w - d) / (u_fog.w - u_fog.z), 0.0, 1.0);\n" \
    "#endif\n"                                                           \
    "}\n"

// Lighting. The ambient light and a first directional light (the moon, NS_SUN) are taken at the
// vertices: they do not change across a flat face and barely across a curved one. Point and spot
// lights (NS_LIGHTS of them, 0 to 8) are taken per pixel, or at the vertices too (NS_VERTEX_LIT) for
// meshes small on the screen, whose vertices lie closer together than lighting can show. Each is
// shaded as a point (another directional light sits far back along its beam with no falloff; lights
// that are not spots have a cone that takes in every direction), each light's code written out,
// since a loop over the lights costs far more on software renderers than the lights themselves.
// The first NS_SPOTS lights are spot lights; the rest skip the cone.
#define NS_LIGHTING                                                                                         \
    "uniform vec4 u_light_position[8];  // xyz; w: 1 / (cosine where the spot's edge ends - cosine of its " \
    "half angle)\n"                                                                                         \
    "uniform vec4 u_light_color[8];     // rgb: colour x intensity; w: 1 / range squared (0: no falloff)\n" \
    "uniform vec4 u_light_spot[8];      // xyz: where it shines; w: cosine of the half angle (-2: all "     \
    "round)\n"                                                                                              \
    "vec3 light_from(int i, vec3 world, vec3 n) {\n"                                                        \
    "    vec4 place = u_light_position[i];\n"                                                               \
    "    vec4 color = u_light_color[i];\n"                                                                  \
    "    vec4 spot = u_light_spot[i];\n"                                                                    \
    "    vec3 d = place.xyz - world;\n"                                                                     \
    "    float d2 = dot(d, d);\n"                                                                           \
    "    float r = inversesqrt(d2);\n"                                                                      \
    "    float f = max(1.0 - d2 * color.w, 0.0);  // color.w >= 0: never above 1\n"                         \
    "    float edge = clamp((-dot(d, spot.xyz) * r - spot.w) * place.w, 0.0, 1.0);\n"                       \
    "    return color.rgb * (f * f * edge * max(dot(n, d), 0.0) * r);\n"                                    \
    "}\n"                                                                                                   \
    "vec3 point_from(int i, vec3 world, vec3 n) {\n"                                                        \
    "    vec4 color = u_light_color[i];\n"                                                                  \
    "    vec3 d = u_light_position[i].xyz - world;\n"                                                       \
    "    float d2 = dot(d, d);\n"                                                                           \
    "    float f = max(1.0 - d2 * color.w, 0.0);\n"                                                         \
    "    return color.rgb * (f * f * max(dot(n, d), 0.0) * inversesqrt(d2));\n"                             \
    "}\n"                                                                                                   \
    "vec3 point_lights(vec3 world, vec3 n) {\n"                                                             \
    "    vec3 sum = vec3(0.0);\n"                                                                           \
    "#if NS_SPOTS > 0\n    sum += light_from(0, world, n);\n#elif NS_LIGHTS > 0\n"                          \
    "    sum += point_from(0, world, n);\n#endif\n"                                                         \
    "#if NS_SPOTS > 1\n    sum += light_from(1, world, n);\n#elif NS_LIGHTS > 1\n"                          \
    "    sum += point_from(1, world, n);\n#endif\n"                                                         \
    "#if NS_SPOTS > 2\n    sum += light_from(2, world, n);\n#elif NS_LIGHTS > 2\n"                          \
    "    sum += point_from(2, world, n);\n#endif\n"                                                         \
    "#if NS_SPOTS > 3\n    sum += light_from(3, world, n);\n#elif NS_LIGHTS > 3\n"                          \
    "    sum += point_from(3, world, n);\n#endif\n"                                                         \
    "#if NS_SPOTS > 4\n    sum += light_from(4, world, n);\n#elif NS_LIGHTS > 4\n"                          \
    "    sum += point_from(4, world, n);\n#endif\n"                                                         \
    "#if NS_SPOTS > 5\n    sum += light_from(5, world, n);\n#elif NS_LIGHTS > 5\n"                          \
    "    sum += point_from(5, world, n);\n#endif\n"                                                         \
    "#if NS_SPOTS > 6\n    sum += light_from(6, world, n);\n#elif NS_LIGHTS > 6\n"                          \
    "    sum += point_from(6, world, n);\n#endif\n"                                                         \
    "#if NS_SPOTS > 7\n    sum += light_from(7, world, n);\n#elif NS_LIGHTS > 7\n"                          \
    "    sum += point_from(7, world, n);\n#endif\n"                                                         \
    "    return sum;\n"                                                                                     \
    "}\n"

// Whether the fragment stage lights per pixel. On a mesh of flat faces (NS_FLAT_FACES) lit per
// pixel, the normal and what is lit at the vertices are the same over each face: they are not
// interpolated (software renderers pay for every value carried across a triangle). An untextured
// mesh lit at its vertices, or unlit, has its whole colour made at the vertices (NS_VERTEX_COLOR):
// one value carried across each triangle instead of four. The fog is taken at the vertices
// (NS_FOG_AT_VERTICES) for meshes lit there and for those lit per pixel across which the fog
// changes too little for its curve to show (NS_VERTEX_FOG).
#define NS_PIXEL_LIGHTS                                                            \
    "#if !defined(NS_UNLIT) && !defined(NS_VERTEX_LIT) && NS_LIGHTS > 0\n"         \
    "#define NS_PIXEL_LIT\n"                                                       \
    "#endif\n"                                                                     \
    "#if defined(NS_VERTEX_LIT) || defined(NS_VERTEX_FOG)\n"                       \
    "#define NS_FOG_AT_VERTICES\n"                                                 \
    "#endif\n"                                                                     \
    "#if defined(NS_FLAT_FACES) && !defined(NS_VERTEX_LIT)\n"                      \
    "#define NS_FACE flat\n"                                                       \
    "#else\n"                                                                      \
    "#define NS_FACE\n"                                                            \
    "#endif\n"                                                                     \
    "#if !defined(NS_TEXTURED) && (defined(NS_VERTEX_LIT) || defined(NS_UNLIT))\n" \
    "#define NS_VERTEX_COLOR\n"                                                    \
    "#endif\n"

const char* const kSurfaceVertex = NS_PIXEL_LIGHTS R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_row0;
layout(location = 4) in vec4 i_row1;
layout(location = 5) in vec4 i_row2;
layout(location = 6) in vec4 i_color;
layout(location = 7) in vec4 i_emission;
layout(location = 8) in vec4 i_uv;
uniform mat4 u_view_projection;
uniform vec3 u_ambient;
uniform vec3 u_sun_direction;  // towards it
uniform vec3 u_sun_color;      // colour x intensity
#ifndef NS_VERTEX_LIT
out vec3 v_world;
#endif
#ifdef NS_PIXEL_LIT
NS_FACE out vec3 v_normal;
#endif
#ifdef NS_TEXTURED
out vec2 v_uv;
#endif
#ifdef NS_VERTEX_COLOR
out vec4 v_final;
#else
// A mesh's colour and emission are the same all over it: not interpolated (the cheaper for
// software renderers, which pay for every value carried across a triangle).
flat out vec4 v_color;
flat out vec3 v_emission;
NS_FACE out vec3 v_light;  // what is lit at the vertices
#endif
// The fog at the vertices.
#ifdef NS_FOG_AT_VERTICES
uniform vec3 u_camera_position;
#ifndef NS_VERTEX_COLOR
out float v_fog;
#endif
)" NS_FOG_FUNCTION R"(
#endif
#ifdef NS_VERTEX_LIT
)" NS_LIGHTING R"(
#endif
void main() {
    vec4 p = vec4(a_position, 1.0);
    vec3 world = vec3(dot(i_row0, p), dot(i_row1, p), dot(i_row2, p));
    // Normals go through the cofactor matrix of the placement (the inverse transpose up to scale),
    // so stretched shapes keep their shading right.
    vec3 m0 = vec3(i_row0.x, i_row1.x, i_row2.x);
    vec3 m1 = vec3(i_row0.y, i_row1.y, i_row2.y);
    vec3 m2 = vec3(i_row0.z, i_row1.z, i_row2.z);
    vec3 c0 = cross(m1, m2);
    float handed = sign(dot(m0, c0));
    vec3 normal = handed * (mat3(c0, cross(m2, m0), cross(m0, m1)) * a_normal);
    vec3 n = normalize(normal);
    vec3 light = u_ambient;
#ifdef NS_SUN
    light += u_sun_color * max(dot(n, u_sun_direction), 0.0);
#endif
#ifdef NS_VERTEX_LIT
    light += point_lights(world, n);
#else
    v_world = world;
#endif
#ifdef NS_FOG_AT_VERTICES
    vec3 to_eye = u_camera_position - world;
    float fog = fog_factor(dot(to_eye, to_eye));
#endif
#if defined(NS_PIXEL_LIT) && defined(NS_FLAT_FACES)
    v_normal = n;
#elif defined(NS_PIXEL_LIT)
    v_normal = normal;
#endif
#ifdef NS_TEXTURED
    v_uv = a_uv * i_uv.xy + i_uv.zw;
#endif
#if defined(NS_VERTEX_COLOR) && defined(NS_UNLIT)
    v_final = vec4(i_color.rgb + i_emission.rgb, i_color.a);
#elif defined(NS_VERTEX_COLOR)
    // Additive draws fade to black in the fog (u_fog_color is black for them).
    v_final = vec4(mix(u_fog_color, i_color.rgb * light + i_emission.rgb, fog), i_color.a);
#else
    v_color = i_color;
    v_emission = i_emission.rgb;
    v_light = light;
#ifdef NS_FOG_AT_VERTICES
    v_fog = fog;
#endif
#endif
    gl_Position = u_view_projection * vec4(world, 1.0);
}
)";

const char* const kSurfaceFragment = NS_PIXEL_LIGHTS R"(
#ifdef NS_VERTEX_COLOR
in vec4 v_final;
layout(location = 0) out vec4 o_color;
void main() {
    o_color = v_final;
}
#else
uniform sampler2D u_texture;
uniform vec3 u_camera_position;
)" NS_FOG_FUNCTION R"(
#ifdef NS_PIXEL_LIT
)" NS_LIGHTING R"(
NS_FACE in vec3 v_normal;
#endif
#ifdef NS_FOG_AT_VERTICES
in float v_fog;
#endif
#ifndef NS_VERTEX_LIT
in vec3 v_world;
#endif
#ifdef NS_TEXTURED
in vec2 v_uv;
#endif
flat in vec4 v_color;
flat in vec3 v_emission;
NS_FACE in vec3 v_light;
layout(location = 0) out vec4 o_color;
void main() {
#ifdef NS_TEXTURED
    vec4 base = v_color * texture(u_texture, v_uv);
#else
    vec4 base = v_color;
#endif
#if defined(NS_UNLIT)
    o_color = vec4(base.rgb + v_emission, base.a);
#else
#ifdef NS_PIXEL_LIT
#ifdef NS_FLAT_FACES
    vec3 light = v_light + point_lights(v_world, v_normal);
#else
    vec3 light = v_light + point_lights(v_world, normalize(v_normal));
#endif
#else
    vec3 light = v_light;
#endif
#ifdef NS_FOG_AT_VERTICES
    float fog = v_fog;
#else
    vec3 to_eye = u_camera_position - v_world;
    float fog = fog_factor(dot(to_eye, to_eye));
#endif
    // Additive draws fade to black in the fog (u_fog_color is black for them).
    o_color = vec4(mix(u_fog_color, base.rgb * light + v_emission, fog), base.a);
#endif
}
#endif
)";

// The sky is the clear colour overhead; this band around the eye, from below the horizon up to where
// the gradient ends, fades the fog colour into it. Each vertex carries how far up the gradient it is.
const char* const kSkyVertex = R"(
layout(location = 0) in vec3 a_direction;
layout(location = 1) in float a_up;
uniform mat4 u_view_rotation_projection;  // the camera's projection and turn, without its place
out float v_up;
void main() {
    v_up = a_up;
    gl_Position = (u_view_rotation_projection * vec4(a_direction, 1.0)).xyww;  // at the far plane
}
)";

const char* const kSkyFragment = R"(
uniform vec3 u_horizon;
uniform vec3 u_sky;
in float v_up;
layout(location = 0) out vec4 o_color;
void main() {
    o_color = vec4(mix(u_horizon, u_sky, v_up), 1.0);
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
        vec3 to_eye = u_camera_position - v_world;
        float f = fog_factor(dot(to_eye, to_eye));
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
in vec2 v_uv;
in vec4 v_color;
layout(location = 0) out vec4 o_color;
void main() {
#if defined(NS_SOLID)
    o_color = v_color;  // a plain rectangle samples nothing
#elif defined(NS_GLYPHS)
    o_color = vec4(v_color.rgb, v_color.a * texture(u_texture, v_uv).r);  // coverage in red
#else
    o_color = v_color * texture(u_texture, v_uv);
#endif
}
)";

#undef NS_FOG_FUNCTION
#undef NS_LIGHTING
#undef NS_PIXEL_LIGHTS

}  // namespace engine::glshaders
