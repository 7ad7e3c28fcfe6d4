/*
 * Starts a timer on appearing, then reports the death by class and operation name, so it needs no
 * interface header.
 */
#include "player/deadplayer.h"

#include "common/weaponlinks.h"

NS_REGISTER(deadplayer) {
    c.field("delay", &deadplayer::delay);
    c.field("uiclass", &deadplayer::uiclass);
    c.field("operation", &deadplayer::operation);
    c.op("NotifyDeath", &deadplayer::NotifyDeath);
}

void deadplayer::start() {
    invoke("NotifyDeath", delay);
}

void deadplayer::NotifyDeath() {
    engine::Component* ui = FindComponentOfClass(uiclass);
    // Without an interface the report is dropped silently; only a missing operation is logged.
    if (!ui) return;
    if (!engine::call_operation(*ui, operation))
        engine::Log::warning("deadplayer: " + uiclass + " has no operation " + operation);
}
