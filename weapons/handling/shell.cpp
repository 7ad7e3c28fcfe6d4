/*
 * Queues its own removal at the start; each contact then settles the layer and may clink.
 */
#include "weapons/handling/shell.h"

#include <bit>

NS_REGISTER(shell) {
    c.field("waitTime", &shell::waitTime);
    c.field("myAudioSource", &shell::myAudioSource);
    c.field("shellsounds", &shell::shellsounds);
    c.field("desiredmask", &shell::desiredmask);
}

void shell::start() {
    engine::destroy(&game_object(), waitTime);
}

void shell::on_collision_enter(const engine::Collision&) {
    if (desiredmask.value != 0) {
        // The lowest set bit is the layer: a mask of 20 (binary 10100) gives layer 2. An empty
        // mask is skipped above, as it would give the bit width, which is no layer.
        const int layer = std::countr_zero(desiredmask.value);
        if (game_object().layer() != layer) game_object().set_layer(layer);
    }
    if (!myAudioSource || myAudioSource->is_playing() || shellsounds.empty()) return;
    const int k = engine::Random::range(0, static_cast<int>(shellsounds.size()));
    myAudioSource->set_clip(shellsounds[k]);
    myAudioSource->play();
}
