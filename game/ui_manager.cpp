/*
 * Runs the level's on-screen flow: typed dialog lines, the weapon and torch controls,
 * advertisements, pausing, leaving, and the panels after death or the ending. Most of it is a
 * chain of delayed calls by operation name, so a name passed to invoke has to match one registered
 * below. start picks between the opening lines and a revive; from then on quest events open
 * dialogs, and TextDialogOkBtn gives control back to the player. Each frame update holds time and
 * sound while a full-screen advertisement shows and matches the controls to the weapon in hand.
 * Time scale and audio pause are shared with the whole game, so the order in which methods set
 * them matters.
 */
#include "game/ui_manager.h"

#include <limits>

#include "engine/audio/audiolistener.h"
#include "engine/nav/navmeshagent.h"
#include "engine/platform/platformservices.h"
#include "engine/sdk/adsystem.h"
#include "engine/storage/prefs.h"
#include "game/_gamemanager.h"
#include "game/ai_controller.h"
#include "game/storedkeys.h"
#include "services/analyticscustom.h"
#include "services/remotevalues.h"

Ui_manager* Ui_manager::instance = nullptr;

NS_REGISTER(Ui_manager) {
    c.field("ClickBtnSound", &Ui_manager::ClickBtnSound);
    c.field("Loading2", &Ui_manager::Loading2);
    c.field("LoadingCross", &Ui_manager::LoadingCross);
    c.field("GameOverPanel", &Ui_manager::GameOverPanel);
    c.field("TheEnd", &Ui_manager::TheEnd);
    c.field("Extralife", &Ui_manager::Extralife);
    // The weapon selector is found by its class name on the object the scene names.
    c.property<engine::GameObject*>(
        "Weapon", [](const Ui_manager& u) { return u.Weapon ? &u.Weapon->game_object() : nullptr; },
        [](Ui_manager& u, engine::GameObject* const& o) {
            u.Weapon = o ? o->get_component("weaponselector") : nullptr;
        });
    c.field("Steering", &Ui_manager::Steering);
    c.field("Fuel", &Ui_manager::Fuel);
    c.field("Keys", &Ui_manager::Keys);
    c.field("GunOff", &Ui_manager::GunOff);
    c.field("GunOn", &Ui_manager::GunOn);
    c.field("TourchOff", &Ui_manager::TourchOff);
    c.field("TourchOn", &Ui_manager::TourchOn);
    c.field("GunPick", &Ui_manager::GunPick);
    c.field("ControlPanel", &Ui_manager::ControlPanel);
    c.field("Dialog", &Ui_manager::Dialog);
    c.field("TypeEffct", &Ui_manager::TypeEffct);
    c.field("Cartiges", &Ui_manager::Cartiges);
    c.field("GunEquipt", &Ui_manager::GunEquipt);
    c.field("CartigesPanel", &Ui_manager::CartigesPanel);
    c.field("Shotbtn", &Ui_manager::Shotbtn);
    c.field("onelifeCheck", &Ui_manager::onelifeCheck);
    c.field("TextOkBtn", &Ui_manager::TextOkBtn);
    c.field("TextDialog", &Ui_manager::TextDialog);
    c.field("TextDialogAdsCheck", &Ui_manager::TextDialogAdsCheck);
    c.field("AdsLoadingDialog", &Ui_manager::AdsLoadingDialog);
    c.field("CrossPromoLink", &Ui_manager::CrossPromoLink);
    c.op("WaitforDialog1", &Ui_manager::WaitforDialog1);
    c.op("WaitforDialog2", &Ui_manager::WaitforDialog2);
    c.op("WaitforDialog3", &Ui_manager::WaitforDialog3);
    c.op("WaitforDialog4", &Ui_manager::WaitforDialog4);
    c.op("WaitforDialog5", &Ui_manager::WaitforDialog5);
    c.op("WaitforDialog6", &Ui_manager::WaitforDialog6);
    c.op("WaitforDialog7", &Ui_manager::WaitforDialog7);
    c.op("WaitforDialog8", &Ui_manager::WaitforDialog8);
    c.op("WaitforDialog9", &Ui_manager::WaitforDialog9);
    c.op("WaitforDialog10", &Ui_manager::WaitforDialog10);
    c.op("WaitforDialog11", &Ui_manager::WaitforDialog11);
    c.op("WaitforDialog12", &Ui_manager::WaitforDialog12);
    c.op("WaitforDialog13", &Ui_manager::WaitforDialog13);
    c.op("WaitforDialog14", &Ui_manager::WaitforDialog14);
    c.op("waitforControls", &Ui_manager::waitforControls);
    c.op("TextDialogOkBtn", &Ui_manager::TextDialogOkBtn);
    c.op("Waitforads", &Ui_manager::Waitforads);
    c.op("showads", &Ui_manager::showads);
    c.op("CancelInovke", &Ui_manager::CancelInovke);
    c.op("PauseBtn", &Ui_manager::PauseBtn);
    c.op("ResumeBtn", &Ui_manager::ResumeBtn);
    c.op("hideloadingadsp", &Ui_manager::hideloadingadsp);
    c.op("HomeBtn", &Ui_manager::HomeBtn);
    c.op("waitformainmenu", &Ui_manager::waitformainmenu);
    c.op("ReplyBtn", &Ui_manager::ReplyBtn);
    c.op("waitforGameplay", &Ui_manager::waitforGameplay);
    c.op("GameOverDialog", &Ui_manager::GameOverDialog);
    c.op("TheEndDialog", &Ui_manager::TheEndDialog);
    c.op("GiveLife", &Ui_manager::GiveLife);
    c.op("GiveReward", &Ui_manager::GiveReward);
    c.op("waitforReviveReset", &Ui_manager::waitforReviveReset);
    c.op("GunPicked", &Ui_manager::GunPicked);
    c.op("GunOffBtn", &Ui_manager::GunOffBtn);
    c.op("GunOnBtn", &Ui_manager::GunOnBtn);
    c.op("TourchOffBtn", &Ui_manager::TourchOffBtn);
    c.op("TourchOnBtn", &Ui_manager::TourchOnBtn);
    c.op("ClickSoundBtn", &Ui_manager::ClickSoundBtn);
    c.op("CrossPromGame", &Ui_manager::CrossPromGame);
    c.op("PlayerDied", &Ui_manager::PlayerDied);
    c.op("WaitForDeathPanel", &Ui_manager::WaitForDeathPanel);
}

