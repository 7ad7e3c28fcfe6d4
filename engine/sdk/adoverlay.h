#pragma once
// The ads on screen, built with the interface components: a canvas above everything else (AdOverlay,
// surviving scene loads) that holds the full-screen ad (AdScreen: a backdrop, a title, a countdown
// and the close control AdClose) over the banners at their anchors (AdBanners: DirectBanner,
// DirectRect, MediationBanner). Pressing AdClose (a touch, or the script command `click AdClose`) closes the
// full-screen ad early. The overlay pauses nothing: the game goes on below it.

#include <map>
#include <string>

#include "engine/sdk/adpresenter.h"

namespace engine {

class GameObject;
class Text;

class AdOverlay : public AdView {
public:
    static constexpr int kSortOrder = 30000;

    explicit AdOverlay(AdPresenter& presenter) : presenter_(presenter) {}
    ~AdOverlay() override;

    void show_screen(AdNet net, AdKind kind, const std::string& unit) override;
    void set_countdown(int seconds) override;
    void hide_screen() override;
    void set_banner(int id, AdNet net, AdKind kind, const AdPlacement& where, bool visible) override;
    void remove_banner(int id) override;

    GameObject* root() const { return root_; }
    // The overlay's objects were destroyed from outside; they are built again when next needed.
    void lost();

private:
    bool build();

    AdPresenter& presenter_;
    GameObject* root_ = nullptr;
    GameObject* banner_parent_ = nullptr;
    GameObject* screen_ = nullptr;
    Text* title_ = nullptr;
    Text* countdown_ = nullptr;
    AdKind kind_ = AdKind::Interstitial;
    std::map<int, GameObject*> banners_;
};

}  // namespace engine
