// The menu scenes as data: names that scripts rely on, the click sound on every control, addresses
// that can be opened, and the splash scene's start-up order.

#include <gtest/gtest.h>

#include "engine/core/jsonfile.h"
#include "engine/platform/platformservices.h"
#include "engine/sdk/adsystem.h"
#include "engine/sdk/remoteconfig.h"
#include "engine/ui/button.h"
#include "engine/ui/uisystem.h"
#include "game/mainmenu.h"
#include "game/menu_fixture.h"
#include "services/analyticscustom.h"

namespace {

using menutest::Json;

class MenuScene : public menutest::MenuFixture {
protected:
    // The menu's own controls; the settings panel's (under "Settings") sound its own click.
    std::vector<engine::Button*> buttons() const {
        std::vector<engine::Button*> out;
        for (const auto& o : engine_->active_scene()->objects())
            if (auto* b = o->get_component<engine::Button>(); b && !in_settings(*o)) out.push_back(b);
        return out;
    }
    static bool in_settings(const engine::GameObject& o) {
        for (const engine::Transform* t = &o.transform(); t; t = t->parent())
            if (t->game_object().name() == "Settings") return true;
        return false;
    }
};

TEST_F(MenuScene, ObjectsTheMenuRefersToAreNamedAfterTheirFields) {
    load("MainMenu");
    MainMenu* menu = obj("MainMenu")->get_component<MainMenu>();
    ASSERT_NE(menu, nullptr);
    for (const engine::FieldInfo& f : menu->class_info().fields()) {
        SCOPED_TRACE(f.name);
        const auto path = f.write(*menu);
        ASSERT_TRUE(path.is_string()) << "unset: " << path.dump();
        const std::string p = path.get<std::string>();
        EXPECT_EQ(p.substr(p.rfind('/') + 1), f.name);
    }
}

TEST_F(MenuScene, EveryControlClicksFirstAndIsNamedAfterWhatItCalls) {
    load("MainMenu");
    MainMenu* menu = obj("MainMenu")->get_component<MainMenu>();
    auto all = buttons();
    ASSERT_GE(all.size(), 15u);
    for (engine::Button* b : all) {
        const std::string name = b->game_object().name();
        SCOPED_TRACE(name);
        ASSERT_FALSE(b->on_click.empty());
        EXPECT_EQ(b->on_click[0].target, &menu->game_object());
        EXPECT_EQ(b->on_click[0].operation, "ClickSoundBtn");
        // A control that calls one of the menu's own operations is named after one of them
        // (a second control calling it carries a number), unless a field names it.
        std::vector<std::string> own;
        for (const auto& call : b->on_click)
            if (call.component == "MainMenu" && call.operation != "ClickSoundBtn")
                own.push_back(call.operation);
        if (own.empty() || menu->class_info().field(name)) continue;
        bool named = false;
        for (const auto& op : own) named |= name.rfind(op, 0) == 0;
        EXPECT_TRUE(named) << "calls " << own[0];
    }
}

TEST_F(MenuScene, EveryAddressCanBeOpened) {
    load("MainMenu");
    int promoted = 0;
    for (engine::Button* b : buttons())
        for (const auto& call : b->on_click)
            if (call.operation == "CorssPromotL") {
                ++promoted;
                EXPECT_TRUE(engine::Platform::is_openable_url(call.argument.as_string()))
                    << call.argument.describe();
            }
    EXPECT_EQ(promoted, 4);
    Json links;
    ASSERT_TRUE(engine::read_json_asset("settings/links.json", &links));
    for (const char* key : {"store_page", "developer_page", "privacy_policy"}) {
        ASSERT_TRUE(links.contains(key) && links[key].is_string()) << key;
        EXPECT_TRUE(engine::Platform::is_openable_url(links[key].get<std::string>())) << key;
    }
}

TEST_F(MenuScene, TheSplashStartsAnalyticsBeforeAnyFirstFrameAndKeepsItForTheRun) {
    load("Splash");
    // Before the first frame: every start hook of the run may already report.
    ASSERT_NE(analytics_custom::instance, nullptr);
    EXPECT_TRUE(analytics_->initialized());
    analytics_custom* door = analytics_custom::instance;

    run_for(12.5);
    auto scenes = events("scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1]["name"], "MainMenu");
    EXPECT_NEAR(scenes[1]["t"].get<double>(), 12.0, 1e-6);
    // The splash's copy is still the one in use; the menu's own copy left it in place.
    EXPECT_EQ(analytics_custom::instance, door);
    EXPECT_TRUE(engine::alive(door));
    int copies = 0;
    for (engine::Scene* s : engine_->loaded_scenes())
        for (const auto& o : s->objects()) copies += !o->destroyed() && o->get_component<analytics_custom>();
    EXPECT_EQ(copies, 2);

    trace_.clear();
    obj("MainMenu")->get_component<MainMenu>()->CPAnalytics(0);
    EXPECT_EQ(events("analytics", "name", "Grimhollow_CP_Event").size(), 1u);
}

// From the splash to the menu's loading screen, with the loading advertisement up: the rectangle leaves
// the cross-promotion card (and its caption) of either pair whole, on small and wide screens.
TEST_F(MenuScene, TheLoadingRectangleLeavesTheCrossPromotionCardUncovered) {
    start_engine();
    engine::RemoteConfigOptions rc;
    rc.data_dir = data_.path();
    engine_->add_system(std::make_unique<engine::RemoteConfig>(rc));
    engine_->add_system(std::make_unique<engine::AdNetworks>());
    ASSERT_TRUE(engine_->load_first_scene("Splash"));
    run_for(13.0);  // the menu comes at 12 s; the settings have arrived and the ads are loaded
    click("PlayBtn");
    step();
    click("ContinuePanelBtn");
    step(30);
    const engine::GameObject* ad = engine::find_object("DirectRect");
    ASSERT_TRUE(ad) << "the loading rectangle is shown";
    for (const char* card : {"LoadingCrosPromo1", "LoadingCrosPromo2"}) {
        engine::GameObject* o = obj(card);
        ASSERT_TRUE(o);
        o->set_active(true);  // each pair in turn shows one of the two
        for (auto [w, h] : {std::pair{800, 480}, {1024, 768}, {1280, 720}, {2560, 1080}}) {
            SCOPED_TRACE(std::string(card) + " at " + std::to_string(w) + "x" + std::to_string(h));
            ui_->set_screen_size(engine::math::Vec2(static_cast<float>(w), static_cast<float>(h)));
            const auto a = ui_->screen_rect(*ad);
            ASSERT_TRUE(a);
            for (const engine::Transform* t : {&o->transform(), o->transform().child(0)}) {
                const auto r = ui_->screen_rect(t->game_object());
                ASSERT_TRUE(r);
                const bool overlap = r->x < a->x + a->width && a->x < r->x + r->width &&
                                     r->y < a->y + a->height && a->y < r->y + r->height;
                EXPECT_FALSE(overlap) << t->game_object().name();
                EXPECT_LE(r->x + r->width, w + 0.5f) << "whole on the screen";
            }
        }
    }
}

}  // namespace
