/*
 * Turns remote settings into a choice between two ad managers and forwards every ad request by
 * that choice. The first fetch subscribes a handler, and its answer reaches ApplyRemoteSettings
 * later, so requests made before then run on the field values the object was loaded with. A server
 * answer writes identifiers and switches first and enables the managers last; reversing this would
 * enable them with the old identifiers. Show and hide requests read the switches afresh at each
 * call, so a later answer changes the routing at once.
 */
#include "services/remotevalues.h"

#include "engine/sdk/remoteconfig.h"
#include "services/adsmanager.h"
#include "services/googleadsmanager.h"

RemoteValues* RemoteValues::Instance = nullptr;

// The strings are the names by which fields and operations are reached at run time, the way
// GiveReward below reaches another component's operation. A renamed method can keep its string,
// and then callers by name notice nothing.
NS_REGISTER(RemoteValues) {
    c.field("AdManager", &RemoteValues::AdManager);
    c.field("AdmobManager", &RemoteValues::AdmobManager);
    c.field("AdsStatus", &RemoteValues::AdsStatus);
    c.field("Priority", &RemoteValues::Priority);
    c.field("revision", &RemoteValues::revision);
    c.field("isHML", &RemoteValues::isHML);
    c.op("ShowBanner", &RemoteValues::ShowBanner);
    c.op("HideBanner", &RemoteValues::HideBanner);
    c.op("ShowLoadingAd", &RemoteValues::ShowLoadingAd);
    c.op("HideLoadingAd", &RemoteValues::HideLoadingAd);
    c.op("AdmobOnly", &RemoteValues::AdmobOnly);
    c.op("ShowInterstitial", &RemoteValues::ShowInterstitial);
    c.op("ShowRewardedVideo", &RemoteValues::ShowRewardedVideo);
    c.op("ShowISinterstitial", &RemoteValues::ShowISinterstitial);
    c.op("showISrewarded", &RemoteValues::showISrewarded);
    c.op("ShowISBanner", &RemoteValues::ShowISBanner);
    c.op("HideISBanner", &RemoteValues::HideISBanner);
    c.op("GiveReward", &RemoteValues::GiveReward);
    c.op("FetchRemoteConfiguration", &RemoteValues::FetchRemoteConfiguration);
    c.op("GetServerPlacementInfoResponse", &RemoteValues::GetServerPlacementInfoResponse);
}

namespace {
// Null stands for both no current engine and no such service, so callers need to test one pointer
// only.
engine::RemoteConfig* settings_service() {
    engine::Engine* e = engine::Engine::current();
    return e ? e->system<engine::RemoteConfig>() : nullptr;
}
}  // namespace

// Instance stays with the first copy until that copy's on_destroy clears it; only then can a later
// awake take it.
void RemoteValues::awake() {
    if (!Instance) Instance = this;
    engine::dont_destroy_on_load(&game_object());
}

void RemoteValues::start() {
    FetchRemoteConfiguration();
}

void RemoteValues::on_destroy() {
    // The subscribed handler holds a bare pointer to this object, so it has to be removed before
    // the object goes. Zero means nothing is subscribed.
    if (subscription_)
        if (auto* rc = settings_service()) rc->unsubscribe(subscription_);
    subscription_ = 0;
    // A second copy being destroyed must not clear the pointer to the first.
    if (Instance == this) Instance = nullptr;
}

void RemoteValues::FetchRemoteConfiguration() {
    // The method is also a registered operation, so it can be called on an inactive object; it
    // then neither subscribes nor fetches.
    if (!game_object().active_in_hierarchy()) return;
    engine::RemoteConfig* rc = settings_service();
    if (!rc) {
        engine::Log::warning("RemoteValues: no remote-settings service; the ad switches keep their defaults");
        return;
    }
    // The service completes on the game thread (it hands its answer over itself).
    if (subscription_) rc->unsubscribe(subscription_);
    // Subscribing comes before the fetch so that even an immediate answer finds the handler. The
    // earlier subscription is dropped first, otherwise a second fetch would apply one answer
    // twice.
    subscription_ = rc->subscribe([this](int origin) { ApplyRemoteSettings(ConfigResponse{origin}); });
    rc->fetch(engine::UserAttributes{}, engine::AppAttributes{});
    engine::Log::info("Fetched Settings");
}

void RemoteValues::ApplyRemoteSettings(const ConfigResponse& response) {
    switch (response.requestOrigin) {
        case engine::RemoteConfig::kOriginFetched:
            GetServerPlacementInfoResponse();
            EnableManagers();
            break;
        case engine::RemoteConfig::kOriginDefaults:
            // Only the switches are reset; identifiers keep what they hold. With these values ads
            // are allowed and the direct manager is asked first.
            Priority = 0;
            AdsStatus = false;
            revision = false;
            isHML = false;
            EnableManagers();
            break;
        default:  // cached values, or anything else: nothing changes
            break;
    }
}

