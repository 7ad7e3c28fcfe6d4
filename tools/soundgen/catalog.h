// The list of sounds the generator writes, filled by one function per group.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dsp.h"

namespace sg {

struct Item {
    std::string path;                 // relative to the sounds folder, e.g. "player/jump.ogg"
    std::string desc;                 // one line for the licence file
    bool loop = false;                // made to repeat seamlessly
    std::function<Sound(Rng&)> make;  // builds the finished, normalised sound
};
using Catalog = std::vector<Item>;

void addPlayer(Catalog& c);
void addWeapons(Catalog& c);
void addFirearms(Catalog& c);
void addArsenal(Catalog& c);
void addImpacts(Catalog& c);
void addMonster(Catalog& c);
void addUi(Catalog& c);
void addWorld(Catalog& c);
void addAmbience(Catalog& c);
void addMusic(Catalog& c);

// Helpers shared by the groups.
constexpr int kRate = 22050;
constexpr int kMusicRate = 44100;

// Removes DC from a loop in its steady state and sets its peak.
void finishLoop(Sound& s, double peakDb);

}  // namespace sg
