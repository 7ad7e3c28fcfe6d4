#pragma once
// AdsManager drives the mediation ad network, the second ad source: it initialises the network with
// the application key (scene data; never logged), keeps an interstitial loading, shows interstitials
// and rewarded videos on request, loads and destroys a bottom (or top) banner, tells the network when
// the application pauses and resumes, and listens to every notification the network offers. Two of
// them matter to the game: a rewarded video's reward grants the revive (RemoteValues.GiveReward),
// and a successful interstitial show starts the next interstitial load. The rest are logged.
//
// The network calls back on its own thread; each notification is handed to the game thread first.

#include <map>
#include <string>

#include "engine/core/core.h"
#include "engine/sdk/admediation.h"
#include "services/adhandover.h"

class AdsManager : public engine::Component {
public:
    static AdsManager* Instance;
    static constexpr const char* kScriptPrefix = "[mediation] ";
    static constexpr const char* kImpressionPrefix = "[mediation impression] ";

    std::string AppKey;  // the application key the network is initialised with

    void awake() override;
    void on_enable() override;
    void start() override;
    void on_destroy() override;
    void on_application_pause(bool paused) override;

    // Called by the router (RemoteValues): true when an ad is showing now.
    bool ShowInterstitial();
    bool ShowRewardedVideo();
    void ShowBannerBottom();
    void ShowBannerTop();
    void DestroyBanner();
    void LoadInterstitial();
    // The two shows for interface bindings and scripts, which take no result.
    void ShowInterstitialOp() { ShowInterstitial(); }
    void ShowRewardedVideoOp() { ShowRewardedVideo(); }

    // Notification handlers (game thread).
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdStartedEvent();
    void RewardedVideoAdEndedEvent();
    void RewardedVideoAdRewardedEvent(engine::MediationPlacement placement);
    void RewardedVideoAdShowFailedEvent(engine::MediationError error);
    void RewardedVideoAdClickedEvent(engine::MediationPlacement placement);
    void RewardedVideoAdOpenedDemandOnlyEvent(std::string instance);
    void RewardedVideoAdClosedDemandOnlyEvent(std::string instance);
    void RewardedVideoAdLoadedDemandOnlyEvent(std::string instance);
    void RewardedVideoAdRewardedDemandOnlyEvent(std::string instance);
    void RewardedVideoAdShowFailedDemandOnlyEvent(std::string instance, engine::MediationError error);
    void RewardedVideoAdClickedDemandOnlyEvent(std::string instance);
    void RewardedVideoAdLoadFailedDemandOnlyEvent(std::string instance, engine::MediationError error);
    void OfferwallClosedEvent();
    void OfferwallOpenedEvent();
    void OfferwallShowFailedEvent(engine::MediationError error);
    void OfferwallAdCreditedEvent(std::map<std::string, std::string> credits);
    void GetOfferwallCreditsFailedEvent(engine::MediationError error);
    void OfferwallAvailableEvent(bool available);
    void InterstitialAdReadyEvent();
    void InterstitialAdLoadFailedEvent(engine::MediationError error);
    void InterstitialAdShowSucceededEvent();
    void InterstitialAdShowFailedEvent(engine::MediationError error);
    void InterstitialAdClickedEvent();
    void InterstitialAdOpenedEvent();
    void InterstitialAdClosedEvent();
    void InterstitialAdReadyDemandOnlyEvent(std::string instance);
    void InterstitialAdLoadFailedDemandOnlyEvent(std::string instance, engine::MediationError error);
    void InterstitialAdShowFailedDemandOnlyEvent(std::string instance, engine::MediationError error);
    void InterstitialAdClickedDemandOnlyEvent(std::string instance);
    void InterstitialAdOpenedDemandOnlyEvent(std::string instance);
    void InterstitialAdClosedDemandOnlyEvent(std::string instance);
    void BannerAdLoadedEvent();
    void BannerAdLoadFailedEvent(engine::MediationError error);
    void BannerAdClickedEvent();
    void BannerAdScreenPresentedEvent();
    void BannerAdScreenDismissedEvent();
    void BannerAdLeftApplicationEvent();
    void ImpressionSuccessEvent(engine::ImpressionData impression);

private:
    template <class... A>
    void listen(engine::AdEvent<A...>& event, void (AdsManager::*handler)(A...));
    void Subscribe();

    engine::MediationAds* sdk_ = nullptr;
    AdHandover handover_;
};
