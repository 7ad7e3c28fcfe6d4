// Layout in canvas units, scaling to the screen, draw order and what the desktop build draws, and
// which graphic a touch lands on.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/rawimage.h"
#include "uifixture.h"

namespace {

using engine::UiRect;
using uitest::Vec2;

// With y pointing up, each axis works alike: the size is the parent's size times the anchor span
// plus size_delta, and the pivot sits at the anchor point plus the position. For the stretched
// case the width is 1280 - 20 = 1260 and the left edge is 640 - 0.5 * 1260 = 10. A negative size
// becomes 0 before the pivot is applied, so that case starts at x = 640 and not at 645.
TEST(RectLayout, AnchorsPivotAndSizeGiveTheRectangle) {
    struct Case {
        const char* name;
        Vec2 anchor_min, anchor_max, pivot, pos, size;
        UiRect expected;
    };
    const UiRect parent{0, 0, 1280, 720};
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {590, 335, 100, 50}},
        {"centred, moved",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {-40, 25},
         {100, 50},
         {550, 360, 100, 50}},
        {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {10, 10, 1260, 700}},
        {"lower left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
        {"upper right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {1170, 660, 100, 50}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {0, 640, 1280, 80}},
        {"negative size clamps to 0",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {-10, 50},
         {640, 335, 0, 50}},
    };
    for (const Case& c : cases) {
        engine::RectTransform rt;
        rt.anchor_min = c.anchor_min;
        rt.anchor_max = c.anchor_max;
        rt.pivot = c.pivot;
        rt.anchored_position = c.pos;
        rt.size_delta = c.size;
        UiRect r = rt.layout(parent);
        EXPECT_FLOAT_EQ(r.x, c.expected.x) << c.name;
        EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.name;
        EXPECT_FLOAT_EQ(r.width, c.expected.width) << c.name;
        EXPECT_FLOAT_EQ(r.height, c.expected.height) << c.name;
    }
}

TEST(CanvasScaling, ScaleFollowsTheScreenWithTheMatchBlend) {
    struct Case {
        Vec2 screen;
        float match;
        float scale;
    };
    // On the 2400 x 1080 screen the width ratio is 2400 / 1280 = 1.875 and the height ratio 1080 /
    // 720 = 1.5. A match of 0 takes the first and 1 the second. At 0.5 the blend is their
    // geometric mean, about 1.677, not the average of 1.6875.
    const Case cases[] = {
        {{1280, 720}, 0.5f, 1.0f},
        {{2560, 1440}, 0.5f, 2.0f},
        {{640, 360}, 0.5f, 0.5f},
        {{2400, 1080}, 0.0f, 1.875f},  // phone, by width
        {{2400, 1080}, 1.0f, 1.5f},    // by height
        {{2400, 1080}, 0.5f, std::sqrt(1.875f * 1.5f)},
    };
    for (const Case& c : cases) {
        engine::Canvas canvas;
        canvas.match = c.match;
        EXPECT_NEAR(canvas.scale_factor(c.screen), c.scale, 1e-5f) << c.screen.x << "x" << c.screen.y;
        // The canvas size is the screen divided by the scale, so multiplying back must give the
        // screen width at any match value.
        EXPECT_NEAR(canvas.size(c.screen).x * c.scale, c.screen.x, 1e-3f);
    }
}

class Layout : public uitest::UiFixture {};

TEST_F(Layout, NestedRectanglesAndScreenPixels) {
    // A corner panel with a centred child; the object between them has no RectTransform and
    // passes its parent's rectangle on.
    auto* panel = rect("Panel", nullptr, {-10, -10}, {200, 100}, {1, 1});
    // With the pivot in its upper right corner the panel ends at 1270, 710 and so starts at 1070,
    // 610. The child is centred on the panel's middle, 1170, 660, and half its size less gives
    // 1145, 650.
    panel->get_component<engine::RectTransform>()->pivot = {1, 1};
    auto* holder = make("Holder", panel);
    auto* child = rect("Child", holder, {0, 0}, {50, 20});
    EXPECT_EQ(*ui_->canvas_rect(*panel), (UiRect{1070, 610, 200, 100}));
    EXPECT_EQ(*ui_->canvas_rect(*child), (UiRect{1145, 650, 50, 20}));
    // Screen pixels have the origin at the top: the child's top edge is 720 - 670 = 50 down.
    EXPECT_EQ(*ui_->screen_rect(*child), (UiRect{1145, 50, 50, 20}));
    // Doubling the screen doubles the scale and leaves the canvas at 1280 x 720 units, so only the
    // pixel rectangle changes: 1145 * 2 = 2290 and 50 * 2 = 100.
    ui_->set_screen_size({2560, 1440});
    EXPECT_EQ(*ui_->screen_rect(*child), (UiRect{2290, 100, 100, 40}));
    // Not under a canvas: no rectangle.
    EXPECT_FALSE(ui_->canvas_rect(*make("Loose")).has_value());
}

TEST_F(Layout, DrawListIsInDrawOrderWithOpacitiesApplied) {
    auto* front = make("Front");
    auto* fc = front->add_component<engine::Canvas>();
    fc->sort_order = 1;
    // Created after Front, but sorted below it.
    auto* back_img = rect("BackImg", nullptr, {0, 0}, {100, 100});
    back_img->add_component<engine::Image>();

    auto* panel = rect("Panel", front, {0, 0}, {400, 400});
    auto* group = panel->add_component<engine::CanvasGroup>();
    group->alpha = 0.5f;
    auto* first = rect("First", panel, {0, 0}, {100, 100});
    auto* img = first->add_component<engine::Image>();
    // The colour's own alpha and the graphic's fade opacity are separate values. The draw list
    // multiplies both with the group's alpha: 0.8 * 0.5 * 0.5 = 0.2.
    img->color = engine::Color(1, 0, 0, 0.8f);
    img->set_alpha(0.5f);
    auto* label = rect("Label", panel, {0, 0}, {100, 30});
    auto* text = label->add_component<engine::Text>();
    text->set_text("Play");
    text->font_size = 20;
    auto* empty = rect("Empty", panel, {0, 0}, {100, 30});
    empty->add_component<engine::Text>();  // nothing to draw
    auto* hidden = rect("Hidden", panel, {0, 0}, {10, 10});
    // A graphic whose colour is fully transparent is left out of the draw list, as is the empty
    // text.
    hidden->add_component<engine::RawImage>()->color.a = 0;

    std::vector<engine::UiDrawItem> items;
    ui_->draw_list({2560, 1440}, items);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].object, back_img);
    EXPECT_EQ(items[1].object, first);
    EXPECT_EQ(items[2].object, label);
    EXPECT_FLOAT_EQ(items[1].color.a, 0.8f * 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(items[1].color.r, 1.0f);
    // In canvas units the square starts 590 from the left and 720 - 410 = 310 from the top. The
    // screen size passed to draw_list gives a scale of 2, which doubles these figures, the
    // square's size and the font size of 20.
    EXPECT_EQ(items[1].rect, (UiRect{1180, 620, 200, 200}));
    EXPECT_EQ(items[2].kind, engine::GraphicKind::Text);
    EXPECT_EQ(*items[2].text, "Play");
    EXPECT_FLOAT_EQ(items[2].font_pixels, 40.0f);

    // A group alpha of 0 removes everything under the panel. The same vector is passed again, and
    // its single entry shows that draw_list replaces the earlier contents.
    group->alpha = 0;
    ui_->draw_list({1280, 720}, items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].object, back_img);
}

