#include "game/mainmenu.h"

#include "engine/audio/audiolistener.h"
#include "engine/core/jsonfile.h"
#include "engine/platform/platformservices.h"
#include "engine/render/renderer.h"
#include "engine/storage/prefs.h"
#include "game/gamesettings.h"
#include "game/servicecall.h"
#include "game/storedkeys.h"
#include "services/analyticscustom.h"

NS_REGISTER(MainMenu) {
    c.field("ClickBtnSound", &MainMenu::ClickBtnSound);
    c.field("Loading1", &MainMenu::Loading1);
    c.field("MenuSoundOn", &MainMenu::MenuSoundOn);
    c.field("MenuSoundOff", &MainMenu::MenuSoundOff);
    c.field("MenuMusic", &MainMenu::MenuMusic);
    c.field("WolfSound", &MainMenu::WolfSound);
    c.field("LoadingCrosPromo1", &MainMenu::LoadingCrosPromo1);
    c.field("LoadingCrosPromo2", &MainMenu::LoadingCrosPromo2);
    c.field("CrossPromoPanel1", &MainMenu::CrossPromoPanel1);
    c.field("CrossPromoPanel2", &MainMenu::CrossPromoPanel2);
    c.field("CrossPanel", &MainMenu::CrossPanel);
    c.op("PlayBtn", &MainMenu::PlayBtn);
    c.op("ContinuePanelBtn", &MainMenu::ContinuePanelBtn);
    // ContinuePanelBtn schedules this operation by its registered name, so the two spellings must
    // stay the same; the same holds for WaitForWolfHowl.
    c.op("LoadingTime", &MainMenu::LoadingTime);
    c.op("MenusoundOFF", &MainMenu::MenusoundOFF);
    c.op("MenusoundOn", &MainMenu::MenusoundOn);
    c.op("ClickSoundBtn", &MainMenu::ClickSoundBtn);
    c.op("RateUSBtn", &MainMenu::RateUSBtn);
    c.op("MoreGameBtn", &MainMenu::MoreGameBtn);
    c.op("PrivacyPolicy", &MainMenu::PrivacyPolicy);
    c.op("CorssPromotL", &MainMenu::CorssPromotL);
    c.op("CPAnalytics", &MainMenu::CPAnalytics);
    c.op("Exityes", &MainMenu::Exityes);
    c.op("WaitForWolfHowl", &MainMenu::WaitForWolfHowl);
}

namespace {

constexpr const char* kAdDoor = "RemoteValues";
constexpr const char* kLinksAsset = "settings/links.json";
constexpr float kLoadingSeconds = 5.0f;
// The howl comes a whole number of seconds from 5 to 29 after the menu starts.
constexpr int kHowlMin = 5;
// The upper end is exclusive, so 29 is the largest draw.
constexpr int kHowlEnd = 30;

void Show(engine::GameObject* o, bool on) {
    if (engine::alive(o)) o->set_active(on);
}

}  // namespace

void MainMenu::awake() {
    // A missing or broken address file leaves the three link controls without an address.
    links_file_ = engine::asset_label(kLinksAsset);
    engine::Json doc;
    if (engine::Status s = engine::read_json_asset(kLinksAsset, &doc); !s) {
        engine::Log::error("links: " + s.message());
    } else if (!doc.is_object()) {
        engine::Log::error("links: " + links_file_ + ": expected a JSON object");
    } else {
        links_ = std::move(doc);
    }
}

