/*
 * Draws the full-screen ad and the banners as interface objects under one canvas, built on first
 * use. AdPresenter drives it through the AdView calls; the close button goes the other way, into
 * close_early. The engine owns the objects, so a component on the root reports their destruction,
 * all pointers here are then cleared, and the next show or banner call builds the tree again.
 */
#include "engine/sdk/adoverlay.h"

#include "engine/core/core.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/recttransform.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

using math::Vec2;

// Tells the overlay when its objects go, so that it never keeps a pointer to them.
class AdOverlayHost : public Component {
public:
    AdOverlay* owner = nullptr;
    void on_destroy() override {
        if (owner) owner->lost();
    }
};

RectTransform* place(GameObject* o, Vec2 anchor_min, Vec2 anchor_max, Vec2 pivot, Vec2 pos, Vec2 size) {
    auto* rt = o->add_component<RectTransform>();
    rt->anchor_min = anchor_min;
    rt->anchor_max = anchor_max;
    rt->pivot = pivot;
    rt->anchored_position = pos;
    rt->size_delta = size;
    return rt;
}

Text* label(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, int size,
            const std::string& s) {
    GameObject* o = create_object(name, &parent->transform());
    // The box is 1.6 times as high as the font size, so size 40 gives 64 units, and its centre
    // sits on the anchor point.
    place(o, anchor, anchor, Vec2(0.5f, 0.5f), pos, Vec2(900, size * 1.6f));
    auto* t = o->add_component<Text>();
    t->font_size = size;
    t->alignment = TextAlignment::MiddleCenter;
    // Text takes no raycasts, so a press on the X lands on the AdClose image below it.
    t->raycast_target = false;
    t->load_text(s);
    return t;
}

const char* banner_name(AdNet net, AdKind kind) {
    if (net == AdNet::Mediation) return "MediationBanner";
    return kind == AdKind::Rect ? "DirectRect" : "DirectBanner";
}

}  // namespace

// A host that outlives the overlay would call lost() on a dead object, so its owner is cleared
// first.
AdOverlay::~AdOverlay() {
    // The engine destroys the objects itself; they may be gone already.
    if (root_)
        if (auto* host = root_->get_component<AdOverlayHost>()) host->owner = nullptr;
}

// A null root_ is what makes build() start over. Banners are not restored here: each comes back at
// the next set_banner call for its id.
void AdOverlay::lost() {
    root_ = screen_ = banner_parent_ = nullptr;
    title_ = countdown_ = nullptr;
    banners_.clear();
}

// root_ doubles as the mark that the tree exists. Without a running engine this returns false and
// the calling show or banner method does nothing.
bool AdOverlay::build() {
    if (root_) return true;
    if (!Engine::current()) return false;
    root_ = create_object("AdOverlay");
    dont_destroy_on_load(root_);
    root_->add_component<AdOverlayHost>()->owner = this;
    root_->add_component<Canvas>()->sort_order = kSortOrder;
    // Banners first: a full-screen ad, drawn later, covers them.
    banner_parent_ = create_object("AdBanners", &root_->transform());

    screen_ = create_object("AdScreen", &root_->transform());
    // Anchors at opposite corners with a zero size stretch the screen over its whole parent.
    place(screen_, Vec2(0, 0), Vec2(1, 1), Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(0, 0));
    screen_->add_component<Image>()->color = Color(0.02f, 0.02f, 0.03f, 0.96f);
    title_ = label(screen_, "AdTitle", Vec2(0.5f, 0.6f), Vec2(0, 0), 40, "Advertisement");
    countdown_ = label(screen_, "AdCountdown", Vec2(0.5f, 0.45f), Vec2(0, 0), 28, "");

    GameObject* close = create_object("AdClose", &screen_->transform());
    place(close, Vec2(1, 1), Vec2(1, 1), Vec2(1, 1), Vec2(-24, -24), Vec2(72, 72));
    close->add_component<Image>()->color = Color(0.85f, 0.85f, 0.85f, 1.0f);
    close->add_component<Button>()->add_listener([this] { presenter_.close_early(); });
    label(close, "AdCloseLabel", Vec2(0.5f, 0.5f), Vec2(0, 0), 36, "X")->color =
        Color(0.1f, 0.1f, 0.1f, 1.0f);

    // A banner call may be what builds the tree, so the full-screen part stays hidden until
    // show_screen.
    screen_->set_active(false);
    return true;
}

void AdOverlay::show_screen(AdNet, AdKind kind, const std::string&) {
    if (!build()) return;
    // Kept for set_countdown, which is given the seconds alone and needs the kind for its wording.
    kind_ = kind;
    title_->set_text(kind == AdKind::Rewarded ? "Rewarded advertisement" : "Advertisement");
    screen_->set_active(true);
}

void AdOverlay::set_countdown(int seconds) {
    if (!countdown_) return;
    const char* what = kind_ == AdKind::Rewarded ? "Reward in " : "Closes in ";
    countdown_->set_text(what + std::to_string(seconds));
}

void AdOverlay::hide_screen() {
    if (screen_) screen_->set_active(false);
}

void AdOverlay::set_banner(int id, AdNet net, AdKind kind, const AdPlacement& where, bool visible) {
    if (!build()) return;
    // An id not seen yet gets a null entry, and the reference stores the new object straight into
    // the map. Placement and size are applied at that moment only; later calls for the id change
    // its visibility.
    GameObject*& o = banners_[id];
    if (!o) {
        o = create_object(banner_name(net, kind), &banner_parent_->transform());
        Vec2 size(where.width, where.height);
        using A = AdPlacement::Anchor;
        // The pivot equals the anchor in each case, so the banner's own edge or corner touches the
        // same edge or corner of the screen.
        switch (where.anchor) {
            case A::Top:
                place(o, Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(0, 0), size);
                break;
            case A::TopLeft:
                place(o, Vec2(0, 1), Vec2(0, 1), Vec2(0, 1), Vec2(0, 0), size);
                break;
            case A::TopRight:
                place(o, Vec2(1, 1), Vec2(1, 1), Vec2(1, 1), Vec2(0, 0), size);
                break;
            case A::BottomLeft:
                place(o, Vec2(0, 0), Vec2(0, 0), Vec2(0, 0), Vec2(0, 0), size);
                break;
            case A::BottomRight:
                place(o, Vec2(1, 0), Vec2(1, 0), Vec2(1, 0), Vec2(0, 0), size);
                break;
            case A::Bottom:
                place(o, Vec2(0.5f, 0), Vec2(0.5f, 0), Vec2(0.5f, 0), Vec2(0, 0), size);
                break;
            case A::Custom:
                // AdPlacement counts y downwards from the top, the RectTransform upwards, hence
                // the sign: y = 100 becomes -100.
                place(o, Vec2(0, 1), Vec2(0, 1), Vec2(0, 1), Vec2(where.x, -where.y), size);
                break;
        }
        o->add_component<Image>()->color = Color(0.93f, 0.93f, 0.88f, 1.0f);
        label(o, "AdLabel", Vec2(0.5f, 0.5f), Vec2(0, 0), 14, "Advertisement")->color =
            Color(0.2f, 0.2f, 0.2f);
        if (!visible) o->set_active(false);
        return;
    }
    o->set_active(visible);
}

void AdOverlay::remove_banner(int id) {
    auto it = banners_.find(id);
    if (it == banners_.end()) return;
    // The banner's object may have been destroyed separately from the root; then just the map
    // entry goes.
    if (alive(it->second)) destroy(it->second);
    banners_.erase(it);
}

}  // namespace engine
