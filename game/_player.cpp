#include "game/_player.h"

#include "engine/physics/collider.h"
#include "game/_gamemanager.h"
#include "game/ui_manager.h"

NS_REGISTER(_Player) {}

namespace {

void HideMarkersUpTo(_GameManager& gm, int last) {
    for (int i = 0; i <= last; ++i) gm.SetCheckPoint(i, false);
}

}  // namespace

void _Player::on_trigger_enter(engine::Collider& other) {
    _GameManager* gm = _GameManager::instance;
    Ui_manager* ui = Ui_manager::instance;
    engine::GameObject& volume = other.game_object();
    const std::string& tag = volume.tag();
    // Every tag is compared: each equal one runs its steps.
    if (tag == "ObjectiveClear") {
        if (gm) gm->SetCheckPoint(0, false);
        volume.set_active(false);
        if (gm) gm->SetCheckPoint(1, true);
        if (ui) ui->WaitforDialog4();
        if (gm) gm->SetObjective(1, true);
    }
    if (tag == "ObjectiveClear1") {
        if (gm) HideMarkersUpTo(*gm, 1);
        volume.set_active(false);
        if (gm) gm->SetCheckPoint(2, true);
        if (ui) ui->WaitforDialog6();
        if (gm) gm->SetObjective(2, true);
    }
    if (tag == "ObjectiveClear2") {
        volume.set_active(false);
        if (ui) ui->WaitforDialog8();
    }
    if (tag == "ObjectiveClear3") {
        if (gm) HideMarkersUpTo(*gm, 3);
        volume.set_active(false);
        if (gm) gm->SetCheckPoint(4, true);
        if (ui) ui->WaitforDialog10();
        if (gm) gm->SetObjective(4, true);
    }
    if (tag == "ObjectiveClear4") {
        if (gm) HideMarkersUpTo(*gm, 4);
        volume.set_active(false);
        if (gm) gm->SetCheckPoint(5, true);
        if (gm && !gm->Steering && ui) ui->WaitforDialog12();
    }
    if (tag == "Waters") engine::Log::info("GameOver");
    if (tag == "HidePlace" && gm) gm->PlayerHide = true;
}

void _Player::on_trigger_exit(engine::Collider&) {
    if (_GameManager* gm = _GameManager::instance) gm->PlayerHide = false;
}
