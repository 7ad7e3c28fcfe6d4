#pragma once
// "Ui_manager": the level's interface. It types the dialog lines that introduce the level and each
// objective (the panel opens, the touch controls go and the monster stands still until OK), runs
// pause, resume, home and replay, the game-over and victory panels, the one revive of a run (paid
// for with a rewarded advertisement, it reloads the level, which rebuilds the quest from the stored
// keys), the gun and torch toggles, and a periodic interstitial announced 3 s ahead by a short ad
// pause dialog.
//
// Advertisements are asked of RemoteValues, progression events of analytics_custom, the weapon in
// hand of the player's weapon selector (by operation name). `instance` is the interface manager of
// the current scene.

#include <string>
#include <vector>

#include "common/weaponlinks.h"
#include "engine/audio/audiosource.h"
#include "engine/core/core.h"
#include "engine/ui/canvasgroup.h"
#include "game/uitypingeffect.h"

class Ui_manager : public engine::Component, public CartridgeDisplay {
public:
    static Ui_manager* instance;

    engine::AudioSource* ClickBtnSound = nullptr;
    engine::GameObject* Loading2 = nullptr;      // loading screen of a revive load
    engine::GameObject* LoadingCross = nullptr;  // loading screen before Home or Replay loads
    engine::GameObject* GameOverPanel = nullptr;
    engine::GameObject* TheEnd = nullptr;     // victory panel
    engine::GameObject* Extralife = nullptr;  // the offer of the run's one revive
    engine::Component* Weapon = nullptr;      // the player's "weaponselector"
    engine::GameObject* Steering = nullptr;   // carried-item icons
    engine::GameObject* Fuel = nullptr;
    engine::GameObject* Keys = nullptr;
    engine::GameObject* GunOff = nullptr;  // shown while the shotgun is in hand
    engine::GameObject* GunOn = nullptr;   // shown while it is put away
    engine::GameObject* TourchOff = nullptr;
    engine::GameObject* TourchOn = nullptr;
    bool GunPick = false;                         // the shotgun was picked up in this run
    engine::CanvasGroup* ControlPanel = nullptr;  // the on-screen touch controls
    std::vector<std::string> Dialog;              // dialog lines 0 to 14
    UiTypingEffect* TypeEffct = nullptr;
    std::vector<engine::GameObject*> Cartiges;  // shotgun cartridge icons
    bool GunEquipt = false;
    engine::GameObject* CartigesPanel = nullptr;
    engine::GameObject* Shotbtn = nullptr;  // the shotgun's fire control
    bool onelifeCheck = false;              // the run's revive was used (set only on a revive load)
    engine::GameObject* TextOkBtn = nullptr;
    engine::GameObject* TextDialog = nullptr;
    bool TextDialogAdsCheck = false;  // the next OK asks for an interstitial
    engine::GameObject* AdsLoadingDialog = nullptr;
    std::string CrossPromoLink;  // a sibling game's store page

    // Dialog lines 1 to 14.
    void WaitforDialog1();
    void WaitforDialog2();
    void WaitforDialog3();
    void WaitforDialog4();
    void WaitforDialog5();
    void WaitforDialog6();
    void WaitforDialog7();
    void WaitforDialog8();
    void WaitforDialog9();
    void WaitforDialog10();
    void WaitforDialog11();
    void WaitforDialog12();
    void WaitforDialog13();
    void WaitforDialog14();
    void waitforControls();
    void TextDialogOkBtn();
    void Waitforads();
    void showads();
    void CancelInovke();
    void PauseBtn();
    void ResumeBtn();
    void hideloadingadsp();
    void HomeBtn();
    void waitformainmenu();
    void ReplyBtn();
    void waitforGameplay();
    void GameOverDialog();
    void TheEndDialog();
    void GiveLife();
    void GiveReward();
    void waitforReviveReset();
    void GunPicked();
    void GunOffBtn();
    void GunOnBtn();
    void TourchOffBtn();
    void TourchOnBtn();
    void ClickSoundBtn();
    void CrossPromGame();
    // The player died of its hit points (the dead-player copy tells): the monster's kill rule, without
    // the monster.
    void PlayerDied();
    void WaitForDeathPanel();

    // The touch controls' group: fully transparent and untouchable, or back.
    void HideControls();
    void ShowControls();

    // CartridgeDisplay, for the weapon selector.
    bool gun_equipped() const override { return GunEquipt; }
    const std::vector<engine::GameObject*>& cartridge_icons() const override { return Cartiges; }

    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    // A full-screen advertisement shows: the level stands still under it (time scale 0, its sounds
    // paused, no kill) until it closes, then goes on as it was.
    bool held_by_ad() const { return adHold_; }

private:
    void HoldForAd();
    void Type(size_t line);
    // Opening a dialog: the controls go, the monster stands, the panel shows.
    void OpenDialog();
    // Lines 4, 6, 10: opened with the OK control hidden; `next` comes 10 s later.
    void TimedDialog(size_t line, const char* next);
    // Lines 5, 7, 11: OK shown, the next OK asks for an interstitial.
    void FollowUpDialog(size_t line);
    // Lines 9, 12, 13, 14.
    void QuestDialog(size_t line);
    void StartPeriodicAds(float first, float period);
    // Home and Replay: progress reset, the loading screen and its advertisement, `then` 5 s later.
    void LeaveLevel(bool unpause_audio, const char* then);
    void StopMonster(bool stopped);
    void CallWeapon(const char* operation);
    // The gun and torch controls, the fire control and the cartridges follow the weapon the player
    // holds, however it came to hand (the controls, the weapon grid, a revive, a ladder).
    void FollowWeapon();

    bool adHold_ = false;
    float scaleBeforeAd_ = 1.0f;
    bool audioPausedBeforeAd_ = false;
    bool leaving_ = false;  // Home or Replay: the next scene is on its way
};