void RemoteValues::GetServerPlacementInfoResponse() {
    engine::RemoteConfig* rc = settings_service();
    if (!rc) return;
    // Each identifier keeps its slot's value when its key is absent.
    auto text = [&](const char* key, AdUnitIds* ids, int slot) {
        // The slot's present value is passed as the default, which is how an absent key leaves it
        // unchanged. Without a direct manager the key is still read and the result dropped.
        std::string current = ids ? (*ids)[slot] : std::string();
        std::string v = rc->get_string(key, current);
        if (ids) (*ids)[slot] = v;
    };
    GoogleAdsManager* m = AdmobManager;
    // Only slots 0 and 1 are set remotely; the third identifier of each kind stays as configured.
    text("HCP_no", m ? &m->AdmobInterstitialIds : nullptr, 0);
    text("MCP_no", m ? &m->AdmobInterstitialIds : nullptr, 1);
    text("Rewarded_Android_HCP_no", m ? &m->AdmobRewardedId : nullptr, 0);
    text("Rewarded_Android_MCP_no", m ? &m->AdmobRewardedId : nullptr, 1);
    text("Banner_Android_HCP_no", m ? &m->bannerId : nullptr, 0);
    text("Banner_Android_MCP_no", m ? &m->bannerId : nullptr, 1);
    // Unlike the identifiers, the switches fall back to fixed values: if Priority was 2 and the
    // next answer lacks its key, it becomes 0.
    isHML = rc->get_bool("Android_AdsHML", false);
    Priority = rc->get_int("Android_Priority", 0);
    AdsStatus = rc->get_bool("Android_Ads", false);
    revision = rc->get_bool("Android_Ads_Revi_11", false);
}

void RemoteValues::EnableManagers() {
    // Each manager is tested separately, so a scene with only one of them still gets that one
    // enabled.
    if (engine::alive(AdmobManager)) AdmobManager->set_enabled(true);
    if (engine::alive(AdManager)) AdManager->set_enabled(true);
}

void RemoteValues::ShowBanner() {
    if (guarded()) return;
    // A banner has no fallback, because ShowBannerAd returns nothing to test. Priority 1 therefore
    // goes to the direct manager here, although full-screen ads ask mediation first under 1.
    if (Priority == 2) {
        if (engine::alive(AdManager)) AdManager->ShowBannerBottom();
    } else if (engine::alive(AdmobManager)) {
        AdmobManager->ShowBannerAd();
    }
}

void RemoteValues::HideBanner() {
    if (guarded()) return;
    // This must stay the same test as in ShowBanner, or the hide would go to the manager that is
    // not showing the banner.
    if (Priority == 2) {
        if (engine::alive(AdManager)) AdManager->DestroyBanner();
    } else if (engine::alive(AdmobManager)) {
        AdmobManager->HideBannerAd();
    }
}

void RemoteValues::ShowLoadingAd() {
    if (guarded()) return;
    // The loading banner exists only in the direct manager, so Priority is not consulted.
    if (engine::alive(AdmobManager)) AdmobManager->ShowRectBannerAd();
}

void RemoteValues::HideLoadingAd() {
    if (guarded()) return;
    if (engine::alive(AdmobManager)) AdmobManager->HideRectBannerAd();
}

void RemoteValues::AdmobOnly() {
    if (guarded()) return;
    // The result is ignored: if the direct manager has nothing to show, mediation is not tried,
    // whatever Priority says.
    if (engine::alive(AdmobManager)) AdmobManager->ShowInterstitialAd();
}

namespace {
// The full-screen routing: the first source asked that answers true is showing one.
template <class Direct, class Mediation>
void route(int priority, Direct direct, Mediation mediation) {
    // The second source is called only after the first answers false, so one request cannot start
    // two ads. With priority 0 and no direct ad ready, direct() gives false and mediation() runs;
    // if that fails too, the caller is not told.
    if (priority == 2) {
        mediation();
    } else if (priority == 1) {
        if (!mediation()) direct();
    } else {
        if (!direct()) mediation();
    }
}
}  // namespace

void RemoteValues::ShowInterstitial() {
    if (guarded()) return;
    // A manager that is not alive makes its lambda answer false, which route treats like an ad
    // that is not ready, so the other source gets its turn.
    route(
        Priority, [this] { return engine::alive(AdmobManager) && AdmobManager->ShowInterstitialAd(); },
        [this] { return engine::alive(AdManager) && AdManager->ShowInterstitial(); });
}

void RemoteValues::ShowRewardedVideo() {
    if (guarded()) return;
    route(
        Priority, [this] { return engine::alive(AdmobManager) && AdmobManager->ShowRewardedAd(); },
        [this] { return engine::alive(AdManager) && AdManager->ShowRewardedVideo(); });
}

void RemoteValues::ShowISinterstitial() {
    if (engine::alive(AdManager)) AdManager->ShowInterstitial();
}

void RemoteValues::showISrewarded() {
    if (engine::alive(AdManager)) AdManager->ShowRewardedVideo();
}

void RemoteValues::ShowISBanner() {
    if (engine::alive(AdManager)) AdManager->ShowBannerBottom();
}

void RemoteValues::HideISBanner() {
    if (engine::alive(AdManager)) AdManager->DestroyBanner();
}

void RemoteValues::GiveReward() {
    // The level's interface manager, found by its class name: the active scene's first, else the
    // surviving objects'. No interface manager, no revive.
    engine::Engine* e = engine::Engine::current();
    if (!e) return;
    for (engine::Scene* s : e->loaded_scenes())
        for (const auto& o : s->objects()) {
            // A destroyed object can still be in the scene's list, and without this test it could
            // swallow the reward.
            if (o->destroyed()) continue;
            if (engine::Component* ui = o->get_component("Ui_manager")) {
                // The call goes by name, so this file needs no header of the interface class.
                // Returning right after it gives the reward once, even if several scenes hold such
                // a component.
                engine::call_operation(*ui, "GiveReward");
                return;
            }
        }
}
