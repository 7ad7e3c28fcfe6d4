/*
 * Passes the game's ad requests to the mediation network and turns the network's notifications
 * into log lines and a few game actions. Waking finds the network, enabling subscribes the
 * handlers once a run, and start initialises the network and asks for the first interstitial.
 * Notifications come in through the handover, so handlers run on the game thread and stop once
 * this object is destroyed. Opening and closing full-screen ads also writes the app-open flag of
 * GoogleAdsManager, which is the state the two managers share. Without a network the component
 * stays alive, but its requests do nothing beyond logging.
 */
#include "services/adsmanager.h"

#include "engine/sdk/adsystem.h"
#include "services/googleadsmanager.h"
#include "services/remotevalues.h"

// Set by the first copy to wake and cleared when that copy is destroyed, so users must test it for
// null before a call.
AdsManager* AdsManager::Instance = nullptr;

// The names given here are what scene data and interface bindings refer to, so renaming one breaks
// the data that uses it. The shows are bound through their Op forms because those return nothing.
NS_REGISTER(AdsManager) {
    c.field("AppKey", &AdsManager::AppKey);
    c.op("ShowInterstitial", &AdsManager::ShowInterstitialOp);
    c.op("ShowRewardedVideo", &AdsManager::ShowRewardedVideoOp);
    c.op("ShowBannerBottom", &AdsManager::ShowBannerBottom);
    c.op("ShowBannerTop", &AdsManager::ShowBannerTop);
    c.op("DestroyBanner", &AdsManager::DestroyBanner);
    c.op("LoadInterstitial", &AdsManager::LoadInterstitial);
}

namespace {

using engine::Log;
using engine::MediationError;

// The run whose notifications are subscribed: they are never removed, so they are made once a run.
uint64_t g_subscribed_run = 0;

// Puts the mediation tag in front, so these lines can be filtered from the rest of the log.
void script_line(const std::string& s) {
    Log::info(AdsManager::kScriptPrefix + s);
}

// Gives capitalised words, where streaming or std::to_string would give 1 or 0.
const char* flag(bool b) {
    return b ? "True" : "False";
}

// Starts with a comma because it is appended straight to an event name: code 7 with the text "no
// fill" gives ", code :  7, description : no fill".
std::string code_and_description(const MediationError& e) {
    return ", code :  " + std::to_string(e.code) + ", description : " + e.description;
}

// Writes the flag on the other ad manager. That manager may be absent or already destroyed, in
// which case nothing is recorded.
void mark_app_open(bool allowed) {
    if (GoogleAdsManager::Instance) GoogleAdsManager::Instance->canShowAppOpen = allowed;
}

}  // namespace

// Runs before on_enable and start, both of which rely on the network pointer found here. A later
// copy leaves Instance alone but still gets its own pointer. When no ad networks exist the pointer
// stays null, and that is why the requests below test it.
void AdsManager::awake() {
    if (!Instance) Instance = this;
    if (auto* ads = engine::AdNetworks::find()) sdk_ = &ads->mediation();
}

// The subscriptions stay in the network's events, so the handover is cut first: callbacks already
// posted, and those still to come, find the token gone and never touch this object. Only the copy
// that holds Instance clears it.
void AdsManager::on_destroy() {
    handover_.cut();
    if (Instance == this) Instance = nullptr;
}

// The lambda captures a bare `this`, which is usable only because wrap checks the handover's token
// on the game thread just before calling it. The argument types are deduced from both the event
// and the handler, so a pair whose signatures differ does not compile.
template <class... A>
void AdsManager::listen(engine::AdEvent<A...>& event, void (AdsManager::*handler)(A...)) {
    event.add(handover_.wrap([this, handler](A... args) { (this->*handler)(args...); }));
}

// Enabling can happen many times in one run, while subscriptions are never taken back. Comparing
// run ids keeps a second enable from adding every handler again, which would, for example, grant
// one reward twice. A new run has another id and subscribes afresh.
void AdsManager::on_enable() {
    if (!sdk_ || g_subscribed_run == sdk_->run_id()) return;
    // Recorded before subscribing, so the guard above already holds for any later enable in this
    // run.
    g_subscribed_run = sdk_->run_id();
    Subscribe();
}

