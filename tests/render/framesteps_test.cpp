// The steps of a camera's drawing, each on its own: what a view gathers and what it leaves out
// (outside the view, behind the eye, hidden behind a wall, on a layer it does not see), how its
// opaque meshes are lit and by which lights, and how the draws are ordered into runs.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/gl/batchbuilder.h"
#include "engine/render/gl/cameraview.h"
#include "engine/render/gl/lightchoice.h"
#include "engine/render/gl/viewgather.h"
#include "engine/render/occlusionbuffer.h"
#include "render/renderfixture.h"
#include "render/viewsetup.h"

namespace {

using engine::BlendedDraw;
using engine::BlendMode;
using engine::CameraView;
using engine::DrawCamera;
using engine::DrawList;
using engine::LightTable;
using engine::OpaqueDraw;
using engine::ViewGather;
using engine::math::Vec3;

DrawCamera camera_at(Vec3 eye, Vec3 target) {
    DrawCamera c;
    c.position = eye;
    c.projection = rendertest::view_projection(eye, target);
    c.view = glm::mat4(1.0f);
    c.field_of_view = 60;
    c.culling_mask = engine::LayerMask::everything();
    return c;
}

CameraView view_of(const DrawList& list, const DrawCamera& cam) {
    return *CameraView::place(list, cam, rendertest::kWidth, rendertest::kHeight, 0, 0);
}

class FrameSteps : public nstest::RenderFixture {
protected:
    engine::MeshRenderer* box(const std::string& name, Vec3 at, Vec3 size = Vec3(1),
                              BlendMode blend = BlendMode::Opaque) {
        auto* r = add<engine::MeshRenderer>(name);
        engine::Primitive p;
        p.size = size;
        r->set_primitive(p);
        r->transform().set_position(at);
        r->material().blend = blend;
        return r;
    }
    // The draw list's index of the mesh `renderer` draws.
    size_t index_of(const engine::MeshRenderer* renderer) const {
        for (size_t i = 0; i < drawn().meshes.size(); ++i)
            if (drawn().meshes[i].renderer == renderer) return i;
        ADD_FAILURE() << "not drawn";
        return 0;
    }
    std::vector<size_t> opaque_meshes(const ViewGather::Result& r) const {
        std::vector<size_t> out;
        for (const ViewGather::Seen& s : r.opaque) out.push_back(s.mesh);
        return out;
    }
};

// ---------------- gather and cull ----------------

TEST_F(FrameSteps, GatherKeepsWhatIsInViewAndDropsWhatIsBehindOrAside) {
    const Vec3 eye(0, 1, 0);
    auto* ahead = box("Ahead", Vec3(0, 1, 10));
    auto* behind = box("Behind", eye + Vec3(0, 0, -5));
    auto* aside = box("FarAside", Vec3(60, 1, 10));
    auto* beyond = box("BeyondFar", Vec3(0, 1, 700));                     // past the far plane
    auto* edge = box("AcrossTheEdge", Vec3(7.5f, 1, 10), Vec3(4, 1, 1));  // half in view
    auto* unseen = box("OtherLayer", Vec3(0, 1, 12));
    unseen->game_object().set_layer(5);
    step();
    DrawCamera cam = camera_at(eye, Vec3(0, 1, 10));
    cam.culling_mask = engine::LayerMask(~(1u << 5));
    ViewGather gather;
    ViewGather::Result r;
    gather.gather(view_of(drawn(), cam), nullptr, &r);
    EXPECT_EQ(opaque_meshes(r), (std::vector<size_t>{index_of(ahead), index_of(edge)}));
    EXPECT_EQ(r.culled, 3) << "behind, aside and beyond; a layer the camera does not see is not counted";
    EXPECT_EQ(r.occluded, 0);
    (void)behind, (void)aside, (void)beyond;
    EXPECT_NEAR(r.opaque[0].distance, 10.0f, 1e-4f);
    EXPECT_GT(r.opaque[0].radius_px, 0.0f);
}

TEST_F(FrameSteps, GatherLeavesOutOnlyWhatAWallHidesWholly) {
    const Vec3 eye(0, 1, 0);
    box("Wall", Vec3(0, 1, 5), Vec3(30, 4, 0.5f));
    auto* hidden = box("BehindTheWall", Vec3(0, 1, 12));
    auto* peeking = box("AboveTheWall", Vec3(0, 6.5f, 12), Vec3(1, 2, 1));  // its top shows over it
    step();
    const DrawCamera cam = camera_at(eye, Vec3(0, 1, 10));
    const CameraView view = view_of(drawn(), cam);
    ViewGather gather;
    ViewGather::Result kept, culled;
    gather.gather(view, nullptr, &kept);
    EXPECT_EQ(kept.opaque.size(), 3u);
    EXPECT_EQ(kept.occluded, 0);

    engine::OcclusionBuffer occlusion;
    gather.gather(view, &occlusion, &culled);
    const std::vector<size_t> seen = opaque_meshes(culled);
    EXPECT_EQ(culled.occluded, 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), index_of(hidden)), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), index_of(peeking)), 1);
}

