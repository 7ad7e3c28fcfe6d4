#pragma once
// "shield": a gun behind a riot shield. "Aim" raises the shield instead of aiming: while it is up the
// gun cannot fire and the crosshair is hidden; raising and lowering each play their clip once (not
// during a reload). The view never zooms. Grenades and melee strikes are gated by canfire2.

#include "weapons/family/firearm.h"

class shield : public Firearm {
public:
    const engine::AnimationClip* guardAnim = nullptr;
    const engine::AnimationClip* unguardAnim = nullptr;
    bool isguarding = false;
    bool lastguarding = false;

    shield();

    void update() override;

protected:
    void ready_pose() override;
    void on_pose(Pose pose) override;
    void recoil_rule(Pose) override {}
    bool crosshair_shown() const override { return !isguarding; }

private:
    engine::Routine doguard(bool raising);
};