namespace {

constexpr float kFirstLineGap = 5.0f;    // lines 0 to 3 follow each other this far apart
constexpr float kControlsAfter = 16.0f;  // the controls of a normal start come this late
constexpr float kFollowUpAfter = 10.0f;  // lines 5, 7 and 11 follow lines 4, 6 and 10
constexpr float kAdWarning = 3.0f;       // the ad pause dialog shows this long before the advertisement
constexpr float kAdPeriod = 60.0f;
constexpr float kResumedAdPeriod = 10.0f;
constexpr float kSceneLoadDelay = 5.0f;  // Home and Replay
constexpr float kReviveResetAfter = 1.0f;
// A death by hit points: the dead-player copy waits before it tells, and the panel comes this much
// later, so that it appears as long after the death as after a kill.
constexpr float kDeathPanelAfter = 1.8f;

// Null when there is no such component or it is no longer alive. Callers ask again at each use
// instead of keeping the pointer, and go on without advertisements when they get null.
RemoteValues* Ads() {
    return RemoteValues::Instance && engine::alive(RemoteValues::Instance) ? RemoteValues::Instance : nullptr;
}

analytics_custom* Analytics() {
    return analytics_custom::instance && engine::alive(analytics_custom::instance)
               ? analytics_custom::instance
               : nullptr;
}

void SetAgentStopped(engine::NavMeshAgent* agent, bool stopped) {
    if (engine::alive(agent)) agent->set_stopped(stopped);
}

// After a dialog's OK the monster leaves the player be this long.
constexpr float kSparedAfterOk = 2.0f;

bool FullScreenAdShowing() {
    engine::AdNetworks* ads = engine::AdNetworks::find();
    return ads && ads->presenter().showing();
}

AI_Controller* Monster() {
    return AI_Controller::instance && engine::alive(AI_Controller::instance) ? AI_Controller::instance
                                                                             : nullptr;
}

}  // namespace

