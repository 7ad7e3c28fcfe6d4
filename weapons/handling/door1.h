#pragma once
// "door1": a sliding door. The player standing in its volume presses "Action" to send it to the other
// end (also in mid-movement); it slides at `speed` and loops its movement sound while it moves.

#include "engine/audio/audiosource.h"
#include "engine/core/core.h"
#include "engine/physics/collider.h"

class door1 : public engine::Component {
public:
    engine::Transform* door = nullptr;              // the moving part
    engine::AudioSource* myAudioSource = nullptr;   // movement loop
    engine::AudioSource* myAudioSource2 = nullptr;  // button sound
    const engine::AudioClip* moveSound = nullptr;
    const engine::AudioClip* actionsound = nullptr;
    bool canOpen = true;
    float speed = 2;                        // local units per second
    engine::math::Vec3 moveposition{0.0f};  // open position, from the closed one

    void start() override;
    void update() override;
    void on_trigger_stay(engine::Collider& other, float step) override;

private:
    engine::math::Vec3 startposition{0.0f};
    engine::math::Vec3 currentposition{0.0f};
    engine::math::Vec3 oldposition{0.0f};
    float doorvelocity = 0;
    bool opendoor = false;
    int64_t toggled_frame_ = -1;
};
