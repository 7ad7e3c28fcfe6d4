#pragma once
// The shader sources of the OpenGL renderer. Each is written once, without a version line, in the
// common subset of GLSL 3.30 core and GLSL ES 3.00; the renderer puts the version line (and the ES
// precision defaults) in front when it compiles them (gl_shader_prefix).

namespace engine::glshaders {

// The version line and defaults for a desktop (3.3 core) or an ES 3.0 context.
const char* prefix(bool es);

// Most lights one draw is lit by, and most lights one frame holds.
inline constexpr int kLightsPerDraw = 8;
inline constexpr int kLightsPerFrame = 64;

// Lit and unlit surfaces: instanced meshes with forward lighting (up to kLightsPerDraw lights,
// chosen per instance) and fog.
extern const char* const kSurfaceVertex;
extern const char* const kSurfaceFragment;
// The night sky behind everything: a gradient from the fog colour at the horizon to the sky colour.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// Camera-facing quads built on the CPU: lines and particles.
extern const char* const kEffectVertex;
extern const char* const kEffectFragment;
// The interface: screen-space quads, plain, textured or glyphs from a one-channel atlas.
extern const char* const kInterfaceVertex;
extern const char* const kInterfaceFragment;

}  // namespace engine::glshaders
