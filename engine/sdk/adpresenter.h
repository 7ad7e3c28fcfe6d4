#pragma once
// What the simulated ad networks put on the screen: one full-screen ad at a time (interstitial,
// rewarded or app-open, of either network) and any number of banners. The presenter keeps the time
// of the full-screen ad on the showing network's thread: opened at once, closed when its time is up
// (a rewarded ad that pays reports its reward just before), or soon after the player presses the
// close control. While the showing network is held (the application is in the background and the
// network pauses with it) the ad's remaining time stands still.
//
// An AdView draws it all; without one (no interface), the presenter still keeps every time.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/sdk/adconfig.h"
#include "engine/sdk/adworker.h"

namespace engine {

// Where a banner sits: at an anchor of the screen, or with its upper left corner `x`, `y` units from
// the screen's upper left corner.
struct AdPlacement {
    enum class Anchor { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Custom };
    Anchor anchor = Anchor::Bottom;
    float x = 0, y = 0;
    float width = 320, height = 50;
};

class AdView {
public:
    virtual ~AdView() = default;
    virtual void show_screen(AdNet net, AdKind kind, const std::string& unit) = 0;
    virtual void set_countdown(int seconds) = 0;
    virtual void hide_screen() = 0;
    virtual void set_banner(int id, AdNet net, AdKind kind, const AdPlacement& where, bool visible) = 0;
    virtual void remove_banner(int id) = 0;
};

class AdPresenter {
public:
    struct Presentation {
        AdNet net = AdNet::Direct;
        AdKind kind = AdKind::Interstitial;
        std::string unit;
        double seconds = 5;  // until it closes on its own
        bool pays = false;   // `rewarded` runs just before `closed` when it closes on its own
        // Run on the network's thread, at the frame they belong to.
        std::function<void()> opened, rewarded, closed;
    };

    AdPresenter() = default;
    AdPresenter(const AdPresenter&) = delete;
    AdPresenter& operator=(const AdPresenter&) = delete;

    void set_view(std::unique_ptr<AdView> view);
    AdView* view() const { return view_.get(); }

    // Game thread. False when another full-screen ad is showing (nothing happens then).
    bool present(AdWorker& worker, Presentation p);
    bool showing() const { return session_.has_value(); }
    std::optional<AdNet> showing_net() const;
    // Seconds until the showing ad closes on its own (0 when none shows).
    double remaining() const;
    // The player pressed the close control: the ad closes at once (in this frame's hand-overs when
    // pressed before them, else in the next frame's), without a reward. False when no ad shows, it is
    // closing already, or its time is up this very frame.
    bool close_early();
    // The showing ad of `net`, if any, stands still while held.
    void hold(AdNet net, bool held);
    // Game thread, once a frame: the countdown.
    void update();

    int add_banner(AdNet net, AdKind kind, const AdPlacement& where);
    void set_banner_visible(int id, bool visible);
    void remove_banner(int id);
    bool banner_visible(int id) const;
    size_t banner_count() const { return banners_.size(); }

private:
    struct Session {
        uint64_t id = 0;
        Presentation p;
        AdWorker* worker = nullptr;
        AdWorker::JobId end_job = 0;
        double end_due = 0;
        bool held = false;
        double held_remaining = 0;
        bool closing = false;
        int shown_countdown = -1;
    };
    struct Banner {
        AdNet net;
        AdKind kind;
        AdPlacement where;
        bool visible = false;
    };
    void schedule_end(Session& s, double due);
    void finish(uint64_t id);

    std::unique_ptr<AdView> view_;
    std::optional<Session> session_;
    uint64_t next_session_ = 1;
    std::map<int, Banner> banners_;
    int next_banner_ = 1;
};

}  // namespace engine
