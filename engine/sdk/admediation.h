#pragma once
// The mediation ad network, simulated in process: initialise with the application key, then
// interstitials (loaded on request), rewarded videos (the network loads them itself and reports
// their availability) and a banner at the top or the bottom of the screen; the application tells it
// when it pauses and resumes.
//
//   MediationAds& ads = AdNetworks::find()->mediation();
//   ads.events.interstitial_ad_ready.add([] { ... });        // network thread
//   ads.init(app_key);
//   ads.load_interstitial();
//
// Every notification is raised on the network's thread inside a hand-over of the frame it belongs to
// (see DirectAds). The application key only decides whether the initialisation succeeds: it is
// neither kept, logged nor traced. The network's placements are
// its ad units in the ads file and the trace: DefaultInterstitial, DefaultRewardedVideo, DefaultBanner.
// Demand-only and offerwall notifications are offered to subscribers; this network never raises them
// on its own (the game uses neither).

#include <functional>
#include <map>
#include <string>

#include "engine/sdk/adevent.h"
#include "engine/sdk/adnetwork.h"

namespace engine {

struct MediationError {
    int code = 0;
    std::string description;
};

struct MediationPlacement {
    std::string placement_name;
    std::string reward_name;
    int reward_amount = 0;
};

struct ImpressionData {
    std::string text;      // the record's text form
    std::string all_data;  // every field, as JSON
};

struct MediationBannerSize {
    int width = 320;
    int height = 50;
    static MediationBannerSize banner() { return {320, 50}; }
};

enum class MediationBannerPosition { Top = 1, Bottom = 2 };

class MediationAds : public AdNetworkBase {
public:
    static constexpr const char* kInterstitialPlacement = "DefaultInterstitial";
    static constexpr const char* kRewardedPlacement = "DefaultRewardedVideo";
    static constexpr const char* kBannerPlacement = "DefaultBanner";
    static constexpr const char* kPluginVersion = "4.2.0-sim";
    static constexpr int kCodeNotInitialised = 508;
    static constexpr int kCodeNoAdsToShow = 509;
    static constexpr int kCodeShowFailed = 520;

    struct Events {
        AdEvent<> rewarded_video_ad_opened;
        AdEvent<> rewarded_video_ad_closed;
        AdEvent<bool> rewarded_video_availability_changed;
        AdEvent<> rewarded_video_ad_started;
        AdEvent<> rewarded_video_ad_ended;
        AdEvent<MediationPlacement> rewarded_video_ad_rewarded;
        AdEvent<MediationError> rewarded_video_ad_show_failed;
        AdEvent<MediationPlacement> rewarded_video_ad_clicked;

        AdEvent<std::string> rewarded_video_ad_opened_demand_only;
        AdEvent<std::string> rewarded_video_ad_closed_demand_only;
        AdEvent<std::string> rewarded_video_ad_loaded_demand_only;
        AdEvent<std::string> rewarded_video_ad_rewarded_demand_only;
        AdEvent<std::string, MediationError> rewarded_video_ad_show_failed_demand_only;
        AdEvent<std::string> rewarded_video_ad_clicked_demand_only;
        AdEvent<std::string, MediationError> rewarded_video_ad_load_failed_demand_only;

        AdEvent<> offerwall_closed;
        AdEvent<> offerwall_opened;
        AdEvent<MediationError> offerwall_show_failed;
        AdEvent<std::map<std::string, std::string>> offerwall_ad_credited;
        AdEvent<MediationError> get_offerwall_credits_failed;
        AdEvent<bool> offerwall_available;

        AdEvent<> interstitial_ad_ready;
        AdEvent<MediationError> interstitial_ad_load_failed;
        AdEvent<> interstitial_ad_show_succeeded;
        AdEvent<MediationError> interstitial_ad_show_failed;
        AdEvent<> interstitial_ad_clicked;
        AdEvent<> interstitial_ad_opened;
        AdEvent<> interstitial_ad_closed;

        AdEvent<std::string> interstitial_ad_ready_demand_only;
        AdEvent<std::string, MediationError> interstitial_ad_load_failed_demand_only;
        AdEvent<std::string, MediationError> interstitial_ad_show_failed_demand_only;
        AdEvent<std::string> interstitial_ad_clicked_demand_only;
        AdEvent<std::string> interstitial_ad_opened_demand_only;
        AdEvent<std::string> interstitial_ad_closed_demand_only;

        AdEvent<> banner_ad_loaded;
        AdEvent<MediationError> banner_ad_load_failed;
        AdEvent<> banner_ad_clicked;
        AdEvent<> banner_ad_screen_presented;
        AdEvent<> banner_ad_screen_dismissed;
        AdEvent<> banner_ad_left_application;

        AdEvent<ImpressionData> impression_success;
    };
    Events events;

    MediationAds(const AdsConfig& config, AdPresenter& presenter);
    ~MediationAds() override;

    std::string plugin_version() const { return kPluginVersion; }
    // An empty key fails the initialisation: every load then fails. The network starts loading a
    // rewarded video at once.
    void init(const std::string& app_key);
    bool initialized() const { return initialized_; }

    void load_interstitial();
    bool is_interstitial_ready() const { return interstitial_ready_; }
    void show_interstitial();

    bool is_rewarded_video_available() const { return rewarded_available_; }
    void show_rewarded_video();

    // Replaces the banner there is with a new one, which shows once loaded.
    void load_banner(MediationBannerSize size, MediationBannerPosition position);
    void destroy_banner();
    bool banner_on_screen() const;

    // The application was paused (true) or resumed (false): a showing ad's time stands still.
    void on_application_pause(bool paused);

private:
    void load_rewarded_video();
    void fail_show(AdKind kind, const char* placement, AdEvent<MediationError>& event, MediationError error);
    // Puts a full-screen ad on screen; false (and a show failure) when another one shows.
    bool present(AdKind kind, const char* placement, bool pays, AdEvent<MediationError>& failed,
                 std::function<void()> opened, std::function<void()> rewarded, std::function<void()> closed);
    ImpressionData impression(AdKind kind, const char* placement);

    bool initialized_ = false;
    bool interstitial_ready_ = false;
    bool rewarded_available_ = false;
    int banner_slot_ = 0;  // 0: no banner
    uint64_t banner_generation_ = 0;
};

}  // namespace engine
