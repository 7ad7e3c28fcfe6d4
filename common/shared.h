#pragma once
// Routines the game's components share: angle clamping, random picks without immediate repeat,
// random pitch, and the damage message.

#include <string>
#include <vector>

#include "engine/core/core.h"

// Adds 360 to an angle below -360, subtracts 360 from an angle above 360, then clamps to [min, max].
float ClampAngle(float angle, float min, float max);

// Motion tuned per frame is kept to the same pace at any frame rate by tuning it for frames of
// 1/60 s. FrameFactor(dt) is how many such frames a frame of `dt` seconds stands for (exactly 1 for
// a frame of 1/60 s; an amount added every frame is multiplied by it); TuningFrame(dt) is `dt` for
// such a frame and 1/60 s otherwise. SteadyFraction(f, dt) turns `f`, the share of the remaining gap
// an easing closes in a frame of 1/60 s written as a rate times `dt`, into the share it closes in
// `dt` seconds at the same pace; at 60 frames a second it is `f` itself, bit for bit.
inline constexpr float kTuningFrame = 1.0f / 60.0f;
float FrameFactor(float dt);
float TuningFrame(float dt);
float SteadyFraction(float rate_times_dt, float dt);

// 0.9 + 0.1 x r with r uniform in [0, 1]: the pitch of sounds played at random pitch.
float RandomPitch();

// Picks a uniform random entry from slot 1 to the last one and swaps it into slot 0, so that slot 0
// always holds the last pick and the next pick never repeats it. Needs two entries; with one it returns
// that one, with none a default value.
template <class T>
T PickWithoutRepeat(std::vector<T>& list) {
    if (list.empty()) return T{};
    if (list.size() < 2) return list[0];
    int k = engine::Random::range(1, static_cast<int>(list.size()));
    T picked = list[k];
    list[k] = list[0];
    list[0] = picked;
    return picked;
}

// The damage message: "Damage" with a float, to the object and then each of its ancestors; nobody
// needs to take it.
void SendDamage(engine::GameObject& target, float amount);
