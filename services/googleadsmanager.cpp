/*
 * Loads, shows and replaces the ads of the direct ad network: a standard banner, a medium
 * rectangle, an interstitial, a rewarded video and an app-open ad. awake finds the network, start
 * initialises it once per run, and its completion starts a routine that requests the formats a few
 * seconds apart. Callbacks reach the game thread through handover_ and are dropped after
 * on_destroy; the app-state subscription checks life_ instead. Closing an interstitial, rewarded
 * or app-open ad requests its successor. In tiered mode a failed banner, interstitial or rewarded
 * load moves that format's index on to the next identifier.
 */
#include "services/googleadsmanager.h"

#include <charconv>

#include "engine/core/wallclock.h"
#include "engine/sdk/adsystem.h"
#include "services/remotevalues.h"

GoogleAdsManager* GoogleAdsManager::Instance = nullptr;
bool GoogleAdsManager::_isInitialized = false;

NS_REGISTER(GoogleAdsManager) {
    c.field("bannerPos", &GoogleAdsManager::bannerPos);
    c.field("bannerId", &GoogleAdsManager::bannerId);
    c.field("currentBanner", &GoogleAdsManager::currentBanner);
    c.field("AdmobInterstitialIds", &GoogleAdsManager::AdmobInterstitialIds);
    c.field("currentInterstitial", &GoogleAdsManager::currentInterstitial);
    c.field("AdmobRewardedId", &GoogleAdsManager::AdmobRewardedId);
    c.field("currentRewarded", &GoogleAdsManager::currentRewarded);
    c.field("AdmobAppOpenAdId", &GoogleAdsManager::AdmobAppOpenAdId);
    c.field("MediumBannerID", &GoogleAdsManager::MediumBannerID);
    c.field("canShowAppOpen", &GoogleAdsManager::canShowAppOpen);
    c.field("APPOPEN_TIMEOUT", &GoogleAdsManager::APPOPEN_TIMEOUT);
    // The two shows are registered under their plain names but bound to the Op forms, because the
    // shows themselves return a bool.
    c.op("ShowInterstitialAd", &GoogleAdsManager::ShowInterstitialAdOp);
    c.op("ShowRewardedAd", &GoogleAdsManager::ShowRewardedAdOp);
    c.op("ShowRectBannerAd", &GoogleAdsManager::ShowRectBannerAd);
    c.op("HideRectBannerAd", &GoogleAdsManager::HideRectBannerAd);
    c.op("ShowBannerAd", &GoogleAdsManager::ShowBannerAd);
    c.op("HideBannerAd", &GoogleAdsManager::HideBannerAd);
    c.op("LoadBannerAd", &GoogleAdsManager::LoadBannerAd);
    c.op("DestroyBannerAd", &GoogleAdsManager::DestroyBannerAd);
    c.op("LoadInterstitialAd", &GoogleAdsManager::LoadInterstitialAd);
    c.op("DestroyInterstitialAd", &GoogleAdsManager::DestroyInterstitialAd);
    c.op("LoadRewardedAd", &GoogleAdsManager::LoadRewardedAd);
    c.op("DestroyRewardedAd", &GoogleAdsManager::DestroyRewardedAd);
    c.op("RequestAndLoadAppOpenAd", &GoogleAdsManager::RequestAndLoadAppOpenAd);
    c.op("DestroyAppOpenAd", &GoogleAdsManager::DestroyAppOpenAd);
    c.op("ShowAppOpenAd", &GoogleAdsManager::ShowAppOpenAd);
    c.op("LoadRectBannerAd", &GoogleAdsManager::LoadRectBannerAd);
    c.op("DestroyRectBannerAd", &GoogleAdsManager::DestroyRectBannerAd);
    c.op("OpenAdInspector", &GoogleAdsManager::OpenAdInspector);
    c.op("LogResponseInfo", &GoogleAdsManager::LogResponseInfo);
    c.op("LogInterstitialResponseInfo", &GoogleAdsManager::LogInterstitialResponseInfo);
    c.op("LogRewardedResponseInfo", &GoogleAdsManager::LogRewardedResponseInfo);
    c.op("LogMediumResponseInfo", &GoogleAdsManager::LogMediumResponseInfo);
}

