#pragma once
// "blaster": the pump-action gun. Every shot, the last one too, is followed by a pump that throws out
// the case; the next shot waits for the pump's clip.

#include "weapons/family/firearm.h"

class blaster : public Firearm {
public:
    const engine::AudioClip* pumpSound = nullptr;
    const engine::AnimationClip* pumpAnim = nullptr;

    blaster() { recoil = 5; }

    void fire() override;

protected:
    void recoil_rule(Pose) override {}

private:
    engine::Routine setfire();
};
