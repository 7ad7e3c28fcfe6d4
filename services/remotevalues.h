#pragma once
// RemoteValues: the one door through which the game asks for advertisements. Before its first frame
// it fetches the remote settings; their answer sets the ad unit identifiers of the direct ad manager
// and the four switches (ads off, second "off" switch, priority of the two ad sources, tiered
// identifiers), then enables both ad managers. Requests go to the direct manager, the mediation
// manager, or both in the order Priority gives; a reward from either comes back through GiveReward
// to the level's interface manager. Its object survives scene loads.

#include <string>

#include "engine/core/core.h"

class AdsManager;
class GoogleAdsManager;

// The settings service's answer as the completion handler gets it: where its values came from
// (2 the server, 1 the kept answer, 0 the defaults).
struct ConfigResponse {
    int requestOrigin = 0;
};

class RemoteValues : public engine::Component {
public:
    static RemoteValues* Instance;

    AdsManager* AdManager = nullptr;
    GoogleAdsManager* AdmobManager = nullptr;
    bool AdsStatus = false;  // true: every guarded operation does nothing
    int Priority = 0;        // 2: mediation only; 1: mediation first; anything else: direct first
    bool revision = false;   // the same effect as AdsStatus
    bool isHML = false;      // tiered identifiers in the direct manager

    void awake() override;
    void start() override;
    void on_destroy() override;

    // Guarded: nothing happens while AdsStatus or revision is true.
    void ShowBanner();
    void HideBanner();
    void ShowLoadingAd();
    void HideLoadingAd();
    void AdmobOnly();
    void ShowInterstitial();
    void ShowRewardedVideo();
    // Unguarded doors to the mediation manager.
    void ShowISinterstitial();
    void showISrewarded();
    void ShowISBanner();
    void HideISBanner();

    void GiveReward();
    void FetchRemoteConfiguration();
    void ApplyRemoteSettings(const ConfigResponse& response);
    void GetServerPlacementInfoResponse();

private:
    bool guarded() const { return AdsStatus || revision; }
    void EnableManagers();

    int subscription_ = 0;
};
