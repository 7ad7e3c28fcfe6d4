// What a frame would draw: lines where they were set, meshes and models placed by their objects,
// per-renderer materials, particles as billboards; the null renderer and screenshots.

#include <gtest/gtest.h>

#include "engine/automation/script.h"
#include "render/renderfixture.h"

namespace {

using engine::math::Vec3;

class Drawing : public nstest::RenderFixture {
protected:
    // The asset root is static state, so a directory set by use_assets would carry over into later
    // tests if it were not put back here.
    void TearDown() override {
        RenderFixture::TearDown();
        engine::Assets::set_root(std::filesystem::path(NS_SOURCE_DIR) / "assets");
        engine::Assets::clear();
    }
    void use_assets(const nstest::TempDir& dir) {
        engine::Assets::set_root(dir.path());
        engine::Assets::clear();
    }
};

// Compares by distance, so tol bounds the error of all three axes together. A failure is reported
// at the line in this helper, which is why both points are printed.
void expect_near(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(glm::distance(a, b), 0.0f, tol)
        << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST_F(Drawing, TracerPointsAreWhereTheyWereSet) {
    // A tracer copy sits at the shooter's position and rotation; its points are world positions.
    auto* tracer = add<engine::LineRenderer>("Tracer");
    // The placement is deliberately neither at the origin nor unrotated: if the points went
    // through the object's transform, they would come out elsewhere and the exact comparisons
    // below would fail.
    tracer->transform().set_position(Vec3(3, 4, 5));
    tracer->transform().set_euler_angles(Vec3(10, 70, 0));
    const Vec3 muzzle(3.2f, 3.9f, 5.4f), hit(40, 1, -12);
    // A new line already has points 0 and 1. Setting a point never adds one, as the refused index
    // 2 further down shows.
    tracer->set_position(0, muzzle);
    tracer->set_position(1, hit);
    EXPECT_EQ(tracer->position_count(), 2);
    EXPECT_EQ(tracer->get_position(0), muzzle);
    EXPECT_EQ(tracer->get_position(1), hit);
    step();
    ASSERT_EQ(drawn().lines.size(), 1u);
    EXPECT_EQ(drawn().lines[0].points, (std::vector<Vec3>{muzzle, hit}));

    // An index outside the points is refused and logged; the points stay.
    tracer->set_position(2, Vec3(9));
    tracer->set_position(-1, Vec3(9));
    EXPECT_EQ(tracer->positions(), (std::vector<Vec3>{muzzle, hit}));
    // Reading outside the points gives zero.
    EXPECT_EQ(tracer->get_position(5), Vec3(0));
    ASSERT_FALSE(log_.empty());
    EXPECT_NE(log_.back().find("index -1"), std::string::npos);

    // Growing keeps the points already set and fills the new one with zero.
    tracer->set_position_count(3);
    EXPECT_EQ(tracer->get_position(1), hit);
    EXPECT_EQ(tracer->get_position(2), Vec3(0));
    tracer->set_position_count(1);
    step();
    EXPECT_TRUE(drawn().lines.empty());  // one point is no line
}

TEST_F(Drawing, LocalSpaceLinesMoveWithTheirObject) {
    auto* beam = add<engine::LineRenderer>("Beam");
    beam->use_world_space = false;
    beam->set_position(0, Vec3(0, 0, 0));
    beam->set_position(1, Vec3(0, 0, 2));
    beam->transform().set_position(Vec3(1, 0, 0));
    beam->transform().set_euler_angles(Vec3(0, 90, 0));
    step();
    ASSERT_EQ(drawn().lines.size(), 1u);
    expect_near(drawn().lines[0].points[0], Vec3(1, 0, 0));
    // A yaw of 90 degrees turns +z onto +x, so the local (0, 0, 2) becomes (2, 0, 0), and the
    // object's position adds 1 to x.
    expect_near(drawn().lines[0].points[1], Vec3(3, 0, 0));
    EXPECT_EQ(beam->get_position(1), Vec3(0, 0, 2));  // as set, in its own space
}

TEST_F(Drawing, MeshesAndModelsArePlacedByTheirObjects) {
    nstest::TempDir dir;
    dir.write("models/lantern.json", R"({"parts": [
        {"name": "body", "primitive": "box", "size": [0.2, 0.4, 0.2], "material": {"color": "#ff0000"}},
        {"name": "cap", "primitive": "cone", "radius": 0.15, "height": 0.1, "position": [0, 0.25, 0]}]})");
    use_assets(dir);
    auto found = engine::Assets::get<engine::Model>("lantern");
    ASSERT_TRUE(found) << found.message();
    const engine::Model* lantern = *found;
    EXPECT_EQ(lantern->parts().size(), 2u);
    // The cap is centred at 0.25 and 0.1 high, so it tops out at 0.3; the body, 0.4 high about the
    // origin, reaches down to -0.2.
    EXPECT_NEAR(lantern->bounds().max.y, 0.3f, 1e-5f);
    EXPECT_NEAR(lantern->bounds().min.y, -0.2f, 1e-5f);