TEST_F(FrameSteps, GatherSortsBlendedFromOpaqueMeshesThenLinesThenParticles) {
    auto* glass = box("Glass", Vec3(0, 1, 8), Vec3(1), BlendMode::Transparent);
    auto* glow = box("Glow", Vec3(1, 1, 9), Vec3(1), BlendMode::Additive);
    auto* solid = box("Solid", Vec3(-1, 1, 9));
    auto* beam = add<engine::LineRenderer>("Beam");
    beam->set_position(0, Vec3(0, 1, 4));
    beam->set_position(1, Vec3(0, 1, 6));
    step();
    const DrawCamera cam = camera_at(Vec3(0, 1, 0), Vec3(0, 1, 10));
    ViewGather gather;
    ViewGather::Result r;
    gather.gather(view_of(drawn(), cam), nullptr, &r);
    EXPECT_EQ(opaque_meshes(r), (std::vector<size_t>{index_of(solid)}));
    ASSERT_EQ(r.blended.size(), 3u);
    EXPECT_EQ(r.blended[0].kind, BlendedDraw::Mesh);
    EXPECT_EQ(r.blended[0].index, index_of(glass));
    EXPECT_EQ(r.blended[1].index, index_of(glow));
    EXPECT_EQ(r.blended[2].kind, BlendedDraw::Line);
    EXPECT_NEAR(r.blended[2].distance, 5.0f, 1e-4f);  // to the middle of its ends
}

// ---------------- choose lights ----------------

class LightSteps : public FrameSteps {
protected:
    engine::DrawLight point(Vec3 at, float range) {
        engine::DrawLight l;
        l.type = engine::LightType::Point;
        l.position = at;
        l.range = range;
        l.color = engine::Color(1, 0.9f, 0.7f, 1);
        l.intensity = 2;
        return l;
    }
    // The draws LightChoice makes for every opaque mesh the view gathers; with `hide`, as the
    // renderer makes them, the occlusion buffer filled for the view.
    std::vector<OpaqueDraw> choose(const DrawCamera& cam, bool hide = false) {
        list_ = drawn();
        list_.lights = lights_;
        view_.emplace(view_of(list_, cam));
        table_.build(list_.lights, cam.position, list_.settings);
        table_.view(view_->vp, view_->w, view_->h);
        ViewGather gather;
        ViewGather::Result seen;
        gather.gather(*view_, hide ? &occlusion_ : nullptr, &seen);
        engine::LightChoice choice;
        choice.begin(*view_, table_, kWhite, hide ? &occlusion_ : nullptr);
        std::vector<OpaqueDraw> out;
        for (const ViewGather::Seen& s : seen.opaque)
            choice.choose(s, list_.meshes[s.mesh].mesh, 0.0f, kTexture, &out);
        return out;
    }
    const OpaqueDraw* draw_of(const std::vector<OpaqueDraw>& draws, const engine::MeshRenderer* r) const {
        for (const OpaqueDraw& d : draws)
            if (list_.meshes[d.mesh].renderer == r) return &d;
        return nullptr;
    }
    std::vector<Vec3> light_positions(const LightTable::Slots& slots) const {
        std::vector<Vec3> out;
        for (uint8_t s : slots)
            if (s != LightTable::kNone) out.push_back(table_.light(s).position);
        return out;
    }

