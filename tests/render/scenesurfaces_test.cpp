// Which (surface variant, blend state) pairs a scene's draws can ask for, from its materials,
// lights and fog: what the warm-up builds before the scene shows.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/render/gl/materiallook.h"
#include "engine/render/gl/programwarmup.h"
#include "engine/render/gl/scenesurfaces.h"

namespace {

using engine::BlendMode;
using engine::SceneSurfaces;
using Surface = engine::ShaderVariants::Surface;

// The type `directional` makes this light the `sun` of a lit surface, so it is not counted among
// the `others`.
constexpr const char* kMoon =
    R"({"name": "Moon", "components": [{"type": "Light", "fields": {"type": "directional"}}]})";
// With no type and only a range, this light counts as one of the `others`: a scene holding one of
// them allows lit(false, 1).
constexpr const char* kLamp =
    R"({"name": "Lamp", "components": [{"type": "Light", "fields": {"range": 4}}]})";

// `primitive` is put between quotes, so it is a bare word such as box. `material` is pasted as it
// stands, so it must be a whole JSON value, such as {}.
std::string mesh(const std::string& primitive, const std::string& material) {
    return R"({"name": "M", "components": [{"type": "MeshRenderer", "fields": {"mesh": {"primitive": ")" +
           primitive + R"("}, "material": )" + material + "}}]}";
}

// A scene of these objects (a JSON list's items), fogged or not.
SceneSurfaces scene_of(const std::string& objects, bool fog = false) {
    SceneSurfaces s;
    // `objects` goes into the list unchanged: items need commas between them and none after the
    // last, or the parser throws.
    const std::string doc = std::string(R"({"settings": {"fog": )") + (fog ? "true" : "false") +
                            R"(}, "objects": [)" + objects + "]}";
    // add_scene answers with an error text, empty when the scene was taken. EXPECT is used because
    // gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(s.add_scene(nlohmann::json::parse(doc)), "");
    return s;
}

Surface lit(bool sun, int others, bool textured = false, bool flat = false, bool vertex_lit = false) {
    Surface s;
    s.sun = sun;
    // Normalised variants have `spots` equal to `others`, since all such lights run through the
    // spot's code. A surface with other numbers here would not be one the warm-up lists.
    s.others = s.spots = others;
    s.textured = textured;
    s.flat = flat;
    s.vertex_lit = vertex_lit;
    return s;
}

// No light fields are set, because an unlit surface normalises to one without sun or others.
Surface unlit(bool textured = false) {
    Surface s;
    s.unlit = true;
    s.textured = textured;
    return s;
}