// Call only with a network present and only once a run, as on_enable does, since nothing here
// checks for either. A new notification needs a handler with the same arguments and one line here.
void AdsManager::Subscribe() {
    auto& e = sdk_->events;
    listen(e.rewarded_video_ad_opened, &AdsManager::RewardedVideoAdOpenedEvent);
    listen(e.rewarded_video_ad_closed, &AdsManager::RewardedVideoAdClosedEvent);
    listen(e.rewarded_video_availability_changed, &AdsManager::RewardedVideoAvailabilityChangedEvent);
    listen(e.rewarded_video_ad_started, &AdsManager::RewardedVideoAdStartedEvent);
    listen(e.rewarded_video_ad_ended, &AdsManager::RewardedVideoAdEndedEvent);
    listen(e.rewarded_video_ad_rewarded, &AdsManager::RewardedVideoAdRewardedEvent);
    listen(e.rewarded_video_ad_show_failed, &AdsManager::RewardedVideoAdShowFailedEvent);
    listen(e.rewarded_video_ad_clicked, &AdsManager::RewardedVideoAdClickedEvent);
    listen(e.rewarded_video_ad_opened_demand_only, &AdsManager::RewardedVideoAdOpenedDemandOnlyEvent);
    listen(e.rewarded_video_ad_closed_demand_only, &AdsManager::RewardedVideoAdClosedDemandOnlyEvent);
    listen(e.rewarded_video_ad_loaded_demand_only, &AdsManager::RewardedVideoAdLoadedDemandOnlyEvent);
    listen(e.rewarded_video_ad_rewarded_demand_only, &AdsManager::RewardedVideoAdRewardedDemandOnlyEvent);
    listen(e.rewarded_video_ad_show_failed_demand_only,
           &AdsManager::RewardedVideoAdShowFailedDemandOnlyEvent);
    listen(e.rewarded_video_ad_clicked_demand_only, &AdsManager::RewardedVideoAdClickedDemandOnlyEvent);
    listen(e.rewarded_video_ad_load_failed_demand_only,
           &AdsManager::RewardedVideoAdLoadFailedDemandOnlyEvent);
    listen(e.offerwall_closed, &AdsManager::OfferwallClosedEvent);
    listen(e.offerwall_opened, &AdsManager::OfferwallOpenedEvent);
    listen(e.offerwall_show_failed, &AdsManager::OfferwallShowFailedEvent);
    listen(e.offerwall_ad_credited, &AdsManager::OfferwallAdCreditedEvent);
    listen(e.get_offerwall_credits_failed, &AdsManager::GetOfferwallCreditsFailedEvent);
    listen(e.offerwall_available, &AdsManager::OfferwallAvailableEvent);
    listen(e.interstitial_ad_ready, &AdsManager::InterstitialAdReadyEvent);
    listen(e.interstitial_ad_load_failed, &AdsManager::InterstitialAdLoadFailedEvent);
    listen(e.interstitial_ad_show_succeeded, &AdsManager::InterstitialAdShowSucceededEvent);
    listen(e.interstitial_ad_show_failed, &AdsManager::InterstitialAdShowFailedEvent);
    listen(e.interstitial_ad_clicked, &AdsManager::InterstitialAdClickedEvent);
    listen(e.interstitial_ad_opened, &AdsManager::InterstitialAdOpenedEvent);
    listen(e.interstitial_ad_closed, &AdsManager::InterstitialAdClosedEvent);
    listen(e.interstitial_ad_ready_demand_only, &AdsManager::InterstitialAdReadyDemandOnlyEvent);
    listen(e.interstitial_ad_load_failed_demand_only, &AdsManager::InterstitialAdLoadFailedDemandOnlyEvent);
    listen(e.interstitial_ad_show_failed_demand_only, &AdsManager::InterstitialAdShowFailedDemandOnlyEvent);
    listen(e.interstitial_ad_clicked_demand_only, &AdsManager::InterstitialAdClickedDemandOnlyEvent);
    listen(e.interstitial_ad_opened_demand_only, &AdsManager::InterstitialAdOpenedDemandOnlyEvent);
    listen(e.interstitial_ad_closed_demand_only, &AdsManager::InterstitialAdClosedDemandOnlyEvent);
    listen(e.banner_ad_loaded, &AdsManager::BannerAdLoadedEvent);
    listen(e.banner_ad_load_failed, &AdsManager::BannerAdLoadFailedEvent);
    listen(e.banner_ad_clicked, &AdsManager::BannerAdClickedEvent);
    listen(e.banner_ad_screen_presented, &AdsManager::BannerAdScreenPresentedEvent);
    listen(e.banner_ad_screen_dismissed, &AdsManager::BannerAdScreenDismissedEvent);
    listen(e.banner_ad_left_application, &AdsManager::BannerAdLeftApplicationEvent);
    listen(e.impression_success, &AdsManager::ImpressionSuccessEvent);
}

