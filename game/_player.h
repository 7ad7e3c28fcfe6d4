#pragma once
// "_Player": on the player's body, it reacts to the trigger volumes the player walks into and out of.
// The five objective volumes advance the walking half of the quest: each moves the checkpoint marker
// on, removes itself (so it fires once), opens the next dialog and, for most, arms the next volume.
// Hiding places set the level manager's hiding flag, which the monster reads; leaving any volume
// clears it. Water only writes a log line.

#include "engine/core/core.h"

class _Player : public engine::Component {
public:
    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;
};
