#pragma once
// The direct ad network, simulated in process: banners at an anchor or a position, the medium
// rectangle, interstitial, rewarded and app-open ads, a request configuration, an application-state
// notifier and an executor that runs actions on the game thread during the next frame.
//
//   DirectAds& ads = AdNetworks::find()->direct();
//   ads.initialize([](std::optional<InitializationStatus> s) { ... });        // network thread
//   ads.load_interstitial(unit, AdRequest::Builder().build(),
//                         [](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> e) { ... });
//
// Like a real SDK it calls back on its own thread: every callback and notification runs on the
// network's thread, inside a hand-over of the frame it belongs to, so game code passes it on with
// Dispatcher::post (or run_next_frame) and a headless run sees it at a fixed frame. What each ad unit
// does (fill or fail, latency, how long a full-screen ad shows, whether a rewarded ad is watched) comes
// from the ads file. Ad objects and banner views belong to the game thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/sdk/adevent.h"
#include "engine/sdk/adnetwork.h"

namespace engine {

enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5 };

struct AdSize {
    int width = 320;
    int height = 50;
    static AdSize banner() { return {320, 50}; }
    static AdSize medium_rectangle() { return {300, 250}; }
    bool operator==(const AdSize&) const = default;
};

// A paid event's value, in millionths of the currency.
struct AdValue {
    int64_t value = 0;
    std::string currency_code;
};

struct AdError {
    int code = 0;
    std::string message;
    std::string domain;
    std::string to_string() const;
};

struct Reward {
    std::string type;
    double amount = 0;
};

struct ResponseInfo {
    std::string response_id;
    std::string ad_unit;
    std::string adapter;
    std::string to_string() const;
};

struct InitializationStatus {
    std::map<std::string, bool> adapters;  // adapter name, ready
};

enum class AppState { Background = 0, Foreground = 1 };
const char* app_state_name(AppState state);  // "Background", "Foreground"

enum class ScreenOrientation { Portrait, Landscape };

class AdRequest {
public:
    class Builder {
    public:
        Builder& add_keyword(std::string keyword) {
            keywords_.push_back(std::move(keyword));
            return *this;
        }
        AdRequest build() const {
            AdRequest r;
            r.keywords_ = keywords_;
            return r;
        }

    private:
        std::vector<std::string> keywords_;
    };
    const std::vector<std::string>& keywords() const { return keywords_; }

private:
    std::vector<std::string> keywords_;
};

struct RequestConfiguration {
    std::vector<std::string> test_device_ids;
};

class DirectAds;

// What interstitial, rewarded and app-open ads share. Game thread, except the events.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    AdEvent<AdValue> on_paid;
    AdEvent<> on_impression_recorded;
    AdEvent<> on_clicked;
    AdEvent<> on_opened;
    AdEvent<> on_closed;
    AdEvent<AdError> on_failed_to_show;

    virtual ~FullScreenAd() = default;
    AdKind kind() const { return kind_; }
    const std::string& unit() const { return unit_; }
    // Loaded, not shown yet, not destroyed.
    bool can_show() const { return !shown_ && !destroyed_; }
    bool destroyed() const { return destroyed_; }
    void destroy();
    const ResponseInfo* response_info() const { return &info_; }

protected:
    FullScreenAd(DirectAds& net, AdKind kind, std::string unit, AdBehaviour behaviour, ResponseInfo info);
    void present(std::function<void(Reward)> on_reward);

private:
    friend class DirectAds;
    void fail_to_show(const std::string& why);

    DirectAds* net_;
    std::weak_ptr<int> net_alive_;
    AdKind kind_;
    std::string unit_;
    AdBehaviour behaviour_;
    ResponseInfo info_;
    bool shown_ = false;
    bool destroyed_ = false;
};

class InterstitialAd : public FullScreenAd {
public:
    void show() { present(nullptr); }

private:
    friend class DirectAds;
    using FullScreenAd::FullScreenAd;
};

class RewardedAd : public FullScreenAd {
public:
    // `on_reward` runs on the network's thread when the ad has been watched to its end.
    void show(std::function<void(Reward)> on_reward) { present(std::move(on_reward)); }

private:
    friend class DirectAds;
    using FullScreenAd::FullScreenAd;
};

