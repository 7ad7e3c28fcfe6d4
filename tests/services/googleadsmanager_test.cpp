// GoogleAdsManager on its own: where its banners appear on screen, the scene's banner position, the
// answers of its shows when nothing is ready, and its start-up timeline.

#include <gtest/gtest.h>

#include <string>

#include "engine/sdk/adsystem.h"
#include "engine/ui/recttransform.h"
#include "engine/ui/uisystem.h"
#include "services/googleadsmanager.h"
#include "support/enginefixture.h"

namespace {

using Position = GoogleAdsManager::BannerPosition;

// Runs one GoogleAdsManager against the real interface and ad network systems, without
// RemoteValues or a scene file. Both systems are added before the manager, whose ad unit ids are
// then filled in by hand before any frame runs. Tests call the manager, step frames so that loads
// can finish, and look at the overlay objects, the network's job queue or the trace.
class DirectManager : public nstest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ui_ = engine_->add_system(std::make_unique<engine::UiSystem>());
        ads_ = engine_->add_system(std::make_unique<engine::AdNetworks>());
        manager_ = make("AdmobManager")->add_component<GoogleAdsManager>();
        // Three ids for each kind, since the manager picks one by slot; the rectangle has a single
        // id.
        manager_->bannerId = AdUnitIds{{"b0", "b1", "b2"}};
        manager_->AdmobInterstitialIds = AdUnitIds{{"i0", "i1", "i2"}};
        manager_->AdmobRewardedId = AdUnitIds{{"r0", "r1", "r2"}};
        manager_->MediumBannerID = "rect";
    }
    // The screen rectangle (pixels, upper left origin) of an overlay object, or nothing.
    std::optional<engine::UiRect> on_screen(const char* name) {
        // A missing object gives an empty result, so "not on screen" can be checked in the same
        // way before an ad is created and after it is hidden.
        engine::GameObject* o = engine::find_object(name);
        if (!o) return std::nullopt;
        return ui_->screen_rect(*o);
    }

    engine::UiSystem* ui_ = nullptr;
    engine::AdNetworks* ads_ = nullptr;
    GoogleAdsManager* manager_ = nullptr;
};

struct Placed {
    Position position;
    float x, y;  // upper left corner on a 1280 x 720 screen
};

// DirectManager already derives from the test base class, so only the parameter interface is
// added; TestWithParam would bring in a second base.
class BannerPlacement : public DirectManager, public ::testing::WithParamInterface<Placed> {};

// The show is asked for while the load is still running and is not repeated: the manager or
// network has to remember it and bring the banner up when the load completes, here within the next
// 30 frames.
TEST_P(BannerPlacement, TheBannerAppearsAtItsAnchorOnceLoadedAndShown) {
    manager_->bannerPos = GetParam().position;
    manager_->LoadBannerAd();
    step(1);
    EXPECT_FALSE(on_screen("DirectBanner")) << "hidden until shown and loaded";
    manager_->ShowBannerAd();
    step(1);
    EXPECT_FALSE(on_screen("DirectBanner")) << "not loaded yet";
    step(30);
    auto r = on_screen("DirectBanner");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (engine::UiRect{GetParam().x, GetParam().y, 320, 50}));
    // Hiding works at once, with no frame in between.
    manager_->HideBannerAd();
    EXPECT_FALSE(on_screen("DirectBanner"));
}

// The corners follow from a 320 x 50 banner on 1280 x 720: centred x is (1280 - 320) / 2 = 480,
// right x is 1280 - 320 = 960, and bottom y is 720 - 50 = 670.
INSTANTIATE_TEST_SUITE_P(Anchors, BannerPlacement,
                         ::testing::Values(Placed{Position::Top, 480, 0}, Placed{Position::Bottom, 480, 670},
                                           Placed{Position::TopLeft, 0, 0},
                                           Placed{Position::TopRight, 960, 0},
                                           Placed{Position::BottomLeft, 0, 670},
                                           Placed{Position::BottomRight, 960, 670},
                                           // Any other value anchors it at the bottom.
                                           Placed{static_cast<Position>(9), 480, 670}));

