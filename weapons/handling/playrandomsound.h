#pragma once
// "playrandomsound": plays one of its sounds once when it starts, never the one played last, at a
// random pitch (spawned effects).

#include <vector>

#include "engine/audio/audiosource.h"
#include "engine/core/core.h"

class playrandomsound : public engine::Component {
public:
    std::vector<const engine::AudioClip*> Sounds;  // at least two; slot 0 holds the last played

    void start() override;

private:
    engine::AudioSource* myaudio = nullptr;
};
