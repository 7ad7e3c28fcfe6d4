// The player's body: footsteps, movement loops, climbing, jump, landing, hurt.
#include <string>

#include "catalog.h"
#include "kit.h"

namespace sg {

namespace {

// The three step makers differ in their ranges, and what they leave unset keeps the StepSpec
// default. Draws come from the sound's own seeded generator, so adding or reordering them changes
// the steps already tuned.
StepSpec walkStep(Rng& r) {
    StepSpec s;
    s.weight = r.range(0.5, 0.7);
    s.crunch = r.range(0.5, 0.75);
    s.gap = r.range(0.06, 0.085);
    s.roll = r.range(0.1, 0.14);
    return s;
}

// Heavier than a walking step and with less than half its typical gap, 28 to 40 ms against 60 to
// 85. Only this maker sets scatter.
StepSpec runStep(Rng& r) {
    StepSpec s;
    s.weight = r.range(0.85, 1.0);
    s.crunch = r.range(0.8, 1.0);
    s.gap = r.range(0.028, 0.04);
    s.roll = r.range(0.07, 0.09);
    s.scatter = r.range(0.4, 0.8);
    return s;
}

// The lightest weight and the longest gap of the three, and the only maker that sets soft.
StepSpec crouchStep(Rng& r) {
    StepSpec s;
    s.weight = r.range(0.25, 0.35);
    s.crunch = r.range(0.4, 0.5);
    s.gap = r.range(0.14, 0.18);
    s.roll = r.range(0.2, 0.25);
    s.soft = 1.0;
    return s;
}

// A small open-air space around the listener.
void outdoorAir(Sound& s, double wet) {
    // For one-shots only; the loops use addReverbLoop instead. Callers choose just the wet level,
    // 0.1 or 0.12.
    addReverb(s, 0.55, 0.5, wet, 0.25, 0.008, 0.6);
}

// A loop of steps spaced evenly, alternating feet a little in weight.
Sound stepLoop(Rng& r, double len, int steps, StepSpec (*make)(Rng&), double clothLevel) {
    Sound s(kRate, len);
    // Dividing the loop length by the number of steps makes the distance from the last step to the
    // first, across the seam, equal to the others. Four steps in 2 s are 0.5 s apart.
    double dt = len / steps;
    for (int k = 0; k < steps; ++k) {
        StepSpec spec = make(r);
        spec.weight *= (k % 2 == 0) ? 1.0 : 0.88;
        // The jitter can put the first step up to 12 ms before zero, so the start passed to
        // mixWrap may be negative.
        double at = k * dt + r.range(-0.012, 0.012);
        mixWrap(s, footstep(r, kRate, spec), at, r.range(0.85, 1.0));
        // The rustle leads the step by 0.35 of the spacing and lasts 0.8 of it. In the run loop dt
        // is 0.333 s, so the first rustle starts about 0.117 s before the loop's start and depends
        // on the wrap.
        if (clothLevel > 0) mixWrap(s, cloth(r, kRate, dt * 0.8, 0.8), at - dt * 0.35, clothLevel);
    }
    addReverbLoop(s, 0.55, 0.5, 0.1, 0.6);
    return s;
}

// A boot on the planks of a jetty: a hollow thud under the boards, their knock, and the toe after it.
Sound boardStep(Rng& r, double weight, double gap) {
    Sound s(kRate, 0.5);
    // Weight raises the thud's pitch figure as well as its level: 0.7 gives 119 and 1.0 gives 125.
    mix(s, thump(kRate, 0.22, 105 + 20 * weight, 62, 0.012, 0.05), 0, 0.75 * weight);
    // Drawn once and used for both the knock and the toe, so the two stay in tune with each other.
    // At 200 the toe's modes are built on 260.
    const double f0 = r.range(170, 220);
    mix(s, modal(r, kRate, 0.35, modeSet(r, f0, {1.0, 2.31, 3.89, 5.12}, 0.06, 0.04, 0.45), 0.0015), 0,
        0.45 * weight);
    // This contact noise is not scaled by weight, so it stands out more on a lighter step.
    mix(s,
        shapedNoise(r, kRate, 0.05, Filt::Band, Env{{0, 900}, {0.05, 500}}, 1.0,
                    Env{{0, 1}, {0.01, 0.4}, {0.05, 0}}),
        0, 0.35);
    // The toe falls gap seconds after the heel and rings for 0.25 s, which with the gaps in use
    // ends well inside the 0.5 s buffer.
    mix(s, modal(r, kRate, 0.25, modeSet(r, f0 * 1.3, {1.0, 2.31, 3.89}, 0.04, 0.04, 0.5), 0.001), gap,
        0.22 * weight);
    return s;
}

// A loop of board steps spaced evenly, alternating feet a little in weight.
Sound boardLoop(Rng& r, double len, int steps, double weight, double gap, double clothLevel) {
    // Same timing as stepLoop, but weight and gap are fixed by the caller instead of drawn for
    // each step. Every second step has 0.88 of the weight: 0.7 becomes 0.616, which also lowers
    // its thud.
    Sound s(kRate, len);
    const double dt = len / steps;
    for (int k = 0; k < steps; ++k) {
        const double at = k * dt + r.range(-0.012, 0.012);
        mixWrap(s, boardStep(r, weight * ((k % 2 == 0) ? 1.0 : 0.88), gap), at, r.range(0.85, 1.0));
        if (clothLevel > 0) mixWrap(s, cloth(r, kRate, dt * 0.8, 0.8), at - dt * 0.35, clothLevel);
    }
    addReverbLoop(s, 0.55, 0.5, 0.1, 0.6);
    return s;
}

// Hands and boots on the rungs of a steel ladder.
Sound rungHit(Rng& r, double f0, bool foot) {
    Sound s(kRate, 0.6);
    // A boot rings longer and stronger than a hand on the same rung, and it alone adds a thump.
    std::vector<Mode> m = modeSet(r, f0, kBarRatios, foot ? 0.12 : 0.07, 0.01, foot ? 0.55 : 0.35);
    // Added apart from the bar ratios, yet still tied to f0: a rung at 520 gets a frame mode at
    // about 192.
    m.push_back({f0 * 0.37, 0.1, 0.3});  // the ladder frame
    mix(s, modal(r, kRate, 0.6, m, foot ? 0.0003 : 0.0015), 0, foot ? 0.5 : 0.28);
    if (foot) {
        mix(s, thump(kRate, 0.15, 150, 80, 0.012, 0.03), 0, 0.8);
        mix(s, scrape(r, kRate, 0.06, 2600, 1.2, 0.7), 0.005, 0.25);
    } else {
        // Palm slap and a grip squeeze.
        mix(s,
            shapedNoise(r, kRate, 0.03, Filt::Band, Env{{0, 1600}}, 0.9,
                        Env{{0, 1}, {0.004, 0.6}, {0.03, 0}}),
            0, 0.9);
        mix(s, scrape(r, kRate, 0.09, 1200, 0.9, 0.5), 0.02, 0.12);
    }
    return s;
}

Sound climbLoop(Rng& r) {
    Sound s(kRate, 1.5);
    // times and rungs are read with the same index and must keep the same length. Even entries are
    // hands and odd ones boots, so each hand is followed by a boot about 0.2 s later.
    const double times[] = {0.0, 0.19, 0.75, 0.95};
    const double rungs[] = {520, 548, 536, 505};
    for (int k = 0; k < 4; ++k) mixWrap(s, rungHit(r, rungs[k], k % 2 == 1), times[k] + r.range(-0.01, 0.01));
    mixWrap(s, cloth(r, kRate, 0.5, 0.6), 0.3, 0.15);
    // Runs to 1.55 s in a 1.5 s loop, so its last 0.05 s belongs at the start and needs mixWrap.
    mixWrap(s, cloth(r, kRate, 0.5, 0.6), 1.05, 0.15);
    addReverbLoop(s, 0.6, 0.4, 0.12, 0.7);
    return s;
}

Sound jump(Rng& r) {
    Sound s(kRate, 0.5);
    VoiceSpec v;
    v.dur = 0.3;
    v.f0 = Env{{0, 150}, {0.08, 175}, {0.25, 135}};
    // Reaches zero at 0.25 s, before the voice ends at 0.3, so the breath is not cut off.
    v.amp = Env{{0, 0}, {0.02, 1}, {0.1, 0.7}, {0.25, 0}};
    v.f1 = Env{{0, 600}, {0.2, 520}};
    v.f2 = Env{{0, 1200}, {0.2, 1050}};
    v.breath = 0.35;
    v.rough = 0.2;
    mix(s, voice(r, kRate, v), 0.02, 0.35);
    mix(s, cloth(r, kRate, 0.35, 1.0), 0.0, 0.45);
    // Starts from a walking step and then fixes weight and gap; crunch and roll keep their drawn
    // values.
    StepSpec push = walkStep(r);
    push.weight = 0.5;
    push.gap = 0.03;
    mix(s, footstep(r, kRate, push), 0, 0.6);
    outdoorAir(s, 0.1);
    finishOneShot(s, -3);
    return s;
}

Sound land(Rng& r) {
    Sound s(kRate, 0.6);
    // A running step with its weight and scatter set to the top value. It is played twice, 28 ms
    // apart, for two feet that land almost together.
    StepSpec a = runStep(r);
    a.weight = 1.0;
    a.scatter = 1.0;
    mix(s, footstep(r, kRate, a), 0, 1.0);
    mix(s, footstep(r, kRate, a), 0.028, 0.8);
    mix(s, thump(kRate, 0.25, 95, 45, 0.02, 0.04, 0.002), 0, 0.8);
    mix(s, cloth(r, kRate, 0.25, 1.0), 0.01, 0.35);
    // Gear jolting on the body.
    mix(s, grains(r, kRate, GrainSpec{0.08, 150, Env{{0, 1}, {0.08, 0}}, 1800, 4500, 0.002, 0.006, 0.2, 0.6}),
        0.02, 0.2);
    // Rounds off the peaks where the stacked layers add up, before the reverb, so that the air
    // around the landing stays undistorted.
    apply(s, [](double v, size_t) { return softClip(v, 1.5); });
    outdoorAir(s, 0.12);
    finishOneShot(s, -1.5);
    return s;
}

// which picks one of three voices, and anything other than 0 or 1 gets the third. In each, amp
// falls to zero about 0.04 s before dur, so the cry is over before the buffer ends. The filter,
// reverb and level at the end are common to all three.
Sound hurt(Rng& r, int which) {
    VoiceSpec v;
    if (which == 0) {  // short "uh!"
        v.dur = 0.42;
        v.f0 = Env{{0, 175}, {0.05, 160}, {0.35, 118}};
        v.amp = Env{{0, 0}, {0.015, 1}, {0.12, 0.6}, {0.38, 0}};
        v.f1 = Env{{0, 660}, {0.3, 560}};
        v.f2 = Env{{0, 1200}, {0.3, 1100}};
        v.breath = 0.15;
        v.rough = 0.35;
        v.roughRate = 40;
        v.jitter = 0.025;
    } else if (which == 1) {  // strained "agh"
        v.dur = 0.62;
        v.f0 = Env{{0, 205}, {0.1, 232}, {0.3, 200}, {0.55, 140}};
        v.amp = Env{{0, 0}, {0.03, 1}, {0.3, 0.8}, {0.58, 0}};
        v.f1 = Env{{0, 760}, {0.35, 700}, {0.55, 600}};
        v.f2 = Env{{0, 1150}, {0.55, 1180}};
        v.f3 = Env{{0, 2500}};
        v.breath = 0.22;
        v.rough = 0.45;
        v.roughRate = 33;
        v.sub = 0.35;
        v.jitter = 0.03;
    } else {  // winded "ugh" pushed out through the teeth
        v.dur = 0.5;
        v.f0 = Env{{0, 140}, {0.06, 148}, {0.45, 98}};
        v.amp = Env{{0, 0}, {0.01, 1}, {0.08, 0.75}, {0.46, 0}};
        v.f1 = Env{{0, 570}, {0.25, 420}, {0.45, 320}};
        v.f2 = Env{{0, 860}, {0.45, 820}};
        v.f3 = Env{{0, 2350}};
        v.breath = 0.35;
        v.rough = 0.3;
        v.roughRate = 26;
        v.sub = 0.2;
        v.jitter = 0.03;
    }
    Sound s = voice(r, kRate, v);
    Biquad hs = Biquad::highShelf(kRate, 3000, -4);
    apply(s, [&](double x, size_t) { return hs.tick(x); });
    outdoorAir(s, 0.12);
    finishOneShot(s, -2);
    return s;
}

}  // namespace

// Last step for a loop, used by the monster's growl too. It removes any constant offset, then sets
// the peak, in that order because taking out the offset moves the peak.
void finishLoop(Sound& s, double peakDb) {
    DcBlock dc;
    // Worked out from the sound's rate so that the 15 Hz figure holds at any rate; at 48000 it
    // comes to about 0.998.
    dc.r = 1.0 - 2.0 * kPi * 15.0 / s.rate;
    applyLoop(s, 2, [&](double v, size_t) { return dc.tick(v); });
    normalize(s, peakDb);
}

// main runs these functions on several threads at once, each with its own Rng, so they must keep
// all their state local. Numbered variants share one function and differ through the seed made
// from their path.
void addPlayer(Catalog& c) {
    for (int k = 1; k <= 4; ++k)
        c.push_back({"player/step_walk_" + std::to_string(k) + ".ogg", "walking footstep on earth and gravel",
                     false, [](Rng& r) {
                         // The order is the same for every footstep: dry step, then air, then
                         // finishing, so that the finish sees the reverb as well. The levels keep
                         // the gaits apart: -2 running, -3 walking, -5 crouching, and the loops
                         // use the same figures.
                         Sound s = footstep(r, kRate, walkStep(r));
                         outdoorAir(s, 0.1);
                         finishOneShot(s, -3);
                         return s;
                     }});
    for (int k = 1; k <= 4; ++k)
        c.push_back({"player/step_run_" + std::to_string(k) + ".ogg",
                     "running footstep on earth and gravel, with kicked pebbles", false, [](Rng& r) {
                         Sound s = footstep(r, kRate, runStep(r));
                         outdoorAir(s, 0.1);
                         finishOneShot(s, -2);
                         return s;
                     }});
    for (int k = 1; k <= 2; ++k)
        c.push_back({"player/step_crouch_" + std::to_string(k) + ".ogg", "slow, careful crouched footstep",
                     false, [](Rng& r) {
                         Sound s = footstep(r, kRate, crouchStep(r));
                         outdoorAir(s, 0.1);
                         finishOneShot(s, -5);
                         return s;
                     }});
    c.push_back({"player/walk_loop.ogg", "walking: four steps on gravelled earth, 2 s seamless loop", true,
                 [](Rng& r) {
                     // A cloth level of 0 skips the rustle altogether.
                     Sound s = stepLoop(r, 2.0, 4, walkStep, 0.0);
                     finishLoop(s, -3);
                     return s;
                 }});
    c.push_back({"player/run_loop.ogg", "running: six quick steps with clothing rustle, 2 s seamless loop",
                 true, [](Rng& r) {
                     Sound s = stepLoop(r, 2.0, 6, runStep, 0.12);
                     finishLoop(s, -2);
                     return s;
                 }});
    c.push_back({"player/walk_wood_loop.ogg", "walking on jetty planks: four hollow steps, 2 s seamless loop",
                 true, [](Rng& r) {
                     Sound s = boardLoop(r, 2.0, 4, 0.7, 0.07, 0.0);
                     finishLoop(s, -3);
                     return s;
                 }});
    c.push_back({"player/run_wood_loop.ogg", "running on jetty planks: six hard steps, 2 s seamless loop",
                 true, [](Rng& r) {
                     Sound s = boardLoop(r, 2.0, 6, 1.0, 0.035, 0.12);
                     finishLoop(s, -2);
                     return s;
                 }});
    c.push_back({"player/crouch_loop.ogg", "crouched walk: three slow soft steps, 2.4 s seamless loop", true,
                 [](Rng& r) {
                     Sound s = stepLoop(r, 2.4, 3, crouchStep, 0.1);
                     finishLoop(s, -5);
                     return s;
                 }});
    c.push_back(
        {"player/climb_loop.ogg", "hands and boots on a steel ladder, 1.5 s seamless loop", true, [](Rng& r) {
             Sound s = climbLoop(r);
             finishLoop(s, -3);
             return s;
         }});
    c.push_back({"player/jump.ogg", "jump: short effort breath, push-off and clothing", false, jump});
    c.push_back({"player/land.ogg", "landing on earth: heavy thud, gravel and gear", false, land});
    const char* hurtDesc[] = {"hurt grunt, short \"uh\"", "hurt grunt, strained cry",
                              "hurt grunt, winded groan"};
    // Files count from 1 but hurt counts from 0, so hurt_1 is voice 0. k is captured by value
    // because the function runs long after this loop has ended.
    for (int k = 0; k < 3; ++k)
        c.push_back({"player/hurt_" + std::to_string(k + 1) + ".ogg", hurtDesc[k], false,
                     [k](Rng& r) { return hurt(r, k); }});
}

}  // namespace sg
