#include "engine/render/gl/shadervariants.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "engine/render/gl/glshaders.h"
#include "engine/render/gl/lighttable.h"

namespace engine {

void ShaderVariants::program_lights(bool sun, bool vertex_lit, int* others, int* spots) {
    const int most = LightTable::kPerDraw - (sun ? 1 : 0);
    if (vertex_lit) {
        *others = *spots = most;
        return;
    }
    if (*others == 0) return;
    if (*others == 3)
        *others = 4;
    else if (*others > 4)
        *others = most;
    // Every light through the spot's code (a point light's cone takes in every direction): one
    // program for each count instead of one for each mix of spots and points.
    *spots = *others;
}

ShaderVariants::Surface ShaderVariants::normalised(Surface s) {
    if (s.unlit) {
        s.sun = false;
        s.others = s.spots = 0;
        s.vertex_lit = false;
    }
    // Flat faces get no program of their own: interpolated, a flat face's normal and what is lit
    // at its vertices are the same across it anyway, and a program fewer is a compilation fewer at
    // a scene's first frame (each costs 40-130 ms on a software driver).
    s.flat = false;
    program_lights(s.sun, s.vertex_lit, &s.others, &s.spots);
    return s;
}

std::string ShaderVariants::surface_defines(const Surface& s) {
    // No NS_FOG: the fog's mode comes from u_fog, so one program serves every scene's fog.
    std::string d = "#define NS_LIGHTS " + std::to_string(s.others) + "\n";
    d += "#define NS_SPOTS " + std::to_string(s.spots) + "\n";
    if (s.sun) d += "#define NS_SUN\n";
    if (s.vertex_lit) d += "#define NS_VERTEX_LIT\n";
    if (s.flat) d += "#define NS_FLAT_FACES\n#define NS_VERTEX_FOG\n";
    if (s.textured) d += "#define NS_TEXTURED\n";
    if (s.unlit) d += "#define NS_UNLIT\n";
    return d;
}

std::vector<ShaderVariants::Surface> ShaderVariants::surfaces() {
    std::vector<Surface> out;
    std::set<std::tuple<bool, bool, bool, bool, bool, int, int>> seen;
    // In the order a lit night scene's views most often need them: lit by the moon and a lamp or
    // two, unlit, lit at the vertices; then more lamps; textured after untextured; then without
    // the moon.
    const auto add = [&](bool textured, bool unlit, bool vertex_lit, bool sun, int others) {
        if (others + (sun ? 1 : 0) > LightTable::kPerDraw) return;
        Surface s;
        s.textured = textured;
        s.unlit = unlit;
        s.vertex_lit = vertex_lit;
        s.sun = sun;
        s.others = s.spots = others;
        s = normalised(s);
        if (seen.insert({s.textured, s.unlit, s.vertex_lit, s.sun, s.flat, s.others, s.spots}).second)
            out.push_back(s);
    };
    for (bool sun : {true, false})
        for (bool textured : {false, true}) {
            for (int others : {0, 1, 2}) add(textured, false, false, sun, others);
            add(textured, true, false, false, 0);
            add(textured, false, true, sun, 0);
            for (int others = 3; others <= LightTable::kPerDraw; ++others)
                add(textured, false, false, sun, others);
        }
    return out;
}

std::vector<ShaderVariants::Program> ShaderVariants::all() {
    std::vector<Program> out = {
        {"sky", glshaders::kSkyVertex, glshaders::kSkyFragment, ""},
        {"effect", glshaders::kEffectVertex, glshaders::kEffectFragment, ""},
        {"interface-solid", glshaders::kInterfaceVertex, glshaders::kInterfaceFragment, "#define NS_SOLID\n"},
        {"interface-image", glshaders::kInterfaceVertex, glshaders::kInterfaceFragment, ""},
        {"interface-glyphs", glshaders::kInterfaceVertex, glshaders::kInterfaceFragment,
         "#define NS_GLYPHS\n"},
    };
    std::set<std::string> seen;
    for (const Surface& s : surfaces()) {
        std::string defines = surface_defines(s);
        if (!seen.insert(defines).second) continue;
        out.push_back({"surface", glshaders::kSurfaceVertex, glshaders::kSurfaceFragment, defines});
    }
    return out;
}

}  // namespace engine
