#pragma once
// The shader sources of the OpenGL renderer. Each is written once, without a version line, in the
// common subset of GLSL 3.30 core and GLSL ES 3.00; the renderer puts the version line (and the ES
// precision defaults) in front when it compiles them (gl_shader_prefix).

namespace engine::glshaders {

// The version line and defaults for a desktop (3.3 core) or an ES 3.0 context.
const char* prefix(bool es);

// Lit and unlit surfaces: instanced meshes with forward lighting (up to 8 lights a draw) and fog.
// Built with NS_LIGHTS (0 to 8) and NS_SUN as the draw's lights ask, NS_TEXTURED or NS_UNLIT as its
// material asks, and NS_VERTEX_LIT for meshes small on the screen.
extern const char* const kSurfaceVertex;
extern const char* const kSurfaceFragment;
// The night sky behind everything: a band from the fog colour at the horizon to the sky colour.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// Camera-facing quads built on the CPU: lines and particles.
extern const char* const kEffectVertex;
extern const char* const kEffectFragment;
// The interface: screen-space quads, plain (NS_SOLID), textured, or glyphs from a one-channel atlas
// (NS_GLYPHS).
extern const char* const kInterfaceVertex;
extern const char* const kInterfaceFragment;

}  // namespace engine::glshaders
