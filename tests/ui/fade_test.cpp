// Fades of a graphic's opacity in game or unscaled time, and the trace of text changes.

#include <gtest/gtest.h>

#include "engine/automation/trace.h"
#include "engine/ui/rawimage.h"
#include "uifixture.h"

namespace {

class Fades : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        flash_ = rect("PainFlash", nullptr, {0, 0}, {1280, 720})->add_component<engine::RawImage>();
    }
    engine::RawImage* flash_ = nullptr;
};

// 60 frames a second: a 0.5 s fade takes 30 frames.
TEST_F(Fades, TimeScaleStopsOnlyTheFadesThatFollowGameTime) {
    // The two expected opacities are for a fade from 1 to 0 over 0.5 s, read halfway through its
    // full-speed length and at its end.
    struct Case {
        const char* name;
        bool ignore_time_scale;
        float time_scale;
        float after_15_frames;
        float after_30_frames;
    };
    // At full speed 15 frames are 0.25 s, half of the fade, which leaves 0.5. At half speed the
    // same frames give 0.125 s of game time, a quarter of the fade, which leaves 0.75.
    const Case cases[] = {
        {"game time at scale 1", false, 1.0f, 0.5f, 0.0f},
        {"game time at scale 0 stands still", false, 0.0f, 1.0f, 1.0f},
        {"game time at half speed takes twice as long", false, 0.5f, 0.75f, 0.5f},
        {"unscaled time at scale 0 runs", true, 0.0f, 0.5f, 0.0f},
        {"unscaled time at half speed runs at full speed", true, 0.5f, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the opacity also stops a fade that the previous case left unfinished, so each
        // case starts at 1 with nothing running.
        flash_->set_alpha(1.0f);
        engine::Time::set_time_scale(c.time_scale);
        step();  // the new scale applies from the next frame
        flash_->cross_fade_alpha(0.0f, 0.5f, c.ignore_time_scale);
        step(15);
        EXPECT_NEAR(flash_->alpha(), c.after_15_frames, 1e-4f);
        step(15);
        EXPECT_NEAR(flash_->alpha(), c.after_30_frames, 1e-4f);
        // A fade counts as running until it reaches its target, so the cases that end at 1 and 0.5
        // must still report one.
        EXPECT_EQ(flash_->fading(), c.after_30_frames != 0.0f);
    }
    // The fade that stood still goes on when time runs again, and ends exactly on its target.
    engine::Time::set_time_scale(1.0f);
    flash_->set_alpha(1.0f);
    engine::Time::set_time_scale(0.0f);
    step();
    flash_->cross_fade_alpha(0.25f, 0.5f, false);
    step(30);
    EXPECT_EQ(flash_->alpha(), 1.0f);
    engine::Time::set_time_scale(1.0f);
    // The first of these frames still runs at scale 0. The other 30 make up the 0.5 s the fade
    // needs, since the frames at scale 0 used up none of it.
    step(31);
    EXPECT_EQ(flash_->alpha(), 0.25f);
    EXPECT_EQ(ui_->fade_count(), 0u);
}

TEST_F(Fades, ANewFadeStartsFromWhereTheOldOneIs) {
    flash_->cross_fade_alpha(0.0f, 1.0f, false);
    step(30);
    ASSERT_NEAR(flash_->alpha(), 0.5f, 1e-4f);
    // The first fade is at 0.5 after half of its second. Starting from there, 15 of the new fade's
    // 30 frames cover half of the way to 1, which gives 0.75; a start from the old target 0 would
    // give 0.5.
    flash_->cross_fade_alpha(1.0f, 0.5f, false);
    step(15);
    EXPECT_NEAR(flash_->alpha(), 0.75f, 1e-4f);
    step(15);
    EXPECT_EQ(flash_->alpha(), 1.0f);
}

TEST_F(Fades, SetAtOnceWithoutTimeOrWhenNotShownAndStoppedByDisabling) {
    flash_->cross_fade_alpha(0.0f, 0.0f, true);  // the pain flash's start: transparent at once
    EXPECT_EQ(flash_->alpha(), 0.0f);
    EXPECT_FALSE(flash_->fading());

    // On an inactive object the target is applied at once, whatever the duration, so no frame has
    // to pass before the check.
    flash_->game_object().set_active(false);
    flash_->cross_fade_alpha(0.6f, 2.0f, false);
    EXPECT_EQ(flash_->alpha(), 0.6f);
    flash_->game_object().set_active(true);

    flash_->cross_fade_alpha(0.0f, 0.6f, false);
    step(18);
    ASSERT_NEAR(flash_->alpha(), 0.3f, 1e-4f);
    // Disabling drops the fade and keeps the opacity it had reached. Enabling again does not
    // resume it, so 30 more frames leave 0.3.
    flash_->set_enabled(false);
    EXPECT_FALSE(flash_->fading());
    flash_->set_enabled(true);
    step(30);
    EXPECT_NEAR(flash_->alpha(), 0.3f, 1e-4f);

    flash_->cross_fade_alpha(0.0f, 0.6f, false);
    step(6);
    flash_->set_alpha(0.9f);  // stops the fade
    step(30);
    EXPECT_EQ(flash_->alpha(), 0.9f);
    EXPECT_EQ(ui_->fade_count(), 0u);
}

TEST_F(Fades, TextChangesAreTraced) {
    std::vector<nlohmann::json> events;
    // The listener holds a reference to the local vector, so it has to be removed before the test
    // returns. That is done ahead of the first ASSERT, which could leave the function early.
    engine::Trace::set_listener([&](const std::string& line) {
        auto j = nlohmann::json::parse(line);
        if (j["ev"] == "text") events.push_back(j);
    });
    auto* dialog = rect("TextDialog", nullptr, {0, 0}, {600, 100});
    auto* text = rect("Line", dialog, {0, 0}, {600, 100})->add_component<engine::Text>();
    text->load_text("Welcome");  // scene data: no event
    text->set_text("Welcome");   // unchanged: no event
    text->set_text("W");
    text->set_text("Wo");
    text->set_text("Wo");
    text->set_text("");
    engine::Trace::set_listener(nullptr);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["path"], "Canvas/TextDialog/Line");
    EXPECT_EQ(events[0]["text"], "W");
    EXPECT_EQ(events[1]["text"], "Wo");
    EXPECT_EQ(events[2]["text"], "");
}

}  // namespace
