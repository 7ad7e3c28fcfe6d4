#pragma once
// The shader programs the OpenGL renderer and the interface can build: each source pair with the
// defines of one variant. The renderer builds a variant from here when a draw first needs it; the
// checks compile every one of them offline for both GLSL dialects.

#include <string>
#include <vector>

namespace engine {

class ShaderVariants {
public:
    // What a surface program is built for (see glshaders.h, kSurfaceVertex).
    struct Surface {
        bool textured = false, unlit = false, vertex_lit = false, sun = false, flat = false;
        int others = 0;  // lights other than the sun the program takes
        int spots = 0;   // of those, taken through the spot's code (all of them, once normalised)
        int fog = 0;     // 0 none, 1 linear, 2 exponential, 3 squared
    };
    struct Program {
        std::string name;
        const char* vertex = nullptr;
        const char* fragment = nullptr;
        std::string defines;  // "#define NAME\n" lines, after the version line
    };

    // The lights a program takes for a draw's lights: none, 1, 2, 4 or all that a draw can have
    // (the others passed as lights that give none); a vertex-lit one always takes all.
    static void program_lights(bool sun, bool vertex_lit, int* others, int* spots);
    // The variant a draw asking for `wanted` gets: unlit takes no lights; flat faces only where
    // lights are taken per pixel; then program_lights.
    static Surface normalised(Surface wanted);
    static std::string surface_defines(const Surface& s);
    // Each surface variant normalised can give for a fog mode, once, those a lit scene's views
    // most often need first.
    static std::vector<Surface> surfaces(int fog);
    // Every program: the sky, the effects, the three interface looks and each surface variant
    // normalised can give.
    static std::vector<Program> all();
};

}  // namespace engine
