/*
 * Recounts the watched names over the whole scene in late_update, after the frame's updates, and
 * logs only the differences from the last count.
 */
#include "weapons/handling/rangeboard.h"

NS_REGISTER(RangeBoard) {
    c.field("GunEquipt", &RangeBoard::GunEquipt);
    c.field("Cartiges", &RangeBoard::Cartiges);
    c.field("watch", &RangeBoard::watch);
    c.op("SetGunEquipt", &RangeBoard::SetGunEquipt);
}

void RangeBoard::late_update() {
    // New entries start at 0, so a name without objects is not logged until one appears.
    counts_.resize(watch.size(), 0);
    std::vector<int> now(watch.size(), 0);
    for (const auto& o : game_object().scene()->objects()) {
        if (o->destroyed()) continue;
        for (size_t i = 0; i < watch.size(); ++i)
            if (o->name() == watch[i]) now[i]++;
    }
    for (size_t i = 0; i < watch.size(); ++i) {
        if (now[i] == counts_[i]) continue;
        counts_[i] = now[i];
        engine::Log::info(watch[i] + " " + std::to_string(now[i]));
    }
}
