/*
 * Turns what the player looks at into quest progress. The ray in update stores the accepted object
 * and its index, and a press passes both to ApplyStep, which changes the scene, the interface and
 * the game manager's carried flags. Those flags in turn decide whether the ray accepts a place. On
 * a revive load, start replays the stored steps through the same ApplyStep with recording off, so
 * play and restore share one description of each step.
 */
#include "game/crosshairraycast.h"

#include <array>

#include "engine/anim/animator.h"
#include "engine/physics/boxcollider.h"
#include "engine/physics/physics.h"
#include "engine/storage/prefs.h"
#include "game/_gamemanager.h"
#include "game/storedkeys.h"
#include "game/ui_manager.h"

NS_REGISTER(CrossHairRayCast) {
    c.field("interactionDistance", &CrossHairRayCast::interactionDistance);
    c.field("HandBtn", &CrossHairRayCast::HandBtn);
    c.field("ProbsObj", &CrossHairRayCast::ProbsObj);
    c.field("DetectObjIndex", &CrossHairRayCast::DetectObjIndex);
    c.field("DrawerObj", &CrossHairRayCast::DrawerObj);
    c.op("HandBtnClick", &CrossHairRayCast::HandBtnClick);
    c.op("ReviveProbsObj", &CrossHairRayCast::ReviveProbsObj);
}

namespace {

// The quest tags by interaction index - 1, in the order the ray compares them.
constexpr std::array<std::string_view, 8> kTags = {"ShotGun", "LightBtn", "Steering", "SteeringPlace",
                                                   "Keys",    "KeyPlace", "FuelTank", "FuelTankPlace"};
// An inclusive index, like kLastObjective: the loops cover 0 to 10, which is 11 markers, and 0 to
// 4, which is 5 objectives.
constexpr int kLastMarker = 10;
constexpr int kLastObjective = 4;

// Null for a missing object as well as for one without a parent.
engine::GameObject* ParentOf(engine::GameObject* o) {
    return engine::alive(o) ? o->parent() : nullptr;
}

void Enable(engine::Component* c, bool on) {
    if (engine::alive(c)) c->set_enabled(on);
}

// Steps 3, 5 and 7: the item leaves the world for its icon, and is carried.
void TakeItem(engine::GameObject* item, engine::GameObject* icon, bool* carried) {
    SetShown(item, false);
    SetShown(icon, true);
    // The carried flag is what later lets the ray accept the item's place.
    if (carried) *carried = true;
}

// Steps 4 and 6: the place's marker goes with the icon, the item shows on the boat, the step's dialog
// opens (unless restoring), the marker moves on and the next item is unlocked with its hint.
void FitItem(engine::GameObject* place, Ui_manager* ui, _GameManager* gm, engine::GameObject* icon,
             engine::GameObject* fitted, void (Ui_manager::*dialog)(), int marker, engine::GameObject* hint,
             engine::Component* unlock) {
    // Hides the parent, not just the place, because the marker hangs there too.
    SetShown(ParentOf(place), false);
    SetShown(icon, false);
    SetShown(fitted, true);
    // The dialog is a member function pointer, null during a restore so that old dialogs do not
    // open again.
    if (ui && dialog) (ui->*dialog)();
    if (!gm) return;
    gm->MoveMarkerTo(marker);
    SetShown(hint, true);
    Enable(unlock, true);
}

}  // namespace

int CrossHairRayCast::IndexOfTag(std::string_view tag) {
    // The position in the table decides the index: "Steering" stands at position 2 and gives 3.
    // Reordering the tags would therefore change which step runs.
    for (size_t i = 0; i < kTags.size(); ++i)
        if (kTags[i] == tag) return static_cast<int>(i) + 1;
    return 0;
}

void CrossHairRayCast::start() {
    if (engine::Prefs::get_int(keys::ReviveFuction) == 1) ReviveProbsObj();
}

void CrossHairRayCast::update() {
    engine::RaycastHit hit;
    if (!engine::Physics::raycast(transform().position(), transform().forward(), interactionDistance, &hit) ||
        !hit.collider)
        return;
    engine::GameObject& obj = hit.collider->game_object();
    const int index = IndexOfTag(obj.tag());
    // A place counts only while its item is carried.
    const _GameManager* gm = _GameManager::instance;
    // Leaves before anything is stored, so a place looked at without its item changes neither the
    // hand nor the object last accepted.
    if ((index == 4 && !(gm && gm->Steering)) || (index == 6 && !(gm && gm->Key)) ||
        (index == 8 && !(gm && gm->Fuel)))
        return;
    if (index == 0) {
        SetShown(HandBtn, false);
        return;
    }
    DetectObjIndex = index;
    SetShown(HandBtn, true);
    DrawerObj = &obj;
}

