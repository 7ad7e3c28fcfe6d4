/*
 * Answers mediation load and show calls by looking up the configured behaviour of the placement
 * and scheduling its outcome with answer_in. An outcome traces and raises its events on the
 * network's thread, and passes changes of the ready flags and of the banner through
 * on_game_thread, so that state stays with the game thread. Shows of both full-screen kinds go
 * through one path that hands a bundle of callbacks to the shared presenter. A closed rewarded
 * video starts the next load, which keeps that cycle going without the game asking.
 */
#include "engine/sdk/admediation.h"

#include "engine/core/log.h"

namespace engine {

namespace {
constexpr const char* kRewardName = "Virtual Item";
constexpr int kRewardAmount = 1;
}  // namespace

MediationAds::MediationAds(const AdsConfig& config, AdPresenter& presenter)
    : AdNetworkBase(AdNet::Mediation, config, presenter) {}

MediationAds::~MediationAds() {
    // Pending answers capture this and raise the events declared in this class. Those members are
    // destroyed before the base destructor runs, so the worker has to stop here.
    worker().stop();
}

void MediationAds::init(const std::string& app_key) {
    // A repeated call after success does nothing, while a call after an empty key tries again.
    if (initialized_) return;
    initialized_ = !app_key.empty();
    if (!initialized_) Log::error("mediation ad network: initialisation failed: no application key");
    // Also runs after a failed initialisation; the load then takes its failure path and leaves
    // only trace entries.
    load_rewarded_video();
}

void MediationAds::load_interstitial() {
    trace(AdKind::Interstitial, "load", kInterstitialPlacement);
    AdBehaviour b = behaviour(AdKind::Interstitial, kInterstitialPlacement);
    // Decided at the time of the call: an initialisation that succeeds before the answer arrives
    // does not rescue this load.
    if (!initialized_) b.fill = false, b.code = kCodeNotInitialised, b.message = "The SDK is not initialised";
    answer_in(b.latency, [this, b] {
        if (!b.fill) {
            trace(AdKind::Interstitial, "failed", kInterstitialPlacement);
            events.interstitial_ad_load_failed.raise(MediationError{b.code, b.message});
            return;
        }
        // Handed over before the event is raised, so whatever a handler passes to the game thread
        // in response is handed over after the flag change.
        on_game_thread([this] { interstitial_ready_ = true; });
        trace(AdKind::Interstitial, "loaded", kInterstitialPlacement);
        events.interstitial_ad_ready.raise();
    });
}

void MediationAds::load_rewarded_video() {
    trace(AdKind::Rewarded, "load", kRewardedPlacement);
    AdBehaviour b = behaviour(AdKind::Rewarded, kRewardedPlacement);
    // No code or message is set, because a failed rewarded load raises no event.
    if (!initialized_) b.fill = false;
    answer_in(b.latency, [this, b] {
        if (!b.fill) {
            trace(AdKind::Rewarded, "failed", kRewardedPlacement);
            return;
        }
        on_game_thread([this] { rewarded_available_ = true; });
        trace(AdKind::Rewarded, "loaded", kRewardedPlacement);
        events.rewarded_video_availability_changed.raise(true);
    });
}

ImpressionData MediationAds::impression(AdKind kind, const char* placement) {
    std::string id = next_response_id();
    ImpressionData d;
    d.text = "auctionId: " + id + ", adUnit: " + ad_kind_name(kind) + ", placement: " + placement;
    d.all_data = std::string("{\"auctionId\":\"") + id + "\",\"adUnit\":\"" + ad_kind_name(kind) +
                 "\",\"placement\":\"" + placement + "\"}";
    return d;
}

// Even with no delay the failure goes through answer_in, so handlers run on the network's thread
// and not inside the show call. The event is captured by reference and the placement as a bare
// pointer, so both must outlive the queued answer.
void MediationAds::fail_show(AdKind kind, const char* placement, AdEvent<MediationError>& event,
                             MediationError error) {
    answer_in(0, [this, kind, placement, &event, error] {
        trace(kind, "showfailed", placement);
        event.raise(error);
    });
}

bool MediationAds::present(AdKind kind, const char* placement, bool pays, AdEvent<MediationError>& failed,
                           std::function<void()> opened, std::function<void()> rewarded,
                           std::function<void()> closed) {
    AdBehaviour b = behaviour(kind, placement);
    AdPresenter::Presentation p;
    p.net = AdNet::Mediation;
    p.kind = kind;
    p.unit = placement;
    // A rewarded ad that is not watched closes halfway and pays nothing: a duration of 30 gives 15
    // seconds. Other kinds run their full duration whatever the watched setting.
    p.seconds = kind == AdKind::Rewarded && !b.watched ? b.duration * 0.5 : b.duration;
    p.pays = pays && b.watched;
    // The impression is built here, not when the ad opens, so a refused presentation uses up a
    // response id too.
    p.opened = [this, kind, placement, opened, data = impression(kind, placement)] {
        trace(kind, "opened", placement);
        opened();
        trace(kind, "impression", placement);
        events.impression_success.raise(data);
    };
    p.rewarded = std::move(rewarded);
    p.closed = [this, kind, placement, closed] {
        trace(kind, "closed", placement);
        closed();
    };
    if (presenter().present(worker(), std::move(p))) return true;
    fail_show(kind, placement, failed, {kCodeShowFailed, "Another ad is showing"});
    return false;
}

void MediationAds::show_interstitial() {
    trace(AdKind::Interstitial, "show", kInterstitialPlacement);
    auto& failed = events.interstitial_ad_show_failed;
    if (!interstitial_ready_)
        return fail_show(AdKind::Interstitial, kInterstitialPlacement, failed,
                         {kCodeNoAdsToShow, "No ads to show"});
    auto opened = [this] {
        events.interstitial_ad_opened.raise();
        events.interstitial_ad_show_succeeded.raise();
    };
    auto closed = [this] { events.interstitial_ad_closed.raise(); };
    // The flag is cleared only when the presenter accepts. An interstitial refused because another
    // ad is showing stays ready for a later attempt.
    if (present(AdKind::Interstitial, kInterstitialPlacement, false, failed, opened, nullptr, closed))
        interstitial_ready_ = false;
}

void MediationAds::show_rewarded_video() {
    trace(AdKind::Rewarded, "show", kRewardedPlacement);
    auto& failed = events.rewarded_video_ad_show_failed;
    if (!rewarded_available_)
        return fail_show(AdKind::Rewarded, kRewardedPlacement, failed, {kCodeNoAdsToShow, "No ads to show"});
    auto opened = [this] {
        events.rewarded_video_ad_opened.raise();
        events.rewarded_video_ad_started.raise();
        // Subscribers hear of the lost availability once the ad opens; the flag behind
        // is_rewarded_video_available is cleared separately, when the presenter accepts the show.
        events.rewarded_video_availability_changed.raise(false);
    };
    auto rewarded = [this] {
        events.rewarded_video_ad_ended.raise();
        trace(AdKind::Rewarded, "rewarded", kRewardedPlacement);
        events.rewarded_video_ad_rewarded.raise(
            MediationPlacement{kRewardedPlacement, kRewardName, kRewardAmount});
    };
    auto closed = [this] {
        events.rewarded_video_ad_closed.raise();
        // The network loads the next rewarded video itself.
        on_game_thread([this] { load_rewarded_video(); });
    };
    if (present(AdKind::Rewarded, kRewardedPlacement, true, failed, opened, rewarded, closed))
        rewarded_available_ = false;
}

void MediationAds::load_banner(MediationBannerSize size, MediationBannerPosition position) {
    trace(AdKind::Banner, "load", kBannerPlacement);
    if (banner_slot_) presenter().remove_banner(banner_slot_);
    AdPlacement where;
    where.anchor =
        position == MediationBannerPosition::Top ? AdPlacement::Anchor::Top : AdPlacement::Anchor::Bottom;
    where.width = static_cast<float>(size.width);
    where.height = static_cast<float>(size.height);
    banner_slot_ = presenter().add_banner(AdNet::Mediation, AdKind::Banner, where);
    AdBehaviour b = behaviour(AdKind::Banner, kBannerPlacement);
    if (!initialized_) b.fill = false, b.code = kCodeNotInitialised, b.message = "The SDK is not initialised";
    // The generation ties the answer to its own banner. If two loads are made in a row, with
    // generations 1 and 2, the first answer finds 2 and leaves the second banner alone until its
    // own answer comes. The comparison runs on the game thread, where the counter changes.
    answer_in(b.latency, [this, b, gen = ++banner_generation_] {
        if (!b.fill) {
            trace(AdKind::Banner, "failed", kBannerPlacement);
            events.banner_ad_load_failed.raise(MediationError{b.code, b.message});
            return;
        }
        on_game_thread([this, gen] {
            if (gen == banner_generation_ && banner_slot_) presenter().set_banner_visible(banner_slot_, true);
        });
        trace(AdKind::Banner, "loaded", kBannerPlacement);
        events.banner_ad_loaded.raise();
    });
}

void MediationAds::destroy_banner() {
    trace(AdKind::Banner, "destroy", kBannerPlacement);
    if (banner_slot_) presenter().remove_banner(banner_slot_);
    // An answer still on its way now finds no slot and a newer generation, so it shows nothing.
    banner_slot_ = 0;
    ++banner_generation_;
}

bool MediationAds::banner_on_screen() const {
    // The slot is tested first, so the presenter is not asked about 0, which stands for no banner.
    return banner_slot_ && presenter().banner_visible(banner_slot_);
}

void MediationAds::on_application_pause(bool paused) {
    presenter().hold(AdNet::Mediation, paused);
}

}  // namespace engine
