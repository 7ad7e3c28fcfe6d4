#include "game/_player.h"

#include "engine/physics/collider.h"
#include "game/_gamemanager.h"
#include "game/ui_manager.h"

NS_REGISTER(_Player) {}

namespace {

void HideMarkersUpTo(_GameManager& gm, int last) {
    for (int i = 0; i <= last; ++i) gm.SetCheckPoint(i, false);
}

// A volume of the walk: the markers before `marker` go and that one shows, the volume goes (so it fires
// once), the dialog opens and the next volume is armed (when there is one).
void Advance(_GameManager* gm, Ui_manager* ui, engine::GameObject& volume, int marker,
             void (Ui_manager::*dialog)(), int next_volume) {
    if (gm) HideMarkersUpTo(*gm, marker - 1);
    volume.set_active(false);
    if (gm) gm->SetCheckPoint(marker, true);
    if (ui && dialog) (ui->*dialog)();
    if (gm && next_volume >= 0) gm->SetObjective(next_volume, true);
}

}  // namespace

void _Player::on_trigger_enter(engine::Collider& other) {
    _GameManager* gm = _GameManager::instance;
    Ui_manager* ui = Ui_manager::instance;
    engine::GameObject& volume = other.game_object();
    const std::string& tag = volume.tag();
    // Every tag is compared: each equal one runs its steps.
    if (tag == "ObjectiveClear") Advance(gm, ui, volume, 1, &Ui_manager::WaitforDialog4, 1);
    if (tag == "ObjectiveClear1") Advance(gm, ui, volume, 2, &Ui_manager::WaitforDialog6, 2);
    if (tag == "ObjectiveClear2") {
        volume.set_active(false);
        if (ui) ui->WaitforDialog8();
    }
    if (tag == "ObjectiveClear3") Advance(gm, ui, volume, 4, &Ui_manager::WaitforDialog10, 4);
    if (tag == "ObjectiveClear4")
        Advance(gm, ui, volume, 5, gm && !gm->Steering ? &Ui_manager::WaitforDialog12 : nullptr, -1);
    if (tag == "Waters") engine::Log::info("GameOver");
    if (tag == "HidePlace" && gm) gm->PlayerHide = true;
}

void _Player::on_trigger_exit(engine::Collider&) {
    if (_GameManager* gm = _GameManager::instance) gm->PlayerHide = false;
}