void Ui_manager::awake() {
    // GameOverDialog and TheEndDialog stop time, so a level loaded after them must set the scale
    // back to normal itself.
    engine::Time::set_time_scale(1.0f);
    instance = this;
}

void Ui_manager::on_destroy() {
    // When a new level's manager has already taken over the pointer, the old one must not clear
    // it.
    if (instance == this) instance = nullptr;
}

void Ui_manager::start() {
    engine::AudioListener::set_pause(false);
    // A revive skips the opening lines and the 16 s wait, and shows the OK button at once.
    // onelifeCheck records that the extra life is used, so the next death by hit points ends in
    // GameOverDialog.
    if (engine::Prefs::get_int(keys::ReviveFuction) != 0) {
        invoke("waitforReviveReset", kReviveResetAfter);
        onelifeCheck = true;
        SetShown(TextOkBtn, true);
    } else {
        Type(0);
        invoke("WaitforDialog1", kFirstLineGap);
        invoke("waitforControls", kControlsAfter);
    }
    SetShown(Loading2, false);
    if (analytics_custom* a = Analytics()) a->Progression_Start(0);
}

void Ui_manager::update() {
    HoldForAd();
    FollowWeapon();
}

// Acts only when an advertisement appears or goes away, so the values saved on the first frame are
// not overwritten by the held ones. What a method sets before calling this is what comes back
// afterwards: GameOverDialog sets the scale to 0, 0 is saved, and the level stays stopped once the
// advertisement closes. Methods that ask for an advertisement call this directly, so one that
// shows at once is held without waiting for the next update.
void Ui_manager::HoldForAd() {
    const bool showing = FullScreenAdShowing() && !leaving_;
    if (showing == adHold_) return;
    adHold_ = showing;
    if (showing) {
        scaleBeforeAd_ = engine::Time::time_scale();
        audioPausedBeforeAd_ = engine::AudioListener::paused();
        engine::Time::set_time_scale(0.0f);
        engine::AudioListener::set_pause(true);
    } else {
        engine::Time::set_time_scale(scaleBeforeAd_);
        engine::AudioListener::set_pause(audioPausedBeforeAd_);
    }
}

void Ui_manager::Type(size_t line) {
    // A line number past the end of Dialog types nothing and leaves the present text standing.
    if (engine::alive(TypeEffct) && line < Dialog.size()) TypeEffct->CallTxt(Dialog[line]);
}

void Ui_manager::StopMonster(bool stopped) {
    _GameManager* gm = _GameManager::instance;
    if (gm && engine::alive(gm->Enemy))
        SetAgentStopped(gm->Enemy->get_component<engine::NavMeshAgent>(), stopped);
}

void Ui_manager::OpenDialog() {
    if (engine::alive(ControlPanel)) SetShown(&ControlPanel->game_object(), false);
    // Nobody dies behind a dialog: a chase ends, and the monster leaves the player be until OK.
    if (AI_Controller* monster = Monster()) {
        monster->BreakOffChase();
        monster->HoldOff(std::numeric_limits<float>::infinity());
    }
    StopMonster(true);
    SetShown(TextDialog, true);
}

// Types the first of two lines without an OK button, so the player cannot dismiss the dialog
// before the second one comes 10 s later. The advertisement rounds stop here and start again on
// OK.
void Ui_manager::TimedDialog(size_t line, const char* next) {
    OpenDialog();
    SetShown(TextOkBtn, false);
    Type(line);
    CancelInovke();
    invoke(next, kFollowUpAfter);
}

void Ui_manager::FollowUpDialog(size_t line) {
    SetShown(TextOkBtn, true);
    // Makes the next OK ask for an advertisement, see TextDialogOkBtn.
    TextDialogAdsCheck = true;
    Type(line);
}

void Ui_manager::QuestDialog(size_t line) {
    OpenDialog();
    TextDialogAdsCheck = true;
    Type(line);
    CancelInovke();
}