TEST_F(Layout, TouchesLandOnTheTopMostGraphicThatTakesThem) {
    auto* under = rect("Under", nullptr, {0, 0}, {300, 300});
    under->add_component<engine::Image>();
    auto* over = rect("Over", nullptr, {0, 0}, {100, 100});
    auto* over_img = over->add_component<engine::Image>();
    const Vec2 mid{640, 360};
    EXPECT_EQ(&ui_->hit_test(mid)->game_object(), over);  // later sibling on top
    // Over spans 590 to 690 across and Under 490 to 790, so x = 760 meets only Under.
    EXPECT_EQ(&ui_->hit_test({640 + 120, 360})->game_object(), under);
    EXPECT_EQ(ui_->hit_test({10, 10}), nullptr);

    // A graphic that is not a raycast target lets the touch through to the next one below it.
    over_img->raycast_target = false;
    EXPECT_EQ(&ui_->hit_test(mid)->game_object(), under);
    over_img->raycast_target = true;

    // A canvas of higher sort order wins wherever it has a graphic, whenever it was made.
    auto* top = make("Top");
    top->add_component<engine::Canvas>()->sort_order = 5;
    auto* popup = rect("Popup", top, {0, 0}, {50, 50});
    popup->add_component<engine::Image>();
    EXPECT_EQ(&ui_->hit_test(mid)->game_object(), popup);
    // The order is looked up at each hit test, so a change takes effect without a frame in
    // between. At -5 the popup's canvas falls below the fixture's own canvas.
    top->get_component<engine::Canvas>()->sort_order = -5;
    EXPECT_EQ(&ui_->hit_test(mid)->game_object(), over);

    // A group that lets touches through hides everything below it from touches.
    auto* group = over->add_component<engine::CanvasGroup>();
    group->blocks_raycasts = false;
    EXPECT_EQ(&ui_->hit_test(mid)->game_object(), under);
    // An inactive object takes no touches.
    group->blocks_raycasts = true;
    // Touches were let in again just before, so only the inactive state can explain the miss.
    over->set_active(false);
    EXPECT_EQ(&ui_->hit_test(mid)->game_object(), under);
}

}  // namespace