    auto* crate = add<engine::MeshRenderer>("Crate");
    engine::Primitive box;
    box.size = Vec3(2);
    crate->set_primitive(box);
    crate->transform().set_position(Vec3(0, 5, 0));
    crate->transform().set_local_scale(Vec3(2));
    auto* lamp = add<engine::MeshRenderer>("Lamp");
    lamp->set_model(lantern);
    lamp->transform().set_position(Vec3(10, 0, 0));
    lamp->transform().set_euler_angles(Vec3(0, 0, 180));  // upside down
    // This colours only the cap: the body part names a material in the model file, the cap does
    // not.
    lamp->material().set_color("_Color", engine::Color(0, 1, 0));
    auto* hidden = add<engine::MeshRenderer>("Hidden");
    hidden->set_enabled(false);

    step();
    // One crate and the two parts of the lamp; the disabled renderer adds nothing.
    ASSERT_EQ(drawn().meshes.size(), 3u);
    const auto& c = drawn().meshes[0];
    EXPECT_EQ(c.renderer, crate);
    // Addresses are compared: asking again for an equal primitive must give the very same mesh,
    // not a copy.
    EXPECT_EQ(c.mesh, &engine::primitive_mesh(box));
    // A box of size 2 at scale 2 is 4 across, so it reaches 2 either way from its centre at (0, 5,
    // 0).
    expect_near(c.world_bounds.min, Vec3(-2, 3, -2));
    expect_near(c.world_bounds.max, Vec3(2, 7, 2));
    expect_near(crate->world_bounds().max, Vec3(2, 7, 2));

    // The model shows part by part: the cap sits below the body once turned over.
    const auto& body = drawn().meshes[1];
    const auto& cap = drawn().meshes[2];
    EXPECT_EQ(body.renderer, lamp);
    EXPECT_EQ(cap.renderer, lamp);
    // Column 3 of the matrix is the translation. Half a turn about z negates x and y, so the cap's
    // offset of 0.25 becomes -0.25, added to the lamp's position.
    expect_near(Vec3(cap.model[3]), Vec3(10, -0.25f, 0));
    EXPECT_EQ(body.material->color, engine::Color(1, 0, 0));  // its own material
    EXPECT_EQ(cap.material->color, engine::Color(0, 1, 0));   // the renderer's
}

TEST_F(Drawing, MaterialIsAPerRendererCopy) {
    engine::Material shared;
    shared.color = engine::Color(0.5f, 0.5f, 0.5f);
    shared.set_color("_TintColor", engine::Color(1, 1, 1, 1));
    auto* blade = add<engine::MeshRenderer>("Blade");
    auto* other = add<engine::MeshRenderer>("Other");
    blade->set_shared_material(shared);
    other->set_shared_material(shared);

    EXPECT_FALSE(blade->has_own_material());
    // The first call of material() gives the renderer its own copy; until then it draws with the
    // shared one. Later calls go on changing that same copy, so both settings are found together
    // below.
    blade->material().set_vector("_panning", {0, -1, 0, 0});
    blade->material().set_color("_TintColor", engine::Color(1, 0, 0, 1));
    EXPECT_TRUE(blade->has_own_material());
    EXPECT_EQ(blade->drawn_material().get_vector("_panning"), engine::math::Vec4(0, -1, 0, 0));
    EXPECT_EQ(blade->drawn_material().get_color("_TintColor"), engine::Color(1, 0, 0, 1));
    // Neither the shared material nor the other renderer using it may see the blade's changes.
    EXPECT_EQ(blade->shared_material(), shared);
    EXPECT_EQ(other->drawn_material(), shared);
    step();
    EXPECT_EQ(drawn().meshes[0].material->get_vector("_panning").y, -1.0f);
    EXPECT_FALSE(drawn().meshes[1].material->has_property("_panning"));

    // Named colours: the two built-in names reach the base and emission colours; unknown names are zero.
    engine::Material m;
    m.set_color("_EmissionColor", engine::Color(0.2f, 0.1f, 0, 1));
    EXPECT_EQ(m.emission, engine::Color(0.2f, 0.1f, 0, 1));
    EXPECT_EQ(m.get_color("_Color"), m.color);
    EXPECT_EQ(m.get_color("_Nothing"), engine::Color(0, 0, 0, 0));
    // Reading an unknown name, as just above, does not create it.
    EXPECT_FALSE(m.has_property("_Nothing"));
}