void MainMenu::start() {
    // Coming back from a paused or finished level: sound runs, time runs, full volume.
    engine::AudioListener::set_pause(false);
    engine::Time::set_time_scale(1.0f);
    engine::AudioListener::set_volume(1.0f);

    // A music volume of 0 set in the settings is the toggle's muted state too.
    if (engine::Prefs::get_int(keys::MenuSound) == 1 || GameSettings::music_heard() == 0) {
        Show(MenuSoundOff, false);
        Show(MenuSoundOn, true);
        if (engine::alive(MenuMusic)) MenuMusic->mute = true;
    } else if (engine::alive(MenuMusic)) {
        MenuMusic->mute = false;
    }

    invoke("WaitForWolfHowl", static_cast<float>(engine::Random::range(kHowlMin, kHowlEnd)));

    Show(Loading1, false);

    if (engine::Prefs::get_int(keys::CrossProOnetime) != 0)
        Show(CrossPanel, true);
    else
        engine::Prefs::set_int(keys::CrossProOnetime, 1);

    // Each visit shows the other pair; the loading picture always promotes the other game.
    if (engine::Prefs::get_int(keys::LoadinCrossPro) != 0) {
        Show(CrossPromoPanel2, true);
        Show(LoadingCrosPromo1, true);
        engine::Prefs::set_int(keys::LoadinCrossPro, 0);
    } else {
        Show(CrossPromoPanel1, true);
        Show(LoadingCrosPromo2, true);
        engine::Prefs::set_int(keys::LoadinCrossPro, 1);
    }

    CallIfPresent(kAdDoor, "ShowBanner");
}

void MainMenu::PlayBtn() {
    // Only the seven step keys go to 0; the music, promotion and revive keys keep their values.
    ResetProgress();
}

void MainMenu::ContinuePanelBtn() {
    invoke("LoadingTime", kLoadingSeconds);
    Show(Loading1, true);
    CallIfPresent(kAdDoor, "ShowLoadingAd");
    // Programs not made ready yet (a start without the splash) are, while the loading screen shows.
    if (engine::Renderer* r = engine::Renderer::active()) r->prepare_programs(scenes::GamePlay);
}

void MainMenu::LoadingTime() {
    CallIfPresent(kAdDoor, "HideLoadingAd");
    // A level entered from the menu is a normal start, even when a run ended in the second after a
    // revive load and left the revive flag set.
    if (engine::Prefs::get_int(keys::ReviveFuction) != 0) engine::Prefs::set_int(keys::ReviveFuction, 0);
    engine::SceneManager::load_scene(scenes::GamePlay);
}

void MainMenu::MenusoundOFF() {
    engine::Prefs::set_int(keys::MenuSound, 1);
    Show(MenuSoundOff, false);
    Show(MenuSoundOn, true);
    if (engine::alive(MenuMusic)) MenuMusic->mute = true;
    GameSettings::apply();
}

void MainMenu::MenusoundOn() {
    engine::Prefs::set_int(keys::MenuSound, 0);
    Show(MenuSoundOff, true);
    Show(MenuSoundOn, false);
    if (engine::alive(MenuMusic)) MenuMusic->mute = false;
    // Sound on after the settings' music volume went to 0 brings the music back at full volume.
    if (GameSettings::get(GameSettings::Id::MusicVolume) == 0)
        GameSettings::set(GameSettings::Id::MusicVolume, 100);
    GameSettings::apply();
}

void MainMenu::ClickSoundBtn() {
    if (engine::alive(ClickBtnSound)) ClickBtnSound->play();
}

void MainMenu::OpenLink(const char* key) {
    // Both choices give the end of the same value, so the one test below covers an address file
    // that was not read as well as a missing key. An entry that is not a string is refused too.
    const auto it = links_.is_object() ? links_.find(key) : links_.end();
    if (it == links_.end() || !it->is_string()) {
        engine::Log::error(std::string("links: ") + links_file_ + " has no address \"" + key + "\"");
        return;
    }
    engine::Platform::open_url(it->get<std::string>());
}

void MainMenu::RateUSBtn() {
    OpenLink("store_page");
}

void MainMenu::MoreGameBtn() {
    OpenLink("developer_page");
}

void MainMenu::PrivacyPolicy() {
    OpenLink("privacy_policy");
}

void MainMenu::CorssPromotL(const std::string& rate) {
    // This address comes with the control's binding and does not pass through the links file.
    engine::Platform::open_url(rate);
}

void MainMenu::CPAnalytics(int i) {
    if (analytics_custom::instance)
        analytics_custom::instance->Customevent(i == 0 ? "Grimhollow_CP_Event" : "Duskvane_CP_Event");
}

void MainMenu::Exityes() {
    engine::Platform::quit();
}

void MainMenu::WaitForWolfHowl() {
    // An object that is already active would not become active again, so it is switched off first.
    Show(WolfSound, false);
    Show(WolfSound, true);
}