    static constexpr unsigned kWhite = 1, kTexture = 7;
    std::vector<engine::DrawLight> lights_;
    DrawList list_;
    std::optional<CameraView> view_;
    LightTable table_;
    engine::OcclusionBuffer occlusion_;
};

TEST_F(LightSteps, EachMeshTakesTheLightsThatReachItNearestFirst) {
    // A pillar near the eye lit per pixel: the near lamp and the farther one that both reach the
    // face it shows, nearer the eye first, not the one whose reach ends short of it.
    auto* pillar = box("Pillar", Vec3(0, 1, 4), Vec3(1, 2, 1));
    const Vec3 near_lamp(1.5f, 2, 2), far_lamp(-2.5f, 2, 2), short_lamp(0, 2, 14);
    // Nearer: the less way from the eye to the edge of its reach.
    lights_ = {point(far_lamp, 3), point(short_lamp, 3), point(near_lamp, 2.5f)};
    step();
    const std::vector<OpaqueDraw> draws = choose(camera_at(Vec3(0, 1, 0), Vec3(0, 1, 4)));
    const OpaqueDraw* d = draw_of(draws, pillar);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->lit);
    EXPECT_FALSE(d->vertex_lit);
    EXPECT_FALSE(d->fogged);
    EXPECT_EQ(d->texture, kTexture);
    EXPECT_EQ(light_positions(d->slots), (std::vector<Vec3>{near_lamp, far_lamp}));
}

TEST_F(LightSteps, HowAMeshIsLitFollowsItsSizeAndTheFog) {
    struct Case {
        const char* name;
        Vec3 at, size;
        bool fogged, lit, vertex_lit;
    } cases[] = {
        {"near and large: per pixel", Vec3(0, 1, 4), Vec3(2, 2, 1), false, true, false},
        {"small on the screen: at its vertices", Vec3(0, 1, 30), Vec3(0.2f), false, true, true},
        {"wholly in the fog: its colour, unlit", Vec3(0, 1, 150), Vec3(1), true, false, false},
    };
    std::vector<engine::MeshRenderer*> boxes;
    for (const Case& c : cases) boxes.push_back(box(c.name, c.at, c.size));
    lights_ = {point(Vec3(0, 2, 3), 40)};
    step();
    const std::vector<OpaqueDraw> draws = choose(camera_at(Vec3(0, 1, 0), Vec3(0, 1, 10)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const OpaqueDraw* d = draw_of(draws, boxes[i]);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->fogged, cases[i].fogged);
        EXPECT_EQ(d->lit, cases[i].lit);
        EXPECT_EQ(d->vertex_lit, cases[i].vertex_lit);
        EXPECT_EQ(d->texture, cases[i].fogged ? kWhite : kTexture);
    }
}