void Ui_manager::WaitforDialog1() {
    Type(1);
    invoke("WaitforDialog2", kFirstLineGap);
}

void Ui_manager::WaitforDialog2() {
    Type(2);
    invoke("WaitforDialog3", kFirstLineGap);
}

void Ui_manager::WaitforDialog3() {
    Type(3);
}

void Ui_manager::WaitforDialog4() {
    TimedDialog(4, "WaitforDialog5");
}

void Ui_manager::WaitforDialog5() {
    FollowUpDialog(5);
}

void Ui_manager::WaitforDialog6() {
    TimedDialog(6, "WaitforDialog7");
}

void Ui_manager::WaitforDialog7() {
    FollowUpDialog(7);
}

void Ui_manager::WaitforDialog8() {
    OpenDialog();
    CancelInovke();
    Type(8);
}

void Ui_manager::WaitforDialog9() {
    QuestDialog(9);
}

void Ui_manager::WaitforDialog10() {
    TimedDialog(10, "WaitforDialog11");
}

void Ui_manager::WaitforDialog11() {
    FollowUpDialog(11);
}

void Ui_manager::WaitforDialog12() {
    QuestDialog(12);
}

void Ui_manager::WaitforDialog13() {
    QuestDialog(13);
}

void Ui_manager::WaitforDialog14() {
    QuestDialog(14);
}

// Each round is Waitforads followed by showads 3 s later. With 60 s for both values the warning
// appears at 60 s and the advertisement is asked for at 63 s, then at 120 s and 123 s.
void Ui_manager::StartPeriodicAds(float first, float period) {
    invoke_repeating("Waitforads", first, period);
}

void Ui_manager::waitforControls() {
    if (engine::alive(ControlPanel)) SetShown(&ControlPanel->game_object(), true);
    SetShown(TextOkBtn, true);
    StartPeriodicAds(kAdPeriod, kAdPeriod);
}

void Ui_manager::TextDialogOkBtn() {
    StopMonster(false);
    if (AI_Controller* monster = Monster()) monster->HoldOff(kSparedAfterOk);
    if (engine::alive(ControlPanel)) SetShown(&ControlPanel->game_object(), true);
    StartPeriodicAds(kAdPeriod, kAdPeriod);
    if (TextDialogAdsCheck) {
        // Cleared before the request, so one dialog leads to one interstitial however often OK is
        // pressed later.
        TextDialogAdsCheck = false;
        if (RemoteValues* ads = Ads()) ads->ShowInterstitial();
        HoldForAd();
    }
}

void Ui_manager::Waitforads() {
    SetShown(AdsLoadingDialog, true);
    invoke("showads", kAdWarning);
}

void Ui_manager::showads() {
    SetShown(AdsLoadingDialog, false);
    if (RemoteValues* ads = Ads()) ads->AdmobOnly();
    HoldForAd();
}

void Ui_manager::CancelInovke() {
    // Stops the repeating rounds alone; the follow-up lines and scene loads waiting under other
    // names stay scheduled.
    cancel_invoke("Waitforads");
}

void Ui_manager::PauseBtn() {
    // Set before HoldForAd at the end, so the state it saves is "paused" and the sound stays off
    // when the advertisement closes. ResumeBtn turns it on again.
    engine::AudioListener::set_pause(true);
    if (AI_Controller* monster = AI_Controller::instance) SetAgentStopped(monster->AI_Player, true);
    if (RemoteValues* ads = Ads()) {
        ads->ShowInterstitial();
        ads->ShowLoadingAd();
    }
    CancelInovke();
    HoldForAd();
}

void Ui_manager::ResumeBtn() {
    if (AI_Controller* monster = AI_Controller::instance) SetAgentStopped(monster->AI_Player, false);
    engine::AudioListener::set_pause(false);
    // After a resume the rounds come every 10 s, the first one included, instead of every 60 s as
    // after a normal start.
    StartPeriodicAds(kResumedAdPeriod, kResumedAdPeriod);
}

void Ui_manager::hideloadingadsp() {
    if (RemoteValues* ads = Ads()) ads->HideLoadingAd();
}

