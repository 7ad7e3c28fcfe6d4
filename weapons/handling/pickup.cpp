/*
 * Finds the inventory once in start, then gives on the first valid contact; without a live
 * inventory the pickup stays and can be tried again.
 */
#include "weapons/handling/pickup.h"

void Pickup::start() {
    if (!engine::alive(player)) player = engine::find_object("playerController");
    if (player) inventory = player->get_component<weaponselector>();
}

void Pickup::on_trigger_enter(engine::Collider& other) {
    if (taken_ || !other.game_object().compare_tag("Player") || !engine::alive(inventory)) return;
    taken_ = true;
    give(*inventory);
    inventory->playSwithSound();
    engine::destroy(&game_object());
}