TEST_F(LightSteps, ALargeGroundIsDrawnPartByPartWithTheLightsOfEachPart) {
    // The ground under two lamps far apart: the parts of the view under each lamp take that one,
    // and no part takes a lamp that does not reach it.
    auto* ground = box("Ground", Vec3(0, -0.5f, 10), Vec3(40, 1, 40));
    const Vec3 left(-6, 1, 8), right(6, 1, 8);
    lights_ = {point(left, 4), point(right, 4)};
    step();
    const DrawCamera cam = camera_at(Vec3(0, 3, 0), Vec3(0, 0, 10));
    const std::vector<OpaqueDraw> draws = choose(cam);
    std::vector<const OpaqueDraw*> parts;
    for (const OpaqueDraw& d : draws)
        if (list_.meshes[d.mesh].renderer == ground) parts.push_back(&d);
    ASSERT_GT(parts.size(), 1u);
    bool left_part = false, right_part = false;
    for (const OpaqueDraw* p : parts) {
        EXPECT_GE(p->region, 0);
        EXPECT_TRUE(p->ground);
        const std::vector<Vec3> lit_by = light_positions(p->slots);
        const int column = p->region % engine::kRegionColumns;
        for (const Vec3& l : lit_by) {
            // A lamp on the left reaches no part on the far right, and the other way round.
            if (l == left) {
                EXPECT_LT(column + p->span - 1, engine::kRegionColumns - 1);
            }
            if (l == right) {
                EXPECT_GT(column, 0);
            }
        }
        left_part |= lit_by == std::vector<Vec3>{left};
        right_part |= lit_by == std::vector<Vec3>{right};
    }
    EXPECT_TRUE(left_part);
    EXPECT_TRUE(right_part);
}

TEST_F(LightSteps, PartsOfALargeGroundThatAWallHidesAreLeftOut) {
    // The ground and a tall wall across the left half of the view a few steps ahead: the ground
    // beyond the wall is hidden there, the ground before it and the right half show. Under two
    // lamps it is drawn part by part anyway; under one or none only because parts are hidden.
    auto* ground = box("Ground", Vec3(0, -0.5f, 10), Vec3(40, 1, 40));
    box("Wall", Vec3(-10, 2, 5), Vec3(20, 12, 0.5f));
    step();
    const DrawCamera cam = camera_at(Vec3(0, 3, 0), Vec3(0, 0, 10));
    // The parts of the view the ground is drawn in.
    const auto covered = [&](const std::vector<OpaqueDraw>& draws) {
        std::vector<bool> in(engine::kRegions, false);
        for (const OpaqueDraw& d : draws) {
            if (list_.meshes[d.mesh].renderer != ground) continue;
            if (d.region < 0) {
                in.assign(engine::kRegions, true);
                continue;
            }
            for (int row = 0; row < d.rows; ++row)
                for (int column = 0; column < d.span; ++column)
                    in[static_cast<size_t>(d.region + row * engine::kRegionColumns + column)] = true;
        }
        return in;
    };
    const struct {
        const char* name;
        std::vector<engine::DrawLight> lamps;
    } cases[] = {
        {"two lamps", {point(Vec3(-6, 1, 8), 4), point(Vec3(6, 1, 8), 4)}},
        {"one lamp", {point(Vec3(6, 1, 8), 4)}},
        {"no lamp", {}},
    };
    // Where the ground's box reaches, from its parts under two lamps without leaving any out.
    lights_ = cases[0].lamps;
    const std::vector<bool> all = covered(choose(cam));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lights_ = c.lamps;
        const std::vector<bool> shown = covered(choose(cam, true));
        int left_out = 0;
        for (int k = 0; k < engine::kRegions; ++k) {
            SCOPED_TRACE(k);
            // Never drawn where its box does not reach.
            if (!all[static_cast<size_t>(k)]) {
                EXPECT_FALSE(shown[static_cast<size_t>(k)]);
                continue;
            }
            if (shown[static_cast<size_t>(k)]) continue;
            ++left_out;
            // Only behind the wall, which ends in the middle of the view.
            EXPECT_LT(k % engine::kRegionColumns, engine::kRegionColumns / 2);
        }
        EXPECT_GT(left_out, 0);
        // The ground before the wall shows in the lowest row.
        for (int column = 0; column < engine::kRegionColumns; ++column)
            EXPECT_TRUE(shown[static_cast<size_t>(column)]);
    }
}

// ---------------- build batches ----------------

