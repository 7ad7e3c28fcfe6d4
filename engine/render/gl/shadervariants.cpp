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
    // Without lights per pixel only what is lit at the vertices would stay flat: not worth a
    // program of its own (about a megabyte of driver memory each). With them, flat faces keep
    // theirs: taking the fog at the vertices and carrying one normal across each face is
    // measurably cheaper a frame than a compilation fewer at a scene's first frame.
    if (s.unlit || s.vertex_lit || s.others == 0) s.flat = false;
    program_lights(s.sun, s.vertex_lit, &s.others, &s.spots);
    return s;
}

std::string ShaderVariants::surface_defines(const Surface& s) {
    std::string d = "#define NS_LIGHTS " + std::to_string(s.others) + "\n";
    d += "#define NS_FOG " + std::to_string(s.fog) + "\n";
    d += "#define NS_SPOTS " + std::to_string(s.spots) + "\n";
    if (s.sun) d += "#define NS_SUN\n";
    if (s.vertex_lit) d += "#define NS_VERTEX_LIT\n";
    if (s.flat) d += "#define NS_FLAT_FACES\n#define NS_VERTEX_FOG\n";
    if (s.textured) d += "#define NS_TEXTURED\n";
    if (s.unlit) d += "#define NS_UNLIT\n";
    return d;
}

std::vector<ShaderVariants::Surface> ShaderVariants::surfaces(int fog) {
    std::vector<Surface> out;
    std::set<std::tuple<bool, bool, bool, bool, bool, int, int>> seen;
    // In the order a lit night scene's views most often need them: lit by the moon and a lamp or
    // two, unlit, lit at the vertices; then more lamps; textured after untextured; then without
    // the moon.
    const auto add = [&](bool textured, bool unlit, bool vertex_lit, bool sun, int others, bool flat) {
        if (others + (sun ? 1 : 0) > LightTable::kPerDraw) return;
        Surface s;
        s.textured = textured;
        s.unlit = unlit;
        s.vertex_lit = vertex_lit;
        s.sun = sun;
        s.flat = flat;
        s.others = s.spots = others;
        s.fog = fog;
        s = normalised(s);
        if (seen.insert({s.textured, s.unlit, s.vertex_lit, s.sun, s.flat, s.others, s.spots}).second)
            out.push_back(s);
    };
    for (bool sun : {true, false})
        for (bool textured : {false, true}) {
            for (int others : {0, 1, 2})
                for (bool flat : {false, true}) add(textured, false, false, sun, others, flat);
            add(textured, true, false, false, 0, false);
            add(textured, false, true, sun, 0, false);
            for (int others = 3; others <= LightTable::kPerDraw; ++others)
                for (bool flat : {false, true}) add(textured, false, false, sun, others, flat);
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
    for (int fog = 0; fog <= 3; ++fog)
        for (const Surface& s : surfaces(fog)) {
            std::string defines = surface_defines(s);
            if (!seen.insert(defines).second) continue;
            out.push_back({"surface", glshaders::kSurfaceVertex, glshaders::kSurfaceFragment, defines});
        }
    return out;
}

}  // namespace engine