// By now on_enable has subscribed the handlers, so notifications caused by init or by the first
// load have somewhere to go.
void AdsManager::start() {
    if (!sdk_) {
        Log::warning("AdsManager: this engine has no mediation ad network; its ads are off");
        return;
    }
    script_line("mediation plugin version " + sdk_->plugin_version());
    script_line("initialising the mediation ad network");
    // Initialisation is requested before the load, since the load is a request to the network
    // being set up with this key. The key itself stays out of the log.
    sdk_->init(AppKey);
    LoadInterstitial();
}

// Logs both directions, True on pausing and False on resuming, and passes the same value to the
// network when there is one.
void AdsManager::on_application_pause(bool paused) {
    script_line(std::string("OnApplicationPause = ") + flag(paused));
    if (sdk_) sdk_->on_application_pause(paused);
}

// ---------------- requests ----------------

bool AdsManager::ShowInterstitial() {
    script_line("ShowInterstitialButtonClicked");
    // Readiness is asked at the moment of the request, and a missing network counts as not ready.
    // True means that the show was requested; whether it succeeded arrives later as a
    // show-succeeded or show-failed notification.
    if (sdk_ && sdk_->is_interstitial_ready()) {
        sdk_->show_interstitial();
        return true;
    }
    script_line("the mediation interstitial is not ready yet");
    // Asks for a load so that a later request may find an ad. The caller gets false at once and is
    // not told when the load ends.
    LoadInterstitial();
    return false;
}

// Works like ShowInterstitial, except that a missing video starts no load here: the request just
// ends with false. The reward is not given here but in RewardedVideoAdRewardedEvent.
bool AdsManager::ShowRewardedVideo() {
    script_line("ShowRewardedVideoButtonClicked");
    if (sdk_ && sdk_->is_rewarded_video_available()) {
        sdk_->show_rewarded_video();
        return true;
    }
    script_line("no mediation rewarded video is available");
    return false;
}

// There is no separate show step for this banner: the load request carries the size and the screen
// edge. The outcome comes back as a banner loaded or load-failed notification.
void AdsManager::ShowBannerBottom() {
    script_line("loadBannerButtonClicked");
    if (sdk_)
        sdk_->load_banner(engine::MediationBannerSize::banner(), engine::MediationBannerPosition::Bottom);
}

// Differs from ShowBannerBottom only in the position passed to the network.
void AdsManager::ShowBannerTop() {
    script_line("loadBannerButtonClicked");
    if (sdk_) sdk_->load_banner(engine::MediationBannerSize::banner(), engine::MediationBannerPosition::Top);
}

void AdsManager::DestroyBanner() {
    script_line("loadBannerButtonClicked");
    if (sdk_) sdk_->destroy_banner();
}

// Called at start, after each successful show and when a requested interstitial was not ready.
// Those calls keep the next ad coming; a failed load is not retried by its own handler.
void AdsManager::LoadInterstitial() {
    script_line("LoadInterstitialButtonClicked");
    if (sdk_) sdk_->load_interstitial();
}

// ---------------- rewarded video ----------------

void AdsManager::RewardedVideoAdOpenedEvent() {
    script_line("I got RewardedVideoAdOpenedEvent");
    // The flag goes down while the video is on screen and comes back up in the closed handler, so
    // the two must stay a pair.
    mark_app_open(false);
}

// Raises the flag again when the video closes, whether or not a reward was given.
void AdsManager::RewardedVideoAdClosedEvent() {
    script_line("I got RewardedVideoAdClosedEvent");
    mark_app_open(true);
}

// Only logged: ShowRewardedVideo asks the network itself, so no availability is stored that could
// grow stale.
void AdsManager::RewardedVideoAvailabilityChangedEvent(bool available) {
    script_line(std::string("I got RewardedVideoAvailabilityChangedEvent, value = ") + flag(available));
}