// Common way out for Home and Replay: `then` names the operation that loads the next scene 5 s
// later, behind the loading picture. The quest progress is wiped in both cases, so the next run
// starts from the first step.
void Ui_manager::LeaveLevel(bool unpause_audio, const char* then) {
    // The level is left: an advertisement shown now does not hold the loading screen's wait.
    if (adHold_) {
        // Ended by hand, because HoldForAd would otherwise see the hold as over on the next update
        // and put back scaleBeforeAd_, which may be 0, over the normal speed set below.
        adHold_ = false;
        engine::AudioListener::set_pause(audioPausedBeforeAd_);
    }
    // Must be set before the interstitial is asked for: from here on HoldForAd treats every
    // advertisement as not showing.
    leaving_ = true;
    engine::Time::set_time_scale(1.0f);
    ResetProgress();
    if (unpause_audio) engine::AudioListener::set_pause(false);
    if (RemoteValues* ads = Ads()) ads->ShowInterstitial();
    SetShown(LoadingCross, true);
    if (RemoteValues* ads = Ads()) ads->ShowLoadingAd();
    invoke(then, kSceneLoadDelay);
}

void Ui_manager::HomeBtn() {
    LeaveLevel(true, "waitformainmenu");
}

void Ui_manager::waitformainmenu() {
    hideloadingadsp();
    engine::SceneManager::load_scene(scenes::MainMenu);
}

// Audio paused before stays paused until the new level starts.
void Ui_manager::ReplyBtn() {
    LeaveLevel(false, "waitforGameplay");
}

void Ui_manager::waitforGameplay() {
    hideloadingadsp();
    engine::SceneManager::load_scene(scenes::GamePlay);
}

void Ui_manager::GameOverDialog() {
    engine::Time::set_time_scale(0.0f);
    SetShown(GameOverPanel, true);
    if (analytics_custom* a = Analytics()) a->Progression_Failed(0, 0);
    if (RemoteValues* ads = Ads()) ads->ShowInterstitial();
    HoldForAd();
}

void Ui_manager::TheEndDialog() {
    engine::Time::set_time_scale(0.0f);
    SetShown(TheEnd, true);
    if (analytics_custom* a = Analytics()) a->Progression_Complete(0, 0);
    if (RemoteValues* ads = Ads()) ads->ShowInterstitial();
    // No further rounds are wanted over the ending panel.
    CancelInovke();
    HoldForAd();
}

// Only asks for the video. The revive itself is done by GiveReward, a separate operation.
void Ui_manager::GiveLife() {
    if (RemoteValues* ads = Ads()) ads->ShowRewardedVideo();
    HoldForAd();
}

void Ui_manager::GiveReward() {
    // Written before the load, because start of the new scene reads it to tell a revive from a
    // normal start. Unlike LeaveLevel this does not call ResetProgress, so the stored quest steps
    // survive the revive.
    engine::Prefs::set_int(keys::ReviveFuction, 1);
    SetShown(Loading2, true);
    engine::SceneManager::load_scene(scenes::GamePlay);
}

// Takes the place of waitforControls in starting the advertisement rounds after a revive, and
// clears the flag so that a later load is a normal start again.
void Ui_manager::waitforReviveReset() {
    StartPeriodicAds(kAdPeriod, kAdPeriod);
    engine::Prefs::set_int(keys::ReviveFuction, 0);
}

// Weapon is held as a plain component, so its operations are reached by name; without a live
// weapon the call is dropped.
void Ui_manager::CallWeapon(const char* operation) {
    if (engine::alive(Weapon)) engine::call_operation(*Weapon, operation);
}

// Runs every frame, so the controls are right even when the weapon changed without a press on
// them; what the button methods below set is an immediate answer that this then confirms or
// corrects. A selector that is not a HeldWeapon leaves their settings standing. Held weapon 2, for
// example, shows the shot button and TourchOn, hides the cartridge panel, and shows GunOn if
// GunPick is set.
void Ui_manager::FollowWeapon() {
    if (!engine::alive(Weapon)) return;
    const auto* selector = dynamic_cast<const HeldWeapon*>(Weapon);
    if (!selector) return;
    constexpr int kTorch = 0, kShotgun = 1;
    const int held = selector->held_weapon();
    const bool gun = held == kShotgun;
    GunEquipt = gun;
    // Each control says what its press does: the shotgun out or away, the torch on or off.
    SetShown(GunOff, gun);
    SetShown(GunOn, !gun && GunPick);
    SetShown(TourchOff, held == kTorch);
    SetShown(TourchOn, held != kTorch);
    SetShown(CartigesPanel, gun);
    // Every weapon but the torch fires.
    SetShown(Shotbtn, held > kTorch);
}