TEST_F(FrameSteps, BatchesJoinMeshesOfOneLookAndDrawRunsNearestFirstGroundLast) {
    std::vector<engine::MeshRenderer*> crates;
    for (int i = 0; i < 3; ++i) crates.push_back(box("Crate", Vec3(static_cast<float>(i), 0, 5)));
    auto* glass = box("Glass", Vec3(0, 1, 3), Vec3(1), BlendMode::Transparent);
    step();
    const DrawList& list = drawn();
    const engine::Mesh* cube = list.meshes[0].mesh;
    const engine::Mesh* other = list.meshes[index_of(glass)].mesh;  // a second shape to tell runs apart
    auto draw = [&](const engine::MeshRenderer* r, unsigned texture, float distance, bool ground = false) {
        OpaqueDraw d;
        d.mesh = index_of(r);
        d.shape = ground ? other : cube;
        d.texture = texture;
        d.distance = distance;
        d.slots.fill(LightTable::kNone);
        d.ground = ground;
        return d;
    };
    std::vector<OpaqueDraw> opaque = {draw(crates[0], 3, 9), draw(crates[1], 4, 2), draw(crates[2], 3, 6),
                                      draw(crates[1], 5, 1, true)};
    std::vector<BlendedDraw> blended = {{BlendedDraw::Mesh, index_of(glass), 3}};
    engine::BatchBuilder batches;
    batches.build(list, 0.0f, opaque, blended);

    // Texture 3's two crates are one run, nearest first inside it; runs go nearest first, the
    // ground after every other whatever its distance.
    ASSERT_EQ(batches.runs().size(), 3u);
    const auto& runs = batches.runs();
    EXPECT_EQ(runs[0].lead->texture, 4u);
    EXPECT_EQ(runs[1].lead->texture, 3u);
    EXPECT_EQ(runs[1].count, 2u);
    EXPECT_FLOAT_EQ(runs[1].lead->distance, 6.0f);
    EXPECT_TRUE(runs[2].lead->ground);
    // Each run's instances are its own meshes, in the run's order.
    EXPECT_EQ(batches.instances()[runs[1].first].row[0][3], 2.0f);  // crate 2 at x = 2
    EXPECT_EQ(batches.instances()[runs[1].first + 1].row[0][3], 0.0f);
    // The blended mesh's instance follows the opaque ones.
    EXPECT_EQ(blended[0].instance, 4u);
    EXPECT_EQ(batches.instances().size(), 5u);
}

TEST_F(FrameSteps, AnInstanceCarriesTintFogAndScroll) {
    auto* sign = box("Sign", Vec3(1, 2, 3));
    sign->material().color = engine::Color(0.5f, 1, 1, 0.8f);
    sign->material().emission = engine::Color(0.2f, 0, 0, 1);
    sign->material().set_vector("_TintColor", engine::math::Vec4(0.5f, 0.5f, 1, 1));
    sign->material().set_vector("_panning", engine::math::Vec4(0.75f, 0, 0, 0));
    step();
    const DrawList& list = drawn();
    const engine::SurfaceInstance plain = engine::BatchBuilder::instance(list, 0, 2.0f);
    EXPECT_FLOAT_EQ(plain.color[0], 0.25f);
    EXPECT_FLOAT_EQ(plain.color[1], 0.5f);
    EXPECT_FLOAT_EQ(plain.emission[0], 0.2f);
    EXPECT_FLOAT_EQ(plain.uv[2], 0.5f) << "1.5 uv of scroll wraps to 0.5";
    EXPECT_FLOAT_EQ(plain.row[1][3], 2.0f);
    // In the fog: the fog's colour, its own opacity, no glow.
    const engine::SurfaceInstance fogged = engine::BatchBuilder::instance(list, 0, 2.0f, true);
    EXPECT_FLOAT_EQ(fogged.color[0], list.settings.fog_color.r);
    EXPECT_FLOAT_EQ(fogged.color[3], 0.8f);
    EXPECT_FLOAT_EQ(fogged.emission[0], 0.0f);
}

}  // namespace
