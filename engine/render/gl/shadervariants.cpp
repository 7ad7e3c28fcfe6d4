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
    *spots = std::max(*spots, 1);
    if (*others == 3)
        *others = 4;
    else if (*others > 4)
        *others = most;
}

ShaderVariants::Surface ShaderVariants::normalised(Surface s) {
    if (s.unlit) {
        s.sun = false;
        s.others = s.spots = 0;
        s.vertex_lit = false;
    }
    // Without lights per pixel only what is lit at the vertices would stay flat: not worth a
    // program of its own (about a megabyte of driver memory each).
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
    for (int bits = 0; bits < 32; ++bits)
        for (int fog = 0; fog <= 3; ++fog)
            for (int others = 0; others <= LightTable::kPerDraw; ++others)
                for (int spots = 0; spots <= others; ++spots) {
                    Surface s;
                    s.textured = bits & 1;
                    s.unlit = bits & 2;
                    s.vertex_lit = bits & 4;
                    s.sun = bits & 8;
                    s.flat = bits & 16;
                    if (others + (s.sun ? 1 : 0) > LightTable::kPerDraw) continue;
                    s.others = others;
                    s.spots = spots;
                    s.fog = fog;
                    std::string defines = surface_defines(normalised(s));
                    if (!seen.insert(defines).second) continue;
                    out.push_back(
                        {"surface", glshaders::kSurfaceVertex, glshaders::kSurfaceFragment, defines});
                }
    return out;
}

}  // namespace engine