void AdsManager::RewardedVideoAdStartedEvent() {
    script_line("I got RewardedVideoAdStartedEvent");
}

void AdsManager::RewardedVideoAdEndedEvent() {
    script_line("I got RewardedVideoAdEndedEvent");
}

// The one handler that grants something. The amount and name go to the log only; GiveReward takes
// no arguments, so the size of the network's reward has no effect on what the player gets. Without
// RemoteValues the reward is logged and nothing is granted.
void AdsManager::RewardedVideoAdRewardedEvent(engine::MediationPlacement placement) {
    script_line("I got RewardedVideoAdRewardedEvent, amount = " + std::to_string(placement.reward_amount) +
                " name = " + placement.reward_name);
    if (RemoteValues::Instance) RemoteValues::Instance->GiveReward();
}

// A failed show grants nothing and starts no load; the error is only logged.
void AdsManager::RewardedVideoAdShowFailedEvent(MediationError error) {
    script_line("I got RewardedVideoAdShowFailedEvent" + code_and_description(error));
}

void AdsManager::RewardedVideoAdClickedEvent(engine::MediationPlacement placement) {
    script_line("I got RewardedVideoAdClickedEvent, name = " + placement.reward_name);
}

// The demand-only handlers carry the name of an ad instance and do nothing but log it. Unlike
// their plain counterparts, they leave the app-open flag alone.
void AdsManager::RewardedVideoAdOpenedDemandOnlyEvent(std::string instance) {
    script_line("I got RewardedVideoAdOpenedDemandOnlyEvent for instance: " + instance);
}

void AdsManager::RewardedVideoAdClosedDemandOnlyEvent(std::string instance) {
    script_line("I got RewardedVideoAdClosedDemandOnlyEvent for instance: " + instance);
}

void AdsManager::RewardedVideoAdLoadedDemandOnlyEvent(std::string instance) {
    script_line("I got RewardedVideoAdLoadedDemandOnlyEvent for instance: " + instance);
}

void AdsManager::RewardedVideoAdRewardedDemandOnlyEvent(std::string instance) {
    // A demand-only reward grants nothing.
    script_line("I got RewardedVideoAdRewardedDemandOnlyEvent for instance: " + instance);
}

void AdsManager::RewardedVideoAdShowFailedDemandOnlyEvent(std::string instance, MediationError error) {
    script_line("I got RewardedVideoAdShowFailedDemandOnlyEvent for instance: " + instance +
                code_and_description(error));
}

void AdsManager::RewardedVideoAdClickedDemandOnlyEvent(std::string instance) {
    script_line("I got RewardedVideoAdClickedDemandOnlyEvent for instance: " + instance);
}

void AdsManager::RewardedVideoAdLoadFailedDemandOnlyEvent(std::string instance, MediationError error) {
    script_line("I got RewardedVideoAdLoadFailedDemandOnlyEvent for instance: " + instance +
                code_and_description(error));
}

// ---------------- offerwall ----------------

void AdsManager::OfferwallClosedEvent() {
    // The offerwall handlers write to the log directly, so their lines lack the mediation prefix
    // and a filter on that prefix misses them.
    Log::info("I got OfferwallClosedEvent");
}

void AdsManager::OfferwallOpenedEvent() {
    Log::info("I got OfferwallOpenedEvent");
}

void AdsManager::OfferwallShowFailedEvent(MediationError error) {
    Log::info("I got OfferwallShowFailedEvent" + code_and_description(error));
}

// The network sends the credits as a map of texts. Both entries must be present, otherwise the
// handler returns without a log line; the values are printed as they came, with no conversion to
// numbers.
void AdsManager::OfferwallAdCreditedEvent(std::map<std::string, std::string> credits) {
    auto current = credits.find("credits");
    auto total = credits.find("totalCredits");
    if (current == credits.end() || total == credits.end()) return;
    Log::info("I got OfferwallAdCreditedEvent, current credits = " + current->second +
              " totalCredits = " + total->second);
}

void AdsManager::GetOfferwallCreditsFailedEvent(MediationError error) {
    Log::info("I got GetOfferwallCreditsFailedEvent" + code_and_description(error));
}

void AdsManager::OfferwallAvailableEvent(bool available) {
    Log::info(std::string("I got OfferwallAvailableEvent, value = ") + flag(available));
}

