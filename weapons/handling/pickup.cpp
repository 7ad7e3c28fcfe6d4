#include "weapons/handling/pickup.h"

#include "engine/audio/audiosource.h"

namespace {
constexpr double kTogetherSeconds = 0.1;  // pickups this close in time share one switch sound
}

void Pickup::start() {
    if (!engine::alive(player)) player = engine::find_object("playerController");
    if (player) inventory = player->get_component<weaponselector>();
}

void Pickup::on_trigger_enter(engine::Collider& other) {
    if (taken_ || !other.game_object().compare_tag("Player") || !engine::alive(inventory)) return;
    taken_ = true;
    give(*inventory);
    // Pickups taken together (a weapon and its ammunition side by side, a frame or two apart) make one
    // sound, not the same clip started twice over itself.
    const engine::AudioSource* source = inventory->myaudioSource;
    const double playing = engine::alive(source) ? source->one_shot_time(inventory->switchsound) : -1;
    if (playing < 0 || playing > kTogetherSeconds) inventory->playSwithSound();
    engine::destroy(&game_object());
}
