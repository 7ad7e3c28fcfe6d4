#pragma once
// What the three pickups share: the player they serve (the "playerController" object unless set) and
// its inventory, and the rule that only a collider tagged "Player" takes a pickup, once.

#include "engine/core/core.h"
#include "engine/physics/collider.h"
#include "weapons/handling/weaponselector.h"

class Pickup : public engine::Component {
public:
    engine::GameObject* player = nullptr;

    void start() override;
    void on_trigger_enter(engine::Collider& other) override;

protected:
    // Gives the pickup to the inventory; the switch sound plays and the pickup goes afterwards.
    virtual void give(weaponselector& inventory) = 0;
    weaponselector* inventory = nullptr;

private:
    bool taken_ = false;
};

// Registers the fields every pickup has under a pickup class.
template <class T>
void RegisterPickup(engine::ClassBuilder<T>& c) {
    c.field("player", static_cast<engine::GameObject * T::*>(&Pickup::player));
}