// ---------------- interstitial ----------------

void AdsManager::InterstitialAdReadyEvent() {
    script_line("I got InterstitialAdReadyEvent");
}

void AdsManager::InterstitialAdLoadFailedEvent(MediationError error) {
    script_line("I got InterstitialAdLoadFailedEvent, code: " + std::to_string(error.code) +
                ", description : " + error.description);
}

// The shown ad is used up, so the next one is requested at once, while this one is still on
// screen. That gives the load the length of the ad to finish.
void AdsManager::InterstitialAdShowSucceededEvent() {
    script_line("I got InterstitialAdShowSucceededEvent");
    mark_app_open(false);
    LoadInterstitial();
}

// Starts no load. The next chance is a later ShowInterstitial, which asks for one if none is
// ready.
void AdsManager::InterstitialAdShowFailedEvent(MediationError error) {
    script_line("I got InterstitialAdShowFailedEvent" + code_and_description(error));
}

void AdsManager::InterstitialAdClickedEvent() {
    script_line("I got InterstitialAdClickedEvent");
}

void AdsManager::InterstitialAdOpenedEvent() {
    script_line("I got InterstitialAdOpenedEvent");
}

// Undoes the flag change made when the show succeeded. The next load was already requested there,
// so none is needed here.
void AdsManager::InterstitialAdClosedEvent() {
    script_line("I got InterstitialAdClosedEvent");
    mark_app_open(true);
}

// As with the demand-only videos, these interstitial handlers only log: they neither change the
// app-open flag nor request another load.
void AdsManager::InterstitialAdReadyDemandOnlyEvent(std::string instance) {
    script_line("I got InterstitialAdReadyDemandOnlyEvent for instance: " + instance);
}

void AdsManager::InterstitialAdLoadFailedDemandOnlyEvent(std::string instance, MediationError error) {
    script_line("I got InterstitialAdLoadFailedDemandOnlyEvent for instance: " + instance +
                ", error code: " + std::to_string(error.code) + ",error description : " + error.description);
}

void AdsManager::InterstitialAdShowFailedDemandOnlyEvent(std::string instance, MediationError error) {
    script_line("I got InterstitialAdShowFailedDemandOnlyEvent for instance: " + instance +
                ", error code :  " + std::to_string(error.code) +
                ",error description : " + error.description);
}

void AdsManager::InterstitialAdClickedDemandOnlyEvent(std::string instance) {
    script_line("I got InterstitialAdClickedDemandOnlyEvent for instance: " + instance);
}

void AdsManager::InterstitialAdOpenedDemandOnlyEvent(std::string instance) {
    script_line("I got InterstitialAdOpenedDemandOnlyEvent for instance: " + instance);
}

void AdsManager::InterstitialAdClosedDemandOnlyEvent(std::string instance) {
    script_line("I got InterstitialAdClosedDemandOnlyEvent for instance: " + instance);
}

// ---------------- banner and impressions ----------------

void AdsManager::BannerAdLoadedEvent() {
    script_line("I got BannerAdLoadedEvent");
}

// The failure is only logged, so this manager asks for another banner only when one of the
// ShowBanner methods is called.
void AdsManager::BannerAdLoadFailedEvent(MediationError error) {
    script_line("I got BannerAdLoadFailedEvent, code: " + std::to_string(error.code) +
                ", description : " + error.description);
}

void AdsManager::BannerAdClickedEvent() {
    script_line("I got BannerAdClickedEvent");
}

void AdsManager::BannerAdScreenPresentedEvent() {
    script_line("I got BannerAdScreenPresentedEvent");
}

void AdsManager::BannerAdScreenDismissedEvent() {
    script_line("I got BannerAdScreenDismissedEvent");
}

void AdsManager::BannerAdLeftApplicationEvent() {
    script_line("I got BannerAdLeftApplicationEvent");
}

// Writes two lines for one impression, the short text and then the full data. Both carry a prefix
// of their own, so revenue reports can be told apart from the other mediation lines.
void AdsManager::ImpressionSuccessEvent(engine::ImpressionData impression) {
    Log::info(std::string(kImpressionPrefix) + "I got ImpressionSuccessEvent ToString(): " + impression.text);
    Log::info(std::string(kImpressionPrefix) +
              "I got ImpressionSuccessEvent allData: " + impression.all_data);
}