void CrossHairRayCast::HandBtnClick() {
    // Index 0 means that nothing has been accepted yet.
    if (DetectObjIndex >= 1 && DetectObjIndex <= 8) ApplyStep(DetectObjIndex, DrawerObj, true);
}

void CrossHairRayCast::ReviveProbsObj() {
    Ui_manager* ui = Ui_manager::instance;
    if (ui) {
        SetShown(ui->TextDialog, false);
        if (engine::alive(ui->ControlPanel)) SetShown(&ui->ControlPanel->game_object(), true);
    }
    // The order matters, since later steps override earlier ones. With the first four keys set,
    // the marker goes to 3, 6 and finally 7, and the steering icon shown by step 3 is hidden by
    // step 4.
    for (size_t k = 0; k < keys::Progress.size(); ++k) {
        if (engine::Prefs::get_int(keys::Progress[k]) != 1) continue;
        // A list that is too short gives a null object; the step still applies its changes to the
        // interface and the game manager.
        engine::GameObject* obj = k < ProbsObj.size() ? ProbsObj[k] : nullptr;
        ApplyStep(static_cast<int>(k) + 1, obj, false);
    }
}

void CrossHairRayCast::ApplyStep(int index, engine::GameObject* obj, bool record) {
    Ui_manager* ui = Ui_manager::instance;
    _GameManager* gm = _GameManager::instance;
    // Steps 1 to 7 keep their key: step 1 once it is done, the others before anything else.
    const auto keep = [&] {
        // Step 8 has no key, so the bound keeps the index inside the array.
        if (record && index <= static_cast<int>(keys::Progress.size()))
            engine::Prefs::set_int(keys::Progress[static_cast<size_t>(index) - 1], 1);
    };
    if (index != 1) keep();
    switch (index) {
        case 1:
            SetShown(obj, false);
            if (ui) {
                if (record)
                    ui->GunPicked();
                else
                    SetShown(ui->GunOn, true);  // owned, not in hand: the press brings it out
                ui->GunPick = true;
                // A revive gives back the shotgun taken before: it is owned again (not in hand).
                if (!record && engine::alive(ui->Weapon))
                    engine::call_operation(*ui->Weapon, "GiveWeapon", engine::Value(1));
            }
            keep();
            break;
        case 2:
            if (engine::alive(obj)) {
                // Without its collider the button can no longer be hit by the ray, so the step is
                // not offered a second time.
                Enable(obj->get_component<engine::BoxCollider>(), false);
                Enable(obj->get_component<engine::Animator>(), true);
            }
            if (gm) {
                SetShown(gm->TowerLight, true);
                SetShown(gm->ControlRoomLight, true);
                gm->MoveMarkerTo(3);
            }
            // The dialog belongs to live play only, while objective 3 is shown after a restore as
            // well.
            if (ui && record) ui->WaitforDialog9();
            if (gm) gm->SetObjective(3, true);
            break;
        case 3:
            TakeItem(obj, ui ? ui->Steering : nullptr, gm ? &gm->Steering : nullptr);
            if (gm) {
                // Also clears objective 3, which step 2 had shown.
                for (int i = 0; i <= kLastObjective; ++i) gm->SetObjective(i, false);
                gm->MoveMarkerTo(6);
            }
            break;
        case 4:
            // Passes null for whatever hangs on a missing interface or manager; FitItem copes with
            // those. The marker moves to 7, and the key becomes usable along with its hint.
            FitItem(obj, ui, gm, ui ? ui->Steering : nullptr, gm ? gm->SteeringObjBoat : nullptr,
                    record ? &Ui_manager::WaitforDialog13 : nullptr, 7, gm ? gm->HintKeyobj : nullptr,
                    gm ? gm->EnvKey : nullptr);
            break;
        case 5:
            TakeItem(obj, ui ? ui->Keys : nullptr, gm ? &gm->Key : nullptr);
            if (gm) gm->MoveMarkerTo(8);
            break;
        case 6:
            // Same pattern as step 4, one item further: marker 9, and the fuel tank is unlocked.
            FitItem(obj, ui, gm, ui ? ui->Keys : nullptr, gm ? gm->KeysObjBoat : nullptr,
                    record ? &Ui_manager::WaitforDialog14 : nullptr, 9, gm ? gm->HintFuelobj : nullptr,
                    gm ? gm->EnvFuelTank : nullptr);
            break;
        case 7:
            TakeItem(obj, ui ? ui->Fuel : nullptr, gm ? &gm->Fuel : nullptr);
            if (gm) gm->MoveMarkerTo(10);
            break;
        case 8:
            SetShown(ParentOf(obj), false);
            if (ui) SetShown(ui->Fuel, false);
            if (gm) {
                for (int i = 0; i <= kLastMarker; ++i) gm->SetCheckPoint(i, false);
                SetShown(gm->HintFuelobj, false);
                // Comes last, after the markers and the hint are hidden.
                gm->EndingScene();
            }
            break;
        default:
            break;
    }
}