TEST(SceneSurfaces, AllowsOnlyWhatItsMaterialsLightsAndFogCanAskFor) {
    const std::string box = mesh("box", R"({"color": "#808080"})");
    const std::string ball = mesh("sphere", R"({"color": "#808080"})");
    const std::string wood = mesh("sphere", R"({"texture": "textures/wood.png"})");
    const std::string glow = mesh("sphere", R"({"lit": false, "blend": "additive"})");
    const std::string pane = mesh("plane", R"({"blend": "transparent"})");
    // The trailing comma lets a mesh follow directly. The rows without a moon start from kLamp and
    // add their own comma.
    const std::string moonlit = std::string(kMoon) + "," + kLamp + ",";
    struct Case {
        const char* what;
        std::string objects;
        bool fog;
        Surface surface;
        BlendMode blend;
        bool allowed;
    };
    // Each row asks one question of one scene, and refusals matter as much as permissions. Take
    // moonlit + ball, with a sun and one lamp: lit(true, 1) is allowed and lit(true, 2) is not,
    // but with `vertex_lit` set lit(true, 7) is allowed, because that variant is built for the
    // full eight lights, the sun and seven others. Likewise fog adds the unlit variant to a lit
    // material, but without its texture.
    const Case cases[] = {
        {"lit by the moon and a lamp", moonlit + ball, false, lit(true, 1), BlendMode::Opaque, true},
        {"the moon is always there", moonlit + ball, false, lit(false, 1), BlendMode::Opaque, false},
        {"no moon at all", std::string(kLamp) + "," + ball, false, lit(true, 1), BlendMode::Opaque, false},
        {"no moon: lit by the lamp alone", std::string(kLamp) + "," + ball, false, lit(false, 1),
         BlendMode::Opaque, true},
        {"a moon off at load may stay off",
         R"({"name": "Moon", "active": false, "components": [{"type": "Light", "fields": {"type": "directional"}}]},)" +
             ball,
         false, lit(false, 0), BlendMode::Opaque, true},
        {"one lamp cannot light with two", moonlit + ball, false, lit(true, 2), BlendMode::Opaque, false},
        {"at the vertices every light is taken", moonlit + ball, false, lit(true, 7, false, false, true),
         BlendMode::Opaque, true},
        {"no textured material", moonlit + ball, false, lit(true, 1, true), BlendMode::Opaque, false},
        {"a textured material", moonlit + wood, false, lit(true, 1, true), BlendMode::Opaque, true},
        {"flat faces on a box", moonlit + box, false, lit(true, 1, false, true), BlendMode::Opaque, true},
        {"no flat faces on a ball", moonlit + ball, false, lit(true, 1, false, true), BlendMode::Opaque,
         false},
        {"nothing unlit, no fog", moonlit + ball, false, unlit(), BlendMode::Opaque, false},
        {"lit meshes deep in fog are drawn unlit", moonlit + ball, true, unlit(), BlendMode::Opaque, true},
        {"and untextured", moonlit + wood, true, unlit(true), BlendMode::Opaque, false},
        {"an additive glow", moonlit + glow, false, unlit(), BlendMode::Additive, true},
        {"the glow is never transparent", moonlit + glow, false, unlit(), BlendMode::Transparent, false},
        {"the glow is never opaque", moonlit + glow, false, unlit(), BlendMode::Opaque, false},
        {"a lit transparent pane", moonlit + pane, false, lit(true, 1), BlendMode::Transparent, true},
        {"the pane is never additive", moonlit + pane, false, lit(true, 1), BlendMode::Additive, false},
        {"a particle system is transparent and unlit by default",
         moonlit + R"({"name": "P", "components": [{"type": "ParticleSystem", "fields": {}}]})", false,
         unlit(), BlendMode::Transparent, true},
        {"a mesh without a material is lit and opaque",
         moonlit +
             R"({"name": "M", "components": [{"type": "MeshRenderer", "fields": {"mesh": {"primitive": "box"}}}]})",
         false, lit(true, 1, false, true), BlendMode::Opaque, true},
    };
    for (const Case& c : cases) {
        // A new scene for each row, since add_scene and add_other add to what the object already
        // allows.
        const SceneSurfaces s = scene_of(c.objects, c.fog);
        // EXPECT lets the remaining rows run after a failure, and `what` names the row that
        // failed.
        EXPECT_EQ(s.allows(c.surface, c.blend), c.allowed) << c.what;
    }
}

TEST(SceneSurfaces, LightsATemplateBringsMayComeInAnyNumber) {
    SceneSurfaces s = scene_of(std::string(kMoon) + "," + kLamp + "," + mesh("sphere", "{}"));
    // Asked before the template is added: the scene itself has one lamp, so four others are out of
    // reach.
    EXPECT_FALSE(s.allows(lit(true, 4), BlendMode::Opaque));
    // The same lamp inside a template lifts the limit instead of raising it by one, as a template
    // may be spawned repeatedly. That is why both four and seven others are allowed next.
    s.add_other(nlohmann::json::parse(std::string(R"({"root": )") + kLamp + "}"));
    EXPECT_TRUE(s.allows(lit(true, 4), BlendMode::Opaque));
    EXPECT_TRUE(s.allows(lit(true, 7), BlendMode::Opaque));
    // A model's parts bring their materials, never flat faces.
    EXPECT_FALSE(s.allows(lit(true, 1, true), BlendMode::Opaque));
    // A box in a MeshRenderer allows flat faces, but the same primitive as a model's part gives
    // only its material. The texture therefore becomes possible while the flat variant stays
    // refused.
    s.add_other(nlohmann::json::parse(
        R"({"parts": [{"primitive": "box", "material": {"texture": "textures/wood.png"}}]})"));
    EXPECT_TRUE(s.allows(lit(true, 1, true), BlendMode::Opaque));
    EXPECT_FALSE(s.allows(lit(true, 1, true, true), BlendMode::Opaque));
}

TEST(SceneSurfaces, TheWarmUpQueuesWhatTheSceneAllowsOnce) {
    // Fog is on, so the unlit variant joins the lit ones although the material is a plain lit one.
    const SceneSurfaces s = scene_of(std::string(kMoon) + "," + kLamp + "," + mesh("box", "{}"), true);
    engine::ProgramWarmup w;
    w.queue(s);
    const size_t queued = w.queued();
    size_t allowed = 0;
    // Counts independently what the queue should hold, by putting each pair of the scene's fog
    // mode to `allows`. The fog mode must come from the scene's own settings, or the two numbers
    // would be about different lists.
    for (const auto& p : engine::ProgramWarmup::all_pairs(engine::fog_mode(s.settings())))
        allowed += s.allows(p.surface, p.blend) ? 1 : 0;
    EXPECT_EQ(queued, allowed);
    // Lit by the moon and at most one lamp, flat or not, or unlit in the fog: a handful, not every
    // pair of the fog mode.
    EXPECT_GT(queued, 3u);
    EXPECT_LT(queued, engine::ProgramWarmup::all_pairs(engine::fog_mode(s.settings())).size() / 4);
    // Queueing the same scene again must add nothing: pairs already queued are recognised and not
    // built twice.
    w.queue(s);
    EXPECT_EQ(w.queued(), queued);
}

TEST(SceneSurfaces, ASceneThatCannotBeReadIsNamed) {
    SceneSurfaces s;
    // The scene is given by name, and the message has to show the path that was tried, so that a
    // wrong name can be found from the log.
    const engine::Status st = s.read("NoSuchScene");
    EXPECT_FALSE(st.is_ok());
    EXPECT_NE(st.message().find("scenes/NoSuchScene.json"), std::string::npos) << st.message();
    // Valid JSON with a string where fog expects true or false: the mistake comes back as a text,
    // not as an exception.
    EXPECT_NE(s.add_scene(nlohmann::json::parse(R"({"settings": {"fog": "thick"}})")), "");
}

}  // namespace
