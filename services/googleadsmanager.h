#pragma once
// GoogleAdsManager drives the direct ad network: it initialises it once per run, then loads and keeps
// ready a banner, the medium-rectangle banner of loading screens, an interstitial, a rewarded ad and
// an app-open ad; shows them when RemoteValues asks; reloads each full-screen ad once it has closed;
// and shows the app-open ad when the application comes back to the foreground. In tiered mode
// (RemoteValues.isHML) banner, interstitial and rewarded loads walk through three identifiers when a
// load fails. The first copy survives scene loads.
//
// The network calls back on its own thread: every callback is handed to the game thread before it
// touches this component (the application-state change through the network's next-frame executor).

#include <memory>
#include <optional>
#include <string>

#include "engine/core/core.h"
#include "engine/sdk/addirect.h"
#include "services/adhandover.h"
#include "services/adunitids.h"

class GoogleAdsManager : public engine::Component {
public:
    enum class BannerPosition {
        Top = 0,
        Bottom = 1,
        TopLeft = 2,
        TopRight = 3,
        BottomLeft = 4,
        BottomRight = 5
    };

    static GoogleAdsManager* Instance;
    static bool _isInitialized;

    BannerPosition bannerPos = BannerPosition::Top;
    AdUnitIds bannerId;
    int currentBanner = 0;
    AdUnitIds AdmobInterstitialIds;
    int currentInterstitial = 0;
    AdUnitIds AdmobRewardedId;
    int currentRewarded = 0;
    std::string AdmobAppOpenAdId;
    std::string MediumBannerID;
    bool canShowAppOpen = true;  // kept up to date, read by nobody: an app-open ad is not held back

    std::shared_ptr<engine::BannerView> _bannerView;
    std::shared_ptr<engine::BannerView> _mbannerView;
    std::shared_ptr<engine::InterstitialAd> _interstitialAd;
    std::shared_ptr<engine::RewardedAd> _rewardedAd;
    std::shared_ptr<engine::AppOpenAd> appOpenAd;

    double APPOPEN_TIMEOUT = 4 * 3600.0;      // seconds a loaded app-open ad may be shown
    std::optional<double> appOpenExpireTime;  // local time (engine::WallClock) it expires

    // The test device list: the simulator and one 32-digit hexadecimal device.
    static constexpr const char* kTestDeviceId = "2077ef9a63d2b398840261c8221a0c9b";
    // The keyword of the app-open request.
    static constexpr const char* kAppOpenKeyword = "nightshore-night";

    void awake() override;
    void start() override;
    void on_destroy() override;

    // Called by the router (RemoteValues).
    bool ShowInterstitialAd();
    bool ShowRewardedAd();
    void ShowRectBannerAd();
    void HideRectBannerAd();
    void ShowBannerAd();
    void HideBannerAd();

    engine::Routine LoadAdsSequence();
    void CreateBannerView();
    void LoadBannerAd();
    void DestroyBannerAd();
    void ListenToAdEvents();
    void LoadInterstitialAd();
    void DestroyInterstitialAd();
    void RegisterEventHandlers(const std::shared_ptr<engine::InterstitialAd>& ad);
    void RegisterEventHandlers(const std::shared_ptr<engine::RewardedAd>& ad);
    void LoadRewardedAd();
    void DestroyRewardedAd();
    engine::AdRequest CreateAdRequest() const;
    bool IsAppOpenAdAvailable() const;
    // Network thread: logs the state and hands the rest to the next frame.
    void OnAppStateChanged(engine::AppState state);
    void RequestAndLoadAppOpenAd();
    void DestroyAppOpenAd();
    void ShowAppOpenAd();
    void CreateRectBannerView();
    void LoadRectBannerAd();
    void DestroyRectBannerAd();
    void _mDestroyBannerAd();
    void ListenToMediumAdEvents();

    // The router's two shows for interface bindings and scripts, which take no result.
    void ShowInterstitialAdOp() { ShowInterstitialAd(); }
    void ShowRewardedAdOp() { ShowRewardedAd(); }

    void OpenAdInspector();
    void LogResponseInfo();
    void LogInterstitialResponseInfo();
    void LogRewardedResponseInfo();
    void LogMediumResponseInfo();

private:
    void StartLoadAdsSequence();
    // Tiered mode: the slot of the next load of a kind, and the step after a failed one (true: load
    // again at once).
    static int ChooseSlot(int& index);
    static bool StepAfterFailure(int& index);
    // The two banners log their loads and paid events alike.
    void ListenToLoadedAndPaid(const std::shared_ptr<engine::BannerView>& banner);

    engine::DirectAds* sdk_ = nullptr;
    AdHandover handover_;
    std::weak_ptr<int> life_;  // handover_'s, for the network thread
    int app_state_subscription_ = 0;
};

namespace engine {

// A banner position in scene data: its name ("Top", "Bottom", "TopLeft", ...) or its number; any other
// number anchors the banner at the bottom.
template <>
struct FieldTraits<GoogleAdsManager::BannerPosition> {
    static const char* kind() { return "banner position"; }
    static std::string read(GoogleAdsManager::BannerPosition& v, const nlohmann::json& j, LoadContext&);
    static OrderedJson write(GoogleAdsManager::BannerPosition v);
};

}  // namespace engine