namespace {

using engine::Log;

// The index of a name is the value of its BannerPosition: read stores the index and write looks
// the name up by value, so reordering this list would change what scene data means.
const char* const kPositionNames[] = {"Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight"};

// The run whose `_isInitialized` the static holds, and the run in which an initialisation has been
// asked for (a second copy starting before it completes does not ask again).
uint64_t g_initialized_run = 0;
uint64_t g_initializing_run = 0;

// A number as the log lines write it: whole numbers without a fraction, others in their shortest form.
std::string number_text(double v) {
    // The longest shortest-form double takes 24 characters, so the buffer cannot run out and the
    // error code need not be checked. 10.0 becomes "10" and 0.5 becomes "0.5".
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Without response info the text is empty, and the log line simply ends after its colon.
std::string info_text(const engine::ResponseInfo* info) {
    return info ? info->to_string() : std::string();
}

std::string paid_line(const char* what, const engine::AdValue& v) {
    return std::string(what) + " paid " + std::to_string(v.value) + " " + v.currency_code + ".";
}

// Without a RemoteValues the answer is false, and ChooseSlot then uses the last identifier alone.
bool tiered() {
    return RemoteValues::Instance && RemoteValues::Instance->isHML;
}

// Scene data may hold any integer, so a value outside 0 to 5 falls back to Bottom. Values inside
// are cast directly, which needs both enums to number their positions alike.
engine::AdPosition anchor_of(GoogleAdsManager::BannerPosition p) {
    int v = static_cast<int>(p);
    return v >= 0 && v <= 5 ? static_cast<engine::AdPosition>(v) : engine::AdPosition::Bottom;
}

}  // namespace

namespace engine {

// Takes an integer or an exact, case-sensitive name: "Bottom" gives 1. Integers are not
// range-checked here, as anchor_of deals with odd ones later. On an error `v` keeps its former
// value.
std::string FieldTraits<GoogleAdsManager::BannerPosition>::read(GoogleAdsManager::BannerPosition& v,
                                                                const nlohmann::json& j, LoadContext&) {
    if (j.is_number_integer()) {
        v = static_cast<GoogleAdsManager::BannerPosition>(j.get<int>());
        return {};
    }
    if (j.is_string())
        for (int i = 0; i < 6; ++i)
            if (j.get<std::string>() == kPositionNames[i]) {
                v = static_cast<GoogleAdsManager::BannerPosition>(i);
                return {};
            }
    return fields::type_error(j,
                              "a banner position (Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight)");
}

OrderedJson FieldTraits<GoogleAdsManager::BannerPosition>::write(GoogleAdsManager::BannerPosition v) {
    int i = static_cast<int>(v);
    // A value without a name is written as its number, so 9 is read back as 9.
    if (i >= 0 && i < 6) return kPositionNames[i];
    return i;
}

}  // namespace engine

// ---------------- start-up ----------------

void GoogleAdsManager::awake() {
    if (auto* ads = engine::AdNetworks::find()) sdk_ = &ads->direct();
    // Taken here, on the game thread, because OnAppStateChanged runs on the network's thread and
    // copies this member instead of asking handover_ there.
    life_ = handover_.life();
    // `_isInitialized` is static and outlives a run. Without this comparison a second run in the
    // same process would still find it true, and start would never initialise the network.
    if (sdk_ && sdk_->run_id() != g_initialized_run) {
        // A new run: the network has not been initialised yet.
        _isInitialized = false;
        g_initialized_run = sdk_->run_id();
    }
    // Only the first copy is kept across scenes. What stops a second copy from initialising again
    // is the test in start, not this one.
    if (!Instance) {
        Instance = this;
        engine::dont_destroy_on_load(&game_object());
    }
}

void GoogleAdsManager::start() {
    if (!sdk_) {
        Log::warning("GoogleAdsManager: this engine has no direct ad network; its ads are off");
        return;
    }
    if (_isInitialized || g_initializing_run == sdk_->run_id()) return;
    // Set before the request goes out, so a copy that starts while the answer is still on its way
    // returns above.
    g_initializing_run = sdk_->run_id();
    // Both settings are made before initialize, so they are in place before the loading sequence
    // requests its first ad.
    sdk_->set_pause_on_background(true);
    sdk_->set_request_configuration(engine::RequestConfiguration{{"SIMULATOR", kTestDeviceId}});
    sdk_->initialize(handover_.wrap([this](std::optional<engine::InitializationStatus> status) {
        // An empty status leaves `_isInitialized` false and starts no loading. The run stays
        // marked as asked, so start does not ask again in it.
        if (!status) return;
        _isInitialized = true;
        StartLoadAdsSequence();
    }));
}

void GoogleAdsManager::StartLoadAdsSequence() {
    start_routine("LoadAdsSequence", LoadAdsSequence());
}

void GoogleAdsManager::on_destroy() {
    // Cut first, so that a callback still queued, or one set off by letting go of the ads below,
    // cannot start a new load on a component that is going away.
    handover_.cut();
    // A subscription of 0 means none was made: the sequence subscribes only at its end, and the
    // manager may go before that.
    if (sdk_ && app_state_subscription_) sdk_->app_state_changed.remove(app_state_subscription_);
    app_state_subscription_ = 0;
    // What the manager holds goes with it (a banner's place on screen included).
    _bannerView.reset();
    _mbannerView.reset();
    _interstitialAd.reset();
    _rewardedAd.reset();
    appOpenAd.reset();
    if (Instance == this) Instance = nullptr;
}

// Counted from the start of the routine, the banner is requested after about 2 seconds, the
// rectangle after 4, the interstitial after 6, and the rewarded and app-open ads after 8.
engine::Routine GoogleAdsManager::LoadAdsSequence() {
    co_await engine::wait_seconds(2);
    LoadBannerAd();
    co_await engine::wait_seconds(2);
    LoadRectBannerAd();
    // Unlike CreateBannerView, creating the rectangle does not hide it, so it is hidden here until
    // ShowRectBannerAd is called.
    HideRectBannerAd();
    co_await engine::wait_seconds(2);
    LoadInterstitialAd();
    co_await engine::wait_seconds(2);
    LoadRewardedAd();
    RequestAndLoadAppOpenAd();
    // The test on the handle keeps a second pass through the sequence from subscribing twice,
    // which would answer each return to the foreground twice.
    if (sdk_ && !app_state_subscription_)
        app_state_subscription_ =
            sdk_->app_state_changed.add([this](engine::AppState s) { OnAppStateChanged(s); });
}

// ---------------- tiered identifiers ----------------

int GoogleAdsManager::ChooseSlot(int& index) {
    // Outside tiered mode the last slot is used whatever the scene says, and it is stored as well
    // as returned: an index of 0 becomes 2.
    if (!tiered())
        index = AdUnitIds::Length - 1;
    else if (index < 0 || index >= AdUnitIds::Length)
        index = 0;  // a scene value out of range starts the chain again
    return index;
}

// Moves 0 to 1 and 1 to 2 with true, meaning "try again"; from 2 it goes back to 0 with false.
// Callers reload only on true, so a chain ends after the last identifier. A successful load leaves
// the index alone, so the next load begins with the identifier that last worked.
bool GoogleAdsManager::StepAfterFailure(int& index) {
    if (index < AdUnitIds::Length - 1) {
        ++index;
        return true;
    }
    index = 0;
    return false;
}

// ---------------- standard banner ----------------

void GoogleAdsManager::CreateBannerView() {
    if (!sdk_) return;
    // The old view goes before the new one is made, so the manager never holds two standard
    // banners.
    DestroyBannerAd();
    int slot = ChooseSlot(currentBanner);
    _bannerView = sdk_->create_banner_view(bannerId[slot], engine::AdSize::banner(), anchor_of(bannerPos));
    // The listeners are attached before LoadBannerAd sends the request, so its outcome finds them
    // in place.
    ListenToAdEvents();
    // A new view starts hidden, even when it replaces a visible one; ShowBannerAd reveals it.
    _bannerView->hide();
}

void GoogleAdsManager::LoadBannerAd() {
    if (!sdk_) return;
    // The identifier is fixed when a view is created, so moving to another slot takes a new view,
    // not just a new request. The test above matters because CreateBannerView makes no view
    // without a network.
    CreateBannerView();
    _bannerView->load(engine::AdRequest::Builder().build());
}

void GoogleAdsManager::DestroyBannerAd() {
    if (!_bannerView) return;
    // reset only drops this reference, so the view is told to end explicitly before it is let go.
    _bannerView->destroy();
    _bannerView.reset();
}

void GoogleAdsManager::ListenToAdEvents() {
    if (!_bannerView) return;
    ListenToLoadedAndPaid(_bannerView);
    // Weak, because the handler is stored in the view itself: a shared pointer there would keep
    // the view alive through its own handler list.
    std::weak_ptr<engine::BannerView> view = _bannerView;
    _bannerView->on_load_failed.add(handover_.wrap([this, view](engine::AdError) {
        // Only the banner held now walks on to the next identifier.
        if (view.lock() != _bannerView || !tiered()) return;
        // LoadBannerAd destroys the view whose failure is being handled. The handler survives this
        // because AdHandover runs a copy of it held by the posted task.
        if (StepAfterFailure(currentBanner)) LoadBannerAd();
    }));
}

// Serves both the standard banner and the rectangle, so their log lines read alike. Load failures
// are left to ListenToAdEvents, since only the standard banner has further identifiers to try.
void GoogleAdsManager::ListenToLoadedAndPaid(const std::shared_ptr<engine::BannerView>& banner) {
    std::weak_ptr<engine::BannerView> view = banner;
    banner->on_loaded.add(handover_.wrap([view] {
        if (auto v = view.lock())
            Log::info("Banner view loaded an ad with response : " + info_text(v->response_info()));
    }));
    banner->on_paid.add(handover_.wrap([](engine::AdValue v) { Log::info(paid_line("Banner view", v)); }));
}

void GoogleAdsManager::ShowBannerAd() {
    if (_bannerView) _bannerView->show();
}

void GoogleAdsManager::HideBannerAd() {
    if (_bannerView) _bannerView->hide();
}

// ---------------- medium rectangle ----------------

void GoogleAdsManager::CreateRectBannerView() {
    if (!sdk_) return;
    _mDestroyBannerAd();
    // Below the pause control and the health at the upper left, above the move stick: it covers no
    // control of the level's interface.
    _mbannerView = sdk_->create_banner_view(MediumBannerID, engine::AdSize::medium_rectangle(), 25, 100);
    ListenToMediumAdEvents();
}

void GoogleAdsManager::LoadRectBannerAd() {
    if (!sdk_) return;
    // The rectangle has a single identifier, so an existing view is kept and merely sent a new
    // request.
    if (!_mbannerView) CreateRectBannerView();
    _mbannerView->load(engine::AdRequest::Builder().build());
}

void GoogleAdsManager::DestroyRectBannerAd() {
    _mDestroyBannerAd();
}

void GoogleAdsManager::_mDestroyBannerAd() {
    if (!_mbannerView) return;
    _mbannerView->destroy();
    _mbannerView.reset();
}

void GoogleAdsManager::ListenToMediumAdEvents() {
    if (_mbannerView) ListenToLoadedAndPaid(_mbannerView);
}

void GoogleAdsManager::ShowRectBannerAd() {
    if (_mbannerView) _mbannerView->show();
}

void GoogleAdsManager::HideRectBannerAd() {
    if (_mbannerView) _mbannerView->hide();
}

// ---------------- interstitial ----------------

void GoogleAdsManager::LoadInterstitialAd() {
    if (!sdk_) return;
    // The held ad is given up before its successor arrives, so until the load succeeds
    // ShowInterstitialAd has nothing to show.
    DestroyInterstitialAd();
    engine::AdRequest request = engine::AdRequest::Builder().build();
    int slot = ChooseSlot(currentInterstitial);
    sdk_->load_interstitial(
        AdmobInterstitialIds[slot], request,
        handover_.wrap(
            [this](std::shared_ptr<engine::InterstitialAd> ad, std::optional<engine::AdError> error) {
                if (ad && !error) {
                    Log::info("Interstitial ad loaded with response : " + info_text(ad->response_info()));
                    // Two loads can overlap, for instance when a show is requested while one is
                    // under way. The ad of the earlier answer is then destroyed before being
                    // replaced; the comparison spares the ad just delivered.
                    if (_interstitialAd != ad) DestroyInterstitialAd();
                    _interstitialAd = ad;
                    RegisterEventHandlers(ad);
                    return;
                }
                if (!tiered()) return;
                // When slot 0 fails the index becomes 1 and AdmobInterstitialIds[1] is requested.
                // When slot 2 fails the index returns to 0 and no request follows until someone
                // calls for a load again.
                if (StepAfterFailure(currentInterstitial)) LoadInterstitialAd();
                Log::info("Interstitial ad failed to load an ad with error : " +
                          (error ? error->to_string() : ""));
            }));
}

void GoogleAdsManager::DestroyInterstitialAd() {
    if (!_interstitialAd) return;
    _interstitialAd->destroy();
    _interstitialAd.reset();
}

// True means an ad was told to show. On false a new load has been started, so a later call may
// succeed; nothing is shown by itself when that load completes.
bool GoogleAdsManager::ShowInterstitialAd() {
    if (_interstitialAd && _interstitialAd->can_show()) {
        canShowAppOpen = false;
        _interstitialAd->show();
        return true;
    }
    LoadInterstitialAd();
    return false;
}

void GoogleAdsManager::RegisterEventHandlers(const std::shared_ptr<engine::InterstitialAd>& ad) {
    ad->on_paid.add(handover_.wrap([](engine::AdValue v) { Log::info(paid_line("Interstitial ad", v)); }));
    ad->on_opened.add(handover_.wrap([this] { canShowAppOpen = false; }));
    // A closed ad is spent: LoadInterstitialAd destroys it and requests the next, so one can be
    // ready before the game asks again.
    ad->on_closed.add(handover_.wrap([this] {
        canShowAppOpen = true;
        LoadInterstitialAd();
    }));
}

// ---------------- rewarded ----------------

void GoogleAdsManager::LoadRewardedAd() {
    if (!sdk_) return;
    DestroyRewardedAd();
    engine::AdRequest request = engine::AdRequest::Builder().build();
    int slot = ChooseSlot(currentRewarded);
    sdk_->load_rewarded(
        AdmobRewardedId[slot], request,
        handover_.wrap([this](std::shared_ptr<engine::RewardedAd> ad, std::optional<engine::AdError> error) {
            if (ad && !error) {
                Log::info("Rewarded ad loaded with response : " + info_text(ad->response_info()));
                // As with interstitials, an overlapping load may already have delivered an ad,
                // which must be destroyed before its pointer is overwritten.
                if (_rewardedAd != ad) DestroyRewardedAd();
                _rewardedAd = ad;
                RegisterEventHandlers(ad);
                return;
            }
            Log::info("Rewarded ad failed to load an ad with error : " + (error ? error->to_string() : ""));
            // The mode is tested first, so outside tiered mode the index is not moved and no retry
            // follows.
            if (tiered() && StepAfterFailure(currentRewarded)) LoadRewardedAd();
        }));
}

void GoogleAdsManager::DestroyRewardedAd() {
    if (!_rewardedAd) return;
    _rewardedAd->destroy();
    _rewardedAd.reset();
}

// True says only that the video was told to show. The reward comes later through the callback, so
// callers must not grant anything on this result.
bool GoogleAdsManager::ShowRewardedAd() {
    if (_rewardedAd && _rewardedAd->can_show()) {
        canShowAppOpen = false;
        _rewardedAd->show(handover_.wrap([](engine::Reward reward) {
            Log::info("Rewarded ad granted a reward: " + number_text(reward.amount) + " " + reward.type);
            // The amount and type are only logged; GiveReward is called the same way whatever they
            // are, and skipped when no RemoteValues exists.
            if (RemoteValues::Instance) RemoteValues::Instance->GiveReward();
        }));
        return true;
    }
    LoadRewardedAd();
    return false;
}

void GoogleAdsManager::RegisterEventHandlers(const std::shared_ptr<engine::RewardedAd>& ad) {
    ad->on_paid.add(handover_.wrap([](engine::AdValue v) { Log::info(paid_line("Rewarded ad", v)); }));
    ad->on_closed.add(handover_.wrap([this] {
        canShowAppOpen = true;
        LoadRewardedAd();
    }));
}

// ---------------- app-open ----------------

engine::AdRequest GoogleAdsManager::CreateAdRequest() const {
    return engine::AdRequest::Builder().add_keyword(kAppOpenKeyword).build();
}

void GoogleAdsManager::RequestAndLoadAppOpenAd() {
    if (!sdk_) return;
    // This format has one identifier and no tiers: a failed load is logged and not retried by the
    // callback.
    DestroyAppOpenAd();
    sdk_->load_app_open(
        AdmobAppOpenAdId, engine::ScreenOrientation::Portrait, CreateAdRequest(),
        handover_.wrap([this](std::shared_ptr<engine::AppOpenAd> ad, std::optional<engine::AdError> error) {
            // The error is tested before the ad, so an ad that arrives together with an error is
            // not kept.
            if (error) {
                Log::info("App open ad failed to load with error: " + error->message);
                return;
            }
            if (!ad) {
                Log::info("App open ad failed to load.");
                return;
            }
            Log::info("App Open ad loaded. Please background the app and return.");
            if (appOpenAd != ad) DestroyAppOpenAd();
            appOpenAd = ad;
            // The lifetime is counted from the moment the ad is handed over on the game thread,
            // not from the request.
            appOpenExpireTime = engine::WallClock::now() + APPOPEN_TIMEOUT;
            ad->on_opened.add(handover_.wrap([] { Log::info("App open ad opened."); }));
            ad->on_closed.add(handover_.wrap([this] {
                Log::info("App open ad closed.");
                // Replaces the ad just shown; the new one gets its own expiry time when it
                // arrives.
                RequestAndLoadAppOpenAd();
            }));
            ad->on_impression_recorded.add(
                handover_.wrap([] { Log::info("App open ad recorded an impression."); }));
            ad->on_clicked.add(handover_.wrap([] { Log::info("App open ad recorded a click."); }));
            ad->on_failed_to_show.add(handover_.wrap(
                [](engine::AdError e) { Log::info("App open ad failed to show with error: " + e.message); }));
            ad->on_paid.add(handover_.wrap([](engine::AdValue v) {
                Log::info(std::string("App open ad received a paid event.") +
                          " (currency: " + v.currency_code + ", value: " + std::to_string(v.value));
            }));
        }));
}

void GoogleAdsManager::DestroyAppOpenAd() {
    if (!appOpenAd) return;
    appOpenAd->destroy();
    appOpenAd.reset();
}

// An ad must be held, ready according to the network, and younger than its timeout; at the exact
// moment of expiry it no longer counts. The expiry time survives DestroyAppOpenAd, which does no
// harm because the pointer is tested first.
bool GoogleAdsManager::IsAppOpenAdAvailable() const {
    return appOpenAd && appOpenAd->can_show() && appOpenExpireTime &&
           engine::WallClock::now() < *appOpenExpireTime;
}

void GoogleAdsManager::OnAppStateChanged(engine::AppState state) {
    // On the network's thread: only the log line (handed over with the delivery) and the executor.
    Log::info(std::string("App State is ") + engine::app_state_name(state));
    sdk_->run_next_frame([this, life = life_, state] {
        // The manager may be destroyed between the notification and this frame. `life` is the
        // lambda's own copy, so it can be tested before anything is reached through `this`.
        if (life.expired()) return;
        // Going to the background only leaves the log line; the ad is tried on the return.
        if (state == engine::AppState::Foreground) ShowAppOpenAd();
    });
}

void GoogleAdsManager::ShowAppOpenAd() {
    if (!IsAppOpenAdAvailable()) return;
    // Either flag suppresses the ad, which stays loaded. Without a RemoteValues nothing suppresses
    // it.
    if (RemoteValues::Instance && (RemoteValues::Instance->AdsStatus || RemoteValues::Instance->revision))
        return;
    appOpenAd->show();
}

// ---------------- debugging aids ----------------

void GoogleAdsManager::OpenAdInspector() {
    if (!sdk_) return;
    sdk_->open_ad_inspector(handover_.wrap([](std::optional<engine::AdError> error) {
        // An empty error means the inspector reported no problem, and nothing is logged.
        if (error) Log::info("Ad Inspector failed to open with error: " + error->to_string());
    }));
}

// This and the three methods below log the response info of the ad held now, and stay silent when
// there is no ad or it has no info.
void GoogleAdsManager::LogResponseInfo() {
    if (_bannerView && _bannerView->response_info()) Log::info(_bannerView->response_info()->to_string());
}

void GoogleAdsManager::LogInterstitialResponseInfo() {
    if (_interstitialAd && _interstitialAd->response_info())
        Log::info(_interstitialAd->response_info()->to_string());
}

void GoogleAdsManager::LogRewardedResponseInfo() {
    if (_rewardedAd && _rewardedAd->response_info()) Log::info(_rewardedAd->response_info()->to_string());
}

void GoogleAdsManager::LogMediumResponseInfo() {
    if (_mbannerView && _mbannerView->response_info()) Log::info(_mbannerView->response_info()->to_string());
}
