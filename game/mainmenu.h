#pragma once
// "MainMenu": runs the main-menu scene. Each visit it restores running audio and time, applies the
// stored music setting, schedules one wolf howl at a random moment, shows the other pair of
// cross-promotion panels than the visit before, and asks for the banner. Its operations serve the
// menu's controls: play (progress reset), continue (loading screen, then the gameplay scene), music
// on and off, rate, more games, privacy policy, cross-promotion links, exit.
//
// Advertisements are asked of the ad door "RemoteValues" by operation name, when one is loaded; the
// addresses of the rate, more-games and privacy controls come from assets/settings/links.json, those
// of the promoted games from the controls' bindings.

#include <string>

#include "engine/audio/audiosource.h"
#include "engine/core/core.h"

class MainMenu : public engine::Component {
public:
    engine::AudioSource* ClickBtnSound = nullptr;  // click sound of the menu's controls
    engine::GameObject* Loading1 = nullptr;        // loading screen
    engine::GameObject* MenuSoundOn = nullptr;     // sound-on control, shown while the music is muted
    engine::GameObject* MenuSoundOff = nullptr;    // sound-off control, shown while the music plays
    engine::AudioSource* MenuMusic = nullptr;
    engine::GameObject* WolfSound = nullptr;  // its sound plays each time it becomes active
    engine::GameObject* LoadingCrosPromo1 = nullptr;
    engine::GameObject* LoadingCrosPromo2 = nullptr;
    engine::GameObject* CrossPromoPanel1 = nullptr;
    engine::GameObject* CrossPromoPanel2 = nullptr;
    engine::GameObject* CrossPanel = nullptr;  // shown on every visit but the first

    // Resets the quest progress; loads nothing.
    void PlayBtn();
    // Shows the loading screen and the loading advertisement; "LoadingTime" follows 5 s later.
    void ContinuePanelBtn();
    // Hides the loading advertisement and loads the gameplay scene.
    void LoadingTime();
    void MenusoundOFF();
    void MenusoundOn();
    void ClickSoundBtn();
    void RateUSBtn();
    void MoreGameBtn();
    void PrivacyPolicy();
    // Opens a promoted game's address (the control's binding carries it).
    void CorssPromotL(const std::string& rate);
    // Reports which promoted game was tapped: 0 the first, any other value the second.
    void CPAnalytics(int i);
    void Exityes();
    // Deactivates and reactivates the wolf howl's object, so its sound starts from the beginning.
    void WaitForWolfHowl();

    void awake() override;
    void start() override;

private:
    void OpenLink(const char* key);
    std::string links_file_;
    engine::Json links_;  // the address file's object; null when it could not be read
};
