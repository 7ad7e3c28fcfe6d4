/*
 * Simulates an ad network that loads and shows banners and full-screen ads with the outcomes set
 * in the ads config. A request is traced, its behaviour is looked up at once, and the answer is
 * delivered later through answer_in on the network's thread; changes to state that the game also
 * uses are handed back to the game thread. What appears on screen goes through the presenter.
 * Pending answers share ownership of their ad or banner, but hold the network by raw pointer, so
 * the network's destructor must stop the worker first.
 */
#include "engine/sdk/addirect.h"

#include <algorithm>
#include <exception>

#include "engine/core/dispatcher.h"
#include "engine/core/log.h"

namespace engine {

namespace {

constexpr const char* kDomain = "direct";
constexpr const char* kAdapter = "SimulatedDirect";
constexpr const char* kCurrency = "USD";
// Codes for failures raised by the network itself; other load failures take their code from the
// config.
constexpr int kCodeInvalidRequest = 1;
constexpr int kCodeShowFailed = 4;

// What one impression pays, in millionths of the currency.
int64_t paid_value(AdKind kind) {
    // An interstitial's 4000, for example, is 0.004 of the currency.
    switch (kind) {
        case AdKind::Banner:
            return 500;
        case AdKind::Rect:
            return 800;
        case AdKind::Interstitial:
            return 4000;
        case AdKind::Rewarded:
            return 9000;
        case AdKind::AppOpen:
            return 3000;
    }
    return 0;
}

AdError load_error(const AdBehaviour& b) {
    return AdError{b.code, b.message, kDomain};
}

}  // namespace

std::string AdError::to_string() const {
    return "Code: " + std::to_string(code) + ", Message: " + message + ", Domain: " + domain;
}

std::string ResponseInfo::to_string() const {
    return "{ResponseId: " + response_id + ", AdUnit: " + ad_unit + ", Adapter: " + adapter + "}";
}

const char* app_state_name(AppState state) {
    return state == AppState::Background ? "Background" : "Foreground";
}

// ---------------- full-screen ads ----------------

FullScreenAd::FullScreenAd(DirectAds& net, AdKind kind, std::string unit, AdBehaviour behaviour,
                           ResponseInfo info)
    : net_(&net),
      net_alive_(net.lifeline()),
      kind_(kind),
      unit_(std::move(unit)),
      behaviour_(std::move(behaviour)),
      info_(std::move(info)) {}

// Marks the ad so that a later present() is refused; the presenter is not told, so this does not
// take down an ad that is already on screen. A repeated call does nothing and leaves no trace.
void FullScreenAd::destroy() {
    if (destroyed_ || net_alive_.expired()) return;
    net_->trace(kind_, "destroy", unit_);
    destroyed_ = true;
}

// The refusal travels through answer_in like the other answers. The captured `self` keeps the ad
// alive until its handlers have run, even if the game drops it right after the call.
void FullScreenAd::fail_to_show(const std::string& why) {
    auto self = shared_from_this();
    DirectAds* net = net_;
    net->answer_in(0, [self, net, why] {
        net->trace(self->kind_, "showfailed", self->unit_);
        self->on_failed_to_show.raise(AdError{kCodeShowFailed, why, kDomain});
    });
}

void FullScreenAd::present(std::function<void(Reward)> on_reward) {
    // A vanished network means silence, with no event; the refusals below do raise
    // on_failed_to_show.
    if (net_alive_.expired()) return;
    DirectAds* net = net_;
    net->trace(kind_, "show", unit_);
    if (destroyed_) return fail_to_show("The ad has been destroyed.");
    if (shown_) return fail_to_show("The ad has already been shown.");

    auto self = shared_from_this();
    AdPresenter::Presentation p;
    p.net = AdNet::Direct;
    p.kind = kind_;
    p.unit = unit_;
    // The watched setting matters for rewarded ads alone. With duration 5 and watched false, the
    // ad closes after 2.5 seconds and pays no reward; an interstitial with the same entry runs the
    // full 5.
    const bool unwatched = kind_ == AdKind::Rewarded && !behaviour_.watched;
    p.seconds = unwatched ? behaviour_.duration * 0.5 : behaviour_.duration;
    p.pays = kind_ == AdKind::Rewarded && !unwatched;
    // The three handlers own `self`, so the game may let go of the ad while it is showing. Opened,
    // impression and paid are raised in this order.
    p.opened = [self, net] {
        net->trace(self->kind_, "opened", self->unit_);
        self->on_opened.raise();
        net->trace(self->kind_, "impression", self->unit_);
        self->on_impression_recorded.raise();
        net->trace(self->kind_, "paid", self->unit_);
        self->on_paid.raise(AdValue{paid_value(self->kind_), kCurrency});
    };
    p.rewarded = [self, net, on_reward] {
        net->trace(self->kind_, "rewarded", self->unit_);
        if (on_reward) on_reward(Reward{"coins", 10});
    };
    p.closed = [self, net] {
        net->trace(self->kind_, "closed", self->unit_);
        self->on_closed.raise();
    };
    // shown_ is set only once the presenter has accepted the ad, so one refused because another is
    // showing can be tried again later.
    if (!net->presenter().present(net->worker(), std::move(p))) return fail_to_show("Another ad is showing.");
    shown_ = true;
}

// ---------------- banners ----------------

BannerView::BannerView(DirectAds& net, std::string unit, AdSize size, const AdPlacement& where)
    : net_(&net),
      net_alive_(net.lifeline()),
      unit_(std::move(unit)),
      kind_(size == AdSize::medium_rectangle() ? AdKind::Rect : AdKind::Banner) {
    // The slot is taken at construction, before anything is loaded, and is held until destroy() or
    // the destructor gives it back. The kind chosen from the size above decides which config entry
    // and which payment apply.
    slot_ = net.presenter().add_banner(AdNet::Direct, kind_, where);
}

BannerView::~BannerView() {
    // The last owner may be the network's thread: the screen is tidied on the game thread.
    if (destroyed_) return;
    // The job runs when this object is already gone, so it captures copies of the members and not
    // `this`. Locking the lifeline keeps it from calling into a network that has been destroyed in
    // the meantime.
    Dispatcher::post([alive = net_alive_, net = net_, slot = slot_] {
        if (alive.lock()) net->presenter().remove_banner(slot);
    });
}

bool BannerView::on_screen() const {
    return !net_alive_.expired() && net_->presenter().banner_visible(slot_);
}

// A banner appears when it is both wanted and loaded. Since load, show and hide all end up here,
// it makes no difference whether show() comes before or after the load finishes.
void BannerView::refresh() {
    if (net_alive_.expired() || destroyed_) return;
    net_->presenter().set_banner_visible(slot_, visible_ && info_.has_value());
}

void BannerView::load(const AdRequest&) {
    if (destroyed_ || net_alive_.expired()) return;
    DirectAds* net = net_;
    net->trace(kind_, "load", unit_);
    AdBehaviour b = net->behaviour(kind_, unit_);
    // Replaces whatever the config says: a request without a unit fails with latency 0.
    if (unit_.empty()) b = AdBehaviour{false, kCodeInvalidRequest, "Invalid request: no ad unit.", 0};
    ResponseInfo info{net->next_response_id(), unit_, kAdapter};
    auto self = shared_from_this();
    // Numbers the loads so that a late answer cannot overwrite a newer one. If a second load
    // starts before the first is answered, generation_ is 2 when answer 1 arrives, and its
    // response info is dropped; its events are still raised.
    uint64_t gen = ++generation_;
    net->answer_in(b.latency, [self, net, b, info, gen] {
        // A failed load leaves info_ alone, so a banner loaded earlier stays up.
        if (!b.fill) {
            net->trace(self->kind_, "failed", self->unit_);
            self->on_load_failed.raise(load_error(b));
            return;
        }
        DirectAds::on_game_thread([self, info, gen] {
            if (gen != self->generation_ || self->destroyed_) return;
            self->info_ = info;
            self->refresh();
        });
        net->trace(self->kind_, "loaded", self->unit_);
        self->on_loaded.raise();
        net->trace(self->kind_, "impression", self->unit_);
        self->on_impression_recorded.raise();
        net->trace(self->kind_, "paid", self->unit_);
        self->on_paid.raise(AdValue{paid_value(self->kind_), kCurrency});
    });
}

void BannerView::show() {
    if (destroyed_ || net_alive_.expired()) return;
    net_->trace(kind_, "show", unit_);
    visible_ = true;
    refresh();
}

// Keeps the slot and the loaded response, so a later show() brings the banner back without another
// load.
void BannerView::hide() {
    if (destroyed_ || net_alive_.expired()) return;
    net_->trace(kind_, "hide", unit_);
    visible_ = false;
    refresh();
}

void BannerView::destroy() {
    if (destroyed_ || net_alive_.expired()) return;
    net_->trace(kind_, "destroy", unit_);
    net_->presenter().remove_banner(slot_);
    // Stops the destructor from removing the slot a second time, and makes the answer of a pending
    // load leave the screen alone.
    destroyed_ = true;
}

// ---------------- the network ----------------

DirectAds::DirectAds(const AdsConfig& config, AdPresenter& presenter)
    : AdNetworkBase(AdNet::Direct, config, presenter) {}

// Stopped here and not left to the base class, whose destructor runs after this class's members
// are gone; answers still waiting refer to those members through `this`.
DirectAds::~DirectAds() {
    worker().stop();
}

// The flag is set by way of the game thread, while `done` is called directly from the answer, so
// the callback should not assume that it runs on the game thread.
void DirectAds::initialize(std::function<void(std::optional<InitializationStatus>)> done) {
    answer_in(kInitLatency, [this, done] {
        on_game_thread([this] { initialized_ = true; });
        InitializationStatus status;
        status.adapters[kAdapter] = true;
        if (done) done(status);
    });
}

AdPlacement DirectAds::placement(AdSize size, AdPosition position) const {
    AdPlacement p;
    p.width = static_cast<float>(size.width);
    p.height = static_cast<float>(size.height);
    switch (position) {
        case AdPosition::Top:
            p.anchor = AdPlacement::Anchor::Top;
            break;
        case AdPosition::TopLeft:
            p.anchor = AdPlacement::Anchor::TopLeft;
            break;
        case AdPosition::TopRight:
            p.anchor = AdPlacement::Anchor::TopRight;
            break;
        case AdPosition::BottomLeft:
            p.anchor = AdPlacement::Anchor::BottomLeft;
            break;
        case AdPosition::BottomRight:
            p.anchor = AdPlacement::Anchor::BottomRight;
            break;
        default:
            p.anchor = AdPlacement::Anchor::Bottom;
            break;
    }
    return p;
}

// Banners have to be owned by a shared_ptr, because load() calls shared_from_this().
std::shared_ptr<BannerView> DirectAds::create_banner_view(const std::string& unit, AdSize size,
                                                          AdPosition position) {
    return std::shared_ptr<BannerView>(new BannerView(*this, unit, size, placement(size, position)));
}

std::shared_ptr<BannerView> DirectAds::create_banner_view(const std::string& unit, AdSize size, int x,
                                                          int y) {
    // Bottom is a placeholder: the call is made for the size, and the anchor is replaced on the
    // next line.
    AdPlacement p = placement(size, AdPosition::Bottom);
    p.anchor = AdPlacement::Anchor::Custom;
    p.x = static_cast<float>(x);
    p.y = static_cast<float>(y);
    return std::shared_ptr<BannerView>(new BannerView(*this, unit, size, p));
}

// Shared by the three public loads, which pair the ad type with its kind. `done` gets either the
// ad and no error, or null and an error; after a failure the prepared ad is released along with
// the answer.
template <class T>
void DirectAds::load_full_screen(AdKind kind, const std::string& unit, LoadCallback<T> done) {
    trace(kind, "load", unit);
    AdBehaviour b = behaviour(kind, unit);
    if (unit.empty()) b = AdBehaviour{false, kCodeInvalidRequest, "Invalid request: no ad unit.", 0};
    // The object is made now, on the game thread, and handed out only when the load succeeds.
    std::shared_ptr<T> ad(new T(*this, kind, unit, b, ResponseInfo{next_response_id(), unit, kAdapter}));
    answer_in(b.latency, [this, kind, unit, b, ad, done] {
        if (b.fill) {
            trace(kind, "loaded", unit);
            if (done) done(ad, std::nullopt);
        } else {
            trace(kind, "failed", unit);
            if (done) done(nullptr, load_error(b));
        }
    });
}

void DirectAds::load_interstitial(const std::string& unit, const AdRequest&,
                                  LoadCallback<InterstitialAd> done) {
    load_full_screen<InterstitialAd>(AdKind::Interstitial, unit, std::move(done));
}

void DirectAds::load_rewarded(const std::string& unit, const AdRequest&, LoadCallback<RewardedAd> done) {
    load_full_screen<RewardedAd>(AdKind::Rewarded, unit, std::move(done));
}

void DirectAds::load_app_open(const std::string& unit, ScreenOrientation, const AdRequest&,
                              LoadCallback<AppOpenAd> done) {
    load_full_screen<AppOpenAd>(AdKind::AppOpen, unit, std::move(done));
}

void DirectAds::run_next_frame(std::function<void()> action) {
    // Queued on the game thread: at the frame of the delivery being made (network thread), or in the
    // next frame's hand-overs; it runs during the update of the frame after.
    Dispatcher::post([this, action = std::move(action)] { queued_.push_back(action); });
}

void DirectAds::open_ad_inspector(std::function<void(std::optional<AdError>)> done) {
    const auto& ids = request_configuration_.test_device_ids;
    // Decided at the time of the call, so the answer carries a plain bool and does not read the
    // request configuration from the network's thread.
    bool test_device = std::find(ids.begin(), ids.end(), "SIMULATOR") != ids.end();
    answer_in(0, [done, test_device] {
        if (!done) return;
        if (test_device)
            done(std::nullopt);
        else
            done(AdError{0, "The ad inspector opens on test devices only.", kDomain});
    });
}

// Moves the waiting actions one stage on. Having two lists means that an action queued after this
// point waits for the next begin_frame(), even if after_update() has yet to run.
void DirectAds::begin_frame() {
    for (auto& a : queued_) due_.push_back(std::move(a));
    queued_.clear();
}

void DirectAds::after_update() {
    // Moved to a local first, so the loop does not depend on due_ while actions run arbitrary game
    // code.
    auto actions = std::move(due_);
    due_.clear();
    for (auto& a : actions) {
        // Caught for each action separately, so one that throws does not cost the others their
        // turn.
        try {
            a();
        } catch (const std::exception& e) {
            Log::error(std::string("direct ad network: a next-frame action failed: ") + e.what());
        }
    }
}

void DirectAds::application_paused(bool paused) {
    // The setting governs only whether the presenter holds its ads; app_state_changed is raised
    // either way.
    if (pause_on_background_) presenter().hold(AdNet::Direct, paused);
    AppState state = paused ? AppState::Background : AppState::Foreground;
    answer_in(0, [this, state] { app_state_changed.raise(state); });
}

}  // namespace engine