void Ui_manager::GunPicked() {
    SetShown(GunOff, true);
    CallWeapon("ShotGunOn");
    CallWeapon("TorchLightOff");
    SetShown(TourchOn, true);
    SetShown(TourchOff, false);
    SetShown(CartigesPanel, true);
    SetShown(Shotbtn, true);
    GunEquipt = true;
}

// GunEquipt is not touched here; FollowWeapon sets it from the weapon really held.
void Ui_manager::GunOffBtn() {
    SetShown(GunOff, false);
    SetShown(GunOn, true);
    CallWeapon("ShotGunOff");
    SetShown(CartigesPanel, false);
    SetShown(Shotbtn, false);
}

void Ui_manager::GunOnBtn() {
    GunEquipt = true;
    SetShown(GunOff, true);
    SetShown(GunOn, false);
    // Torch and shotgun replace each other in the hand, so bringing out the gun flips the torch
    // control to "on". TourchOnBtn does the reverse for the gun's control.
    if (GunPick) {
        SetShown(TourchOn, true);
        SetShown(TourchOff, false);
    }
    CallWeapon("ShotGunOn");
    SetShown(CartigesPanel, true);
    SetShown(Shotbtn, true);
}

void Ui_manager::TourchOffBtn() {
    GunEquipt = false;
    SetShown(TourchOff, false);
    SetShown(TourchOn, true);
    CallWeapon("TorchLightOff");
    SetShown(CartigesPanel, false);
    SetShown(Shotbtn, false);
}

void Ui_manager::TourchOnBtn() {
    GunEquipt = false;
    SetShown(TourchOff, true);
    SetShown(TourchOn, false);
    // Without a picked gun neither gun control is changed, so the player is not offered a weapon
    // they do not have.
    if (GunPick) {
        SetShown(GunOff, false);
        SetShown(GunOn, true);
    }
    CallWeapon("TorchLightOn");
    SetShown(CartigesPanel, false);
    SetShown(Shotbtn, false);
}

void Ui_manager::ClickSoundBtn() {
    if (engine::alive(ClickBtnSound)) ClickBtnSound->play();
}

void Ui_manager::CrossPromGame() {
    if (!CrossPromoLink.empty()) engine::Platform::open_url(CrossPromoLink);
}

// Makes the panel invisible and unresponsive but leaves its object active, whereas OpenDialog
// deactivates the object. The two are undone separately: ShowControls does not bring back a panel
// that a dialog switched off.
void Ui_manager::HideControls() {
    if (!engine::alive(ControlPanel)) return;
    ControlPanel->alpha = 0.0f;
    ControlPanel->interactable = false;
}

void Ui_manager::ShowControls() {
    if (!engine::alive(ControlPanel)) return;
    ControlPanel->alpha = 1.0f;
    ControlPanel->interactable = true;
}

void Ui_manager::PlayerDied() {
    AI_Controller* monster = AI_Controller::instance;
    // A kill by the monster already runs its own sequence to the same panels.
    if (monster && monster->PlayerDead) return;
    // Marks the death for everything that watches the monster: a repeated PlayerDied returns
    // above, and MonsterVoice stops its steps and roars.
    if (monster) monster->PlayerDead = true;
    HideControls();
    CancelInovke();
    invoke("WaitForDeathPanel", kDeathPanelAfter);
}

// The first death offers the extra life. If it is taken, GiveReward reloads the level, start sets
// onelifeCheck, and the next death comes here to the game-over panel instead.
void Ui_manager::WaitForDeathPanel() {
    if (onelifeCheck)
        GameOverDialog();
    else
        SetShown(Extralife, true);
}