TEST_F(DirectManager, TheLoadingRectangleSitsAtItsPosition) {
    manager_->ShowRectBannerAd();  // before it exists: nothing
    EXPECT_FALSE(on_screen("DirectRect"));
    manager_->LoadRectBannerAd();
    manager_->HideRectBannerAd();
    step(31);
    EXPECT_FALSE(on_screen("DirectRect"));
    manager_->ShowRectBannerAd();
    auto r = on_screen("DirectRect");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (engine::UiRect{25, 100, 300, 250}));
}

TEST_F(DirectManager, ShowsAnswerFalseAndLoadWhenNothingIsReady) {
    // Work may already be queued by the start-up, so the counts are taken relative to this one.
    // Each refused show must add exactly one job, its own reload.
    size_t before = ads_->direct().worker().queued();
    EXPECT_FALSE(manager_->ShowInterstitialAd());
    EXPECT_EQ(ads_->direct().worker().queued(), before + 1);
    EXPECT_FALSE(manager_->ShowRewardedAd());
    EXPECT_EQ(ads_->direct().worker().queued(), before + 2);
    step(31);
    // Both loaded now (slot 2: no RemoteValues, so no tiered mode): the next shows answer true.
    EXPECT_TRUE(manager_->ShowInterstitialAd());
    // The app-open ad must be barred as soon as the interstitial is accepted, before any further
    // frame.
    EXPECT_FALSE(manager_->canShowAppOpen);
}

TEST_F(DirectManager, StartsOnceARunAndLoadsOnItsTimeline) {
    // Time and kind of each load, in the order in which the trace reports them.
    std::vector<std::pair<double, std::string>> loads;
    engine::Trace::set_listener([&](const std::string& line) {
        auto j = nlohmann::json::parse(line);
        if (j["ev"] == "ad" && j["op"] == "load") loads.emplace_back(j["t"].get<double>(), j["kind"]);
    });
    // Added before the first frame: if it ran a timeline too, loads would hold extra entries and
    // the exact comparison below would fail.
    make("Second")->add_component<GoogleAdsManager>();  // a later copy starts nothing
    // 540 frames are 9 s at 60 a second, enough to pass the last loads at 8.1 s.
    step(60 * 9);
    engine::Trace::set_listener(nullptr);
    EXPECT_TRUE(GoogleAdsManager::_isInitialized);
    EXPECT_EQ(GoogleAdsManager::Instance, manager_);
    // Initialised at 0.1 s; then banner, rectangle, interstitial, rewarded and app-open two seconds apart.
    using L = std::vector<std::pair<double, std::string>>;
    // Comparing whole lists checks number and order as well as times, including that rewarded
    // comes before app-open within the same instant.
    EXPECT_EQ(
        loads,
        (L{{2.1, "banner"}, {4.1, "rect"}, {6.1, "interstitial"}, {8.1, "rewarded"}, {8.1, "appopen"}}));
}

TEST(BannerPositionField, ReadsNamesAndNumbers) {
    struct Dummy : engine::LoadContext {
        engine::Result<engine::GameObject*> resolve_object(std::string_view) override {
            return engine::Status::fail("no references here");
        }
    } ctx;
    using Traits = engine::FieldTraits<Position>;
    Position p{};
    EXPECT_EQ(Traits::read(p, "TopRight", ctx), "");
    EXPECT_EQ(p, Position::TopRight);
    EXPECT_EQ(Traits::read(p, 9, ctx), "");
    EXPECT_EQ(static_cast<int>(p), 9);
    EXPECT_EQ(Traits::write(p), 9);
    EXPECT_NE(Traits::read(p, "Middle", ctx), "");
    EXPECT_NE(Traits::read(p, true, ctx), "");
}

}  // namespace
