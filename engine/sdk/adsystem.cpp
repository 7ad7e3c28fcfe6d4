/*
 * Binds both ad networks to one configuration and one presenter, so a full-screen ad of either
 * network blocks the other's. The engine's frame hooks then drive them, clock first.
 */
#include "engine/sdk/adsystem.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/sdk/adoverlay.h"

namespace engine {

namespace {
AdsConfig read_config(const std::string& file) {
    AdsConfig c;
    Status s = AdsConfig::load_or_bundled(file, &c);
    if (!s) {
        Log::error("ads: " + s.message() + "; the ad networks use their built-in behaviour");
        // Drops whatever the failed load may have left in `c`.
        c = AdsConfig();
    }
    return c;
}
}  // namespace

AdNetworks::AdNetworks(const std::string& ads_file) : AdNetworks(read_config(ads_file)) {}

// The networks keep references to `config_` and `presenter_`, so they are given the members, never
// the moved-from parameter.
AdNetworks::AdNetworks(AdsConfig config) : config_(std::move(config)) {
    presenter_.set_view(std::make_unique<AdOverlay>(presenter_));
    direct_ = std::make_unique<DirectAds>(config_, presenter_);
    mediation_ = std::make_unique<MediationAds>(config_, presenter_);
}

AdNetworks::~AdNetworks() {
    // The networks' threads stop before the presenter and the configuration they use.
    mediation_.reset();
    direct_.reset();
}

AdNetworks* AdNetworks::find() {
    Engine* e = Engine::current();
    return e ? e->system<AdNetworks>() : nullptr;
}

void AdNetworks::begin_frame() {
    // Read once, so both networks release their due jobs against the same time.
    const double now = Time::unscaled_time_precise();
    direct_->advance(now);
    mediation_->advance(now);
    direct_->begin_frame();
}

void AdNetworks::after_update() {
    direct_->after_update();
    presenter_.update();
}

void AdNetworks::application_paused(bool paused) {
    // The mediation network isn't told here; the game reports pauses to it through
    // `on_application_pause`.
    direct_->application_paused(paused);
}

}  // namespace engine
