#pragma once
// The two simulated ad networks as an engine system: it reads the ads file, owns the direct and the
// mediation network and the overlay they show ads on, publishes the run's clock to the networks'
// threads before each frame's hand-overs, runs the direct network's next-frame actions, keeps the
// full-screen ad's countdown, and tells the direct network's application-state notifier when the
// application goes to the background and comes back.
//
//   engine.add_system(std::make_unique<engine::AdNetworks>(ads_file));   // "" = the bundled file
//   engine::AdNetworks* ads = engine::AdNetworks::find();                // null when not installed

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/sdk/adconfig.h"
#include "engine/sdk/addirect.h"
#include "engine/sdk/admediation.h"
#include "engine/sdk/adpresenter.h"

namespace engine {

class AdNetworks : public System {
public:
    // Reads the ads file (empty: the bundled one). The app checks it before the run
    // (AdsConfig::check_file); a file that fails here anyway is logged and the built-in behaviour used.
    explicit AdNetworks(const std::string& ads_file = "");
    explicit AdNetworks(AdsConfig config);
    ~AdNetworks() override;

    // The running engine's ad networks, or null.
    static AdNetworks* find();

    DirectAds& direct() { return *direct_; }
    MediationAds& mediation() { return *mediation_; }
    AdPresenter& presenter() { return presenter_; }
    const AdsConfig& config() const { return config_; }

    void begin_frame() override;
    void after_update() override;
    void application_paused(bool paused) override;

private:
    AdsConfig config_;
    AdPresenter presenter_;
    std::unique_ptr<DirectAds> direct_;
    std::unique_ptr<MediationAds> mediation_;
};

}  // namespace engine