class AppOpenAd : public FullScreenAd {
public:
    void show() { present(nullptr); }

private:
    friend class DirectAds;
    using FullScreenAd::FullScreenAd;
};

// A banner: the standard size at an anchor, or any size at a position. It shows once loaded unless
// hidden. Game thread, except the events.
class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    AdEvent<> on_loaded;
    AdEvent<AdError> on_load_failed;
    AdEvent<AdValue> on_paid;
    AdEvent<> on_impression_recorded;
    AdEvent<> on_clicked;
    AdEvent<> on_opened;
    AdEvent<> on_closed;

    ~BannerView();
    void load(const AdRequest& request);
    void show();
    void hide();
    void destroy();
    // Null until a load has succeeded.
    const ResponseInfo* response_info() const { return info_ ? &*info_ : nullptr; }
    AdKind kind() const { return kind_; }  // Rect for the medium-rectangle size, else Banner
    const std::string& unit() const { return unit_; }
    bool loaded() const { return info_.has_value(); }
    bool visible() const { return visible_; }  // asked to show (it appears once loaded)
    bool on_screen() const;
    bool destroyed() const { return destroyed_; }

private:
    friend class DirectAds;
    BannerView(DirectAds& net, std::string unit, AdSize size, const AdPlacement& where);
    void refresh();

    DirectAds* net_;
    std::weak_ptr<int> net_alive_;
    std::string unit_;
    AdKind kind_;
    int slot_ = 0;
    bool visible_ = true;
    bool destroyed_ = false;
    uint64_t generation_ = 0;
    std::optional<ResponseInfo> info_;
};

class DirectAds : public AdNetworkBase {
public:
    template <class T>
    using LoadCallback = std::function<void(std::shared_ptr<T>, std::optional<AdError>)>;
    static constexpr double kInitLatency = 0.1;  // seconds from initialize to its completion

    DirectAds(const AdsConfig& config, AdPresenter& presenter);
    ~DirectAds() override;

    // iOS-style option: while the application is in the background, a showing ad's time stands still.
    void set_pause_on_background(bool on) { pause_on_background_ = on; }
    bool pause_on_background() const { return pause_on_background_; }
    void set_request_configuration(RequestConfiguration c) { request_configuration_ = std::move(c); }
    const RequestConfiguration& request_configuration() const { return request_configuration_; }

    // `done` runs on the network's thread with the adapters' status.
    void initialize(std::function<void(std::optional<InitializationStatus>)> done);
    bool initialized() const { return initialized_; }

    std::shared_ptr<BannerView> create_banner_view(const std::string& unit, AdSize size, AdPosition position);
    std::shared_ptr<BannerView> create_banner_view(const std::string& unit, AdSize size, int x, int y);

    void load_interstitial(const std::string& unit, const AdRequest& request,
                           LoadCallback<InterstitialAd> done);
    void load_rewarded(const std::string& unit, const AdRequest& request, LoadCallback<RewardedAd> done);
    void load_app_open(const std::string& unit, ScreenOrientation orientation, const AdRequest& request,
                       LoadCallback<AppOpenAd> done);

    // The application-state notifier: raised on the network's thread when the application goes to
    // the background or comes back.
    AdEvent<AppState> app_state_changed;
    // The executor: `action` runs on the game thread during the next frame's update. From the
    // network's thread it joins the delivery being made, so the frame is fixed.
    void run_next_frame(std::function<void()> action);

    // `done` runs on the network's thread: no error on a test device, else why it cannot open.
    void open_ad_inspector(std::function<void(std::optional<AdError>)> done);

    // The engine's hooks (AdNetworks): once a frame before the hand-overs, once a frame after the
    // updates, and when the application goes to the background or comes back.
    void begin_frame();
    void after_update();
    void application_paused(bool paused);

private:
    friend class FullScreenAd;
    friend class BannerView;
    template <class T>
    void load_full_screen(AdKind kind, const std::string& unit, LoadCallback<T> done);
    AdPlacement placement(AdSize size, AdPosition position) const;

    bool pause_on_background_ = false;
    RequestConfiguration request_configuration_;
    bool initialized_ = false;
    std::vector<std::function<void()>> queued_;  // for the next frame
    std::vector<std::function<void()>> due_;     // for this frame
};

}  // namespace engine
