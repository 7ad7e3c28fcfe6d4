#pragma once
// "footsounds": plays a random footstep whenever its object's collider touches something (a
// foot), never the same clip twice in a row, unless the last one still sounds.

#include <vector>

#include "engine/audio/audioclip.h"
#include "engine/core/core.h"

namespace engine {
class AudioSource;
struct Collision;
}  // namespace engine

class footsounds : public engine::Component {
public:
    engine::AudioSource* myaudio = nullptr;        // on the own object, found before the first frame
    std::vector<const engine::AudioClip*> Sounds;  // slot 0 holds the clip played last

    void start() override;
    void on_collision_enter(const engine::Collision& collision) override;
};
