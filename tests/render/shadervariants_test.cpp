// Every shader program the renderer and the interface can build, compiled offline by the reference
// GLSL compiler for both dialects a build may meet: GLSL ES 3.00 (phones) and GLSL 3.30 core.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/render/gl/glshaders.h"
#include "engine/render/gl/programwarmup.h"
#include "engine/render/gl/shadervariants.h"
#include "support/enginefixture.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;
using engine::ShaderVariants;

TEST(ShaderVariants, TheRendererAsksOnlyForVariantsInTheList) {
    // Whatever a draw asks for, the program it gets is one of the listed ones.
    std::set<std::string> listed;
    for (const auto& p : ShaderVariants::all())
        if (p.name == "surface") listed.insert(p.defines);
    ASSERT_GT(listed.size(), 20u);
    for (int bits = 0; bits < 32; ++bits)
        for (int others = 0; others <= 7; ++others) {
            ShaderVariants::Surface s;
            s.textured = bits & 1, s.unlit = bits & 2, s.vertex_lit = bits & 4, s.sun = bits & 8,
            s.flat = bits & 16;
            s.others = others;
            s.spots = others / 2;
            s.fog = others % 4;
            const ShaderVariants::Surface n = ShaderVariants::normalised(s);
            EXPECT_TRUE(listed.count(ShaderVariants::surface_defines(n)))
                << ShaderVariants::surface_defines(n);
            // The rules the renderer relies on.
            if (s.unlit) {
                EXPECT_EQ(n.others + (n.sun ? 1 : 0), 0);
            }
            if (n.flat) {
                EXPECT_TRUE(!n.unlit && !n.vertex_lit && n.others > 0);
            }
            // Every light goes through the spot's code: no program for each mix of spots and points.
            EXPECT_EQ(n.spots, n.others);
            EXPECT_TRUE(n.others == 0 || n.others == 1 || n.others == 2 || n.others == 4 ||
                        n.others + (n.sun ? 1 : 0) == 8)
                << n.others;
        }
}

TEST(ShaderVariants, TheWarmUpDrawsEveryPairThePassesCanAskFor) {
    // The opaque pass asks for any variant with the opaque blend; the blended pass for variants
    // neither lit at the vertices nor flat, transparent or additive; each in the scene's fog mode.
    // A pair missing from the warm-up would be a compilation in play.
    for (int fog = 0; fog <= 3; ++fog) {
        SCOPED_TRACE("fog " + std::to_string(fog));
        std::set<std::string> warmed[3];
        for (const engine::ProgramWarmup::Pair& p : engine::ProgramWarmup::all_pairs(fog))
            EXPECT_TRUE(
                warmed[static_cast<int>(p.blend)].insert(ShaderVariants::surface_defines(p.surface)).second)
                << "drawn twice: " << ShaderVariants::surface_defines(p.surface);
        for (int bits = 0; bits < 32; ++bits)
            for (int others = 0; others <= 8; ++others)
                for (int spots = 0; spots <= others; ++spots) {
                    ShaderVariants::Surface s;
                    s.textured = bits & 1, s.unlit = bits & 2, s.vertex_lit = bits & 4, s.sun = bits & 8,
                    s.flat = bits & 16;
                    if (others + (s.sun ? 1 : 0) > 8) continue;
                    s.others = others;
                    s.spots = spots;
                    s.fog = fog;
                    const std::string opaque = ShaderVariants::surface_defines(ShaderVariants::normalised(s));
                    EXPECT_TRUE(warmed[0].count(opaque)) << opaque;
                    // As the blended pass asks: never lit at the vertices, never as flat faces.
                    ShaderVariants::Surface asked = s;
                    asked.vertex_lit = asked.flat = false;
                    const std::string blended =
                        ShaderVariants::surface_defines(ShaderVariants::normalised(asked));
                    for (int blend : {1, 2})
                        EXPECT_TRUE(warmed[blend].count(blended)) << blend << ": " << blended;
                }
    }
}

TEST(ShaderVariants, EveryVariantCompilesForGles300AndGl330) {
    if (nstest::run_program("glslangValidator", {"--version"}).status != 0) {
        if (std::getenv("NS_REQUIRE_GLSLANG")) FAIL() << "glslangValidator (glslang-tools) is not installed";
        GTEST_SKIP() << "glslangValidator (glslang-tools) is not installed";
    }
    nstest::TempDir dir;
    std::vector<std::string> files;
    int n = 0;
    for (const auto& p : ShaderVariants::all())
        for (bool es : {true, false}) {
            const std::string base = std::to_string(n++) + "-" + p.name + (es ? "-es" : "-gl");
            const std::string head = std::string(engine::glshaders::prefix(es)) + p.defines;
            files.push_back(dir.write(base + ".vert", head + p.vertex).string());
            files.push_back(dir.write(base + ".frag", head + p.fragment).string());
        }
    // One compiler run for many files: each file is compiled on its own.
    for (size_t i = 0; i < files.size(); i += 64) {
        std::vector<std::string> batch(files.begin() + static_cast<long>(i),
                                       files.begin() + static_cast<long>(std::min(files.size(), i + 64)));
        auto r = nstest::run_program("glslangValidator", batch);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
    }
}

}  // namespace
