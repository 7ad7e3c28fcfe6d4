/*
 * Switches the level's scene objects for the quest and plays its two timed sequences, the howl and
 * the ending. Other classes come in through `instance`, which awake sets and on_destroy clears,
 * and use the public fields directly. Game objects are switched through SetShown, so a missing
 * object is skipped, as is a list index out of range. start schedules the howl and EndingScene the
 * victory panel, both through invoke.
 */
#include "game/_gamemanager.h"

#include "engine/ui/canvasgroup.h"
#include "game/ui_manager.h"

_GameManager* _GameManager::instance = nullptr;

NS_REGISTER(_GameManager) {
    c.field("Fuel", &_GameManager::Fuel);
    c.field("Steering", &_GameManager::Steering);
    c.field("Key", &_GameManager::Key);
    c.field("SteeringObjBoat", &_GameManager::SteeringObjBoat);
    c.field("KeysObjBoat", &_GameManager::KeysObjBoat);
    c.field("HintKeyobj", &_GameManager::HintKeyobj);
    c.field("HintFuelobj", &_GameManager::HintFuelobj);
    c.field("Player", &_GameManager::Player);
    c.field("Enemy", &_GameManager::Enemy);
    c.field("CheckPoints", &_GameManager::CheckPoints);
    c.field("ControlRoomLight", &_GameManager::ControlRoomLight);
    c.field("TowerLight", &_GameManager::TowerLight);
    c.field("ObjectiveCollider", &_GameManager::ObjectiveCollider);
    c.field("EnvFuelTank", &_GameManager::EnvFuelTank);
    c.field("EnvKey", &_GameManager::EnvKey);
    c.field("Boat", &_GameManager::Boat);
    c.field("BoatEndingCam", &_GameManager::BoatEndingCam);
    c.field("GauntcallEnding", &_GameManager::GauntcallEnding);
    c.field("PlayerHide", &_GameManager::PlayerHide);
    c.field("WolfSound", &_GameManager::WolfSound);
    c.op("EndingScene", &_GameManager::EndingScene);
    // invoke refers to this operation and the next by these same strings, so a rename has to
    // change both places.
    c.op("WaitForEnd", &_GameManager::WaitForEnd);
    c.op("WaitForWolfHowl", &_GameManager::WaitForWolfHowl);
}

namespace {
constexpr float kEndingSeconds = 8.0f;
// The howl comes a whole number of seconds from 5 to 29 after the level starts.
constexpr int kHowlMin = 5;
constexpr int kHowlEnd = 30;

void SetListEntry(const std::vector<engine::GameObject*>& list, int index, bool on) {
    if (index >= 0 && index < static_cast<int>(list.size())) SetShown(list[static_cast<size_t>(index)], on);
}
}  // namespace

void SetShown(engine::GameObject* o, bool on) {
    if (engine::alive(o)) o->set_active(on);
}

void _GameManager::awake() {
    instance = this;
}

void _GameManager::start() {
    invoke("WaitForWolfHowl", static_cast<float>(engine::Random::range(kHowlMin, kHowlEnd)));
}

// A manager that woke later may already have taken `instance`; the comparison keeps this one's
// destruction from clearing it.
void _GameManager::on_destroy() {
    if (instance == this) instance = nullptr;
}

void _GameManager::SetCheckPoint(int index, bool on) {
    SetListEntry(CheckPoints, index, on);
}

void _GameManager::SetObjective(int index, bool on) {
    SetListEntry(ObjectiveCollider, index, on);
}

// Markers after k stay as they are: k = 2 hides 0 and 1, shows 2 and does not touch 3. k = 0 hides
// none.
void _GameManager::MoveMarkerTo(int k) {
    for (int i = 0; i < k; ++i) SetCheckPoint(i, false);
    SetCheckPoint(k, true);
}

void _GameManager::EndingScene() {
    if (engine::alive(Boat)) Boat->set_enabled(true);
    SetShown(BoatEndingCam, true);
    SetShown(Enemy, false);
    SetShown(Player, false);
    SetShown(GauntcallEnding, true);
    if (Ui_manager* ui = Ui_manager::instance) ui->HideControls();
    invoke("WaitForEnd", kEndingSeconds);
}

void _GameManager::WaitForEnd() {
    if (Ui_manager::instance) Ui_manager::instance->TheEndDialog();
}

void _GameManager::WaitForWolfHowl() {
    // Activating an object that is already active changes nothing, so it goes off first.
    SetShown(WolfSound, false);
    SetShown(WolfSound, true);
}
