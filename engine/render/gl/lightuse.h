#pragma once
// What a draw's lights ask of the surface program: a first directional light taken as the sun,
// and how many others.

#include "engine/render/gl/lighttable.h"

namespace engine {

struct LightUse {
    bool sun = false;
    int others = 0;
    int spots = 0;  // of the others, spot lights (handed to the program first)

    // How many of `s` are used (they run from the first slot to the first kNone).
    static int slot_count(const LightTable::Slots& s);
    static LightUse of(const LightTable& table, const LightTable::Slots& s);
    // The lights a surface program is built for. Each variant costs its compilation and the
    // driver's memory for its code, so fewer are made: a draw lit per pixel takes its first light
    // through the spot's code whether it is a spot or not (a point light's cone takes in every
    // direction), and a draw lit at its vertices, where each light costs little, takes all the
    // lights it can have through the spot's code, those it lacks passed as lights that give none.
    // Per pixel, programs are made for one, two, four and all the lights (three take four, five
    // and six take all): the rare counts are not worth a program of their own (measured: no slower
    // a frame).
    LightUse for_program(bool vertex_lit) const;
};

}  // namespace engine