TEST_F(Drawing, ParticlesShowAsBillboards) {
    auto* smoke = add<engine::ParticleSystem>("Smoke");
    smoke->transform().set_position(Vec3(0, 2, 0));
    // With no steady emission, the particles can come only from emit(), which makes the count
    // exact.
    smoke->emission_rate = 0;
    smoke->shape = engine::ParticleShape::Point;
    // Starting at a point with no speed, the particles stay at the emitter through the frame, so
    // positions can be compared exactly.
    smoke->start_speed = 0.0f;
    smoke->start_size = 0.5f;
    smoke->start_color = engine::Color(0.3f, 0.3f, 0.3f, 0.8f);
    auto* empty = add<engine::ParticleSystem>("Empty");
    empty->emission_rate = 0;
    smoke->emit(4);
    step();
    ASSERT_EQ(drawn().particles.size(), 1u);  // an emitter with no particles adds nothing
    const auto& d = drawn().particles[0];
    EXPECT_EQ(d.emitter, smoke);
    // Each emitter that shows has one entry with its count; the billboards themselves lie in a
    // separate list of the frame.
    ASSERT_EQ(d.count, 4u);
    ASSERT_EQ(drawn().billboards.size(), 4u);
    for (const auto& b : drawn().billboards) {
        EXPECT_EQ(b.position, Vec3(0, 2, 0));
        EXPECT_FLOAT_EQ(b.size, 0.5f);
        EXPECT_EQ(b.color, smoke->start_color);
    }
}

// A renderer that can draw, to check when screenshots are written.
class FakeRenderer : public engine::Renderer {
public:
    // Draws and screenshots go into one list, so that their order relative to each other can be
    // checked.
    std::vector<std::string> events;
    bool can_draw() const override { return true; }
    engine::Status write_screenshot(const std::filesystem::path& file) override {
        events.push_back("shot " + file.string());
        // The attempt is recorded before it fails, so a failed screenshot still shows up in
        // events.
        if (file.string() == "bad.png") return engine::Status::fail("disk full");
        return engine::Status::ok();
    }

protected:
    void draw(const engine::DrawList& list) override {
        events.push_back("draw " + std::to_string(list.frame));
    }
};

TEST_F(Drawing, NullRendererKeepsTheFrameAndRefusesScreenshots) {
    step(3);
    EXPECT_EQ(renderer_->frames(), 3);
    // Frames are numbered from 0, so the third one is 2.
    EXPECT_EQ(drawn().frame, 2);
    EXPECT_EQ(drawn().screen_width, 1280);
    EXPECT_EQ(engine::Renderer::active(), renderer_);
    EXPECT_FALSE(renderer_->write_screenshot("x.png").is_ok());

    const auto* handler = engine::ScriptCommands::find("screenshot");
    ASSERT_NE(handler, nullptr);
    engine::ScriptCommand cmd;
    cmd.name = "screenshot";
    cmd.args = {"frame.png"};
    // The handler is called directly, without a script running, so its status can be examined
    // here.
    engine::Status done = (*handler)(cmd);
    EXPECT_FALSE(done);
    // The refusal must name the requested file as well as the reason.
    EXPECT_NE(done.message().find("frame.png"), std::string::npos);
    EXPECT_NE(done.message().find("draws nothing"), std::string::npos);
}

TEST_F(Drawing, ScreenshotsAreWrittenAfterTheFrameIsDrawn) {
    // The fixture's own renderer is already in the engine; the one added last becomes the active
    // one and receives the requests.
    auto* fake = engine_->add_system(std::make_unique<FakeRenderer>());
    ASSERT_EQ(engine::Renderer::active(), fake);
    engine::ScriptCommand cmd;
    cmd.name = "screenshot";
    cmd.args = {"one.png"};
    engine::Status done = (*engine::ScriptCommands::find("screenshot"))(cmd);
    EXPECT_TRUE(done) << done.message();
    // Success so far means only that the request was accepted; nothing is written until a frame
    // has been drawn.
    EXPECT_TRUE(fake->events.empty());
    // Even this request is accepted, because its write fails only during the step. By then there
    // is no caller to return a status to, so the failure goes to the log.
    ASSERT_TRUE(fake->request_screenshot("bad.png").is_ok());
    step();
    // Requests are served in the order they were made, whether they came from the script command
    // or from a direct call.
    EXPECT_EQ(fake->events, (std::vector<std::string>{"draw 0", "shot one.png", "shot bad.png"}));
    ASSERT_FALSE(log_.empty());
    EXPECT_NE(log_.back().find("bad.png: disk full"), std::string::npos);
    step();
    // The three events from before plus the draw of frame 1; the failed request is not tried again
    // either.
    EXPECT_EQ(fake->events.size(), 4u);  // each request is written once
}

}  // namespace
