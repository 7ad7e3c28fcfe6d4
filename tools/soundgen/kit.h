// Reusable sound pieces built on dsp.h: grains, thumps, modal hits, filtered
// noise, cloth, voices, footsteps, shots and blasts. Each takes its own Rng so
// a sound's variants differ only by seed.
#pragma once

#include <vector>

#include "dsp.h"

namespace sg {

// A cloud of tiny decaying partials (gravel crunch, grit, debris, crackle).
struct GrainSpec {
    double dur = 0.2;   // seconds over which grains start
    double rate = 400;  // grains per second where `shape` is 1
    Env shape{{0, 1}};  // density over time (0..1)
    double fLo = 1500, fHi = 6000;
    double tauLo = 0.0005, tauHi = 0.002;
    double noise = 0.5;      // share of noise in each grain (0 = pure partial)
    double ampJitter = 1.0;  // spread of grain loudness (0 = all equal)
};
Sound grains(Rng& rng, int rate, const GrainSpec& g);

// A sine whose pitch falls from fStart to fEnd (time constant sweepTau) and
// whose level decays with decayTau: the body of a thud or a kick.
Sound thump(int rate, double dur, double fStart, double fEnd, double sweepTau, double decayTau,
            double attack = 0.001);

// Decaying sinusoids: the ring of struck metal, wood or glass.
struct Mode {
    double f, tau, amp;
};
Sound modal(Rng& rng, int rate, double dur, const std::vector<Mode>& modes, double attack = 0.0003);

// Mode sets: `ratios` times f0, each decay shortened with frequency.
std::vector<Mode> modeSet(Rng& rng, double f0, const std::vector<double>& ratios, double tau, double detune,
                          double brightness);
extern const std::vector<double> kBarRatios;    // free bar (rungs, rails, casings)
extern const std::vector<double> kPlateRatios;  // plate or sheet
extern const std::vector<double> kTineRatios;   // struck tine (music box)

// White noise through a moving filter with an amplitude curve.
enum class Filt { Low, Band, High };
Sound shapedNoise(Rng& rng, int rate, double dur, Filt kind, const Env& freq, double q, const Env& amp);

// Fabric rubbing: fluttering band-passed noise.
Sound cloth(Rng& rng, int rate, double dur, double intensity);

// Friction of two hard surfaces sliding: jittery resonant noise.
Sound scrape(Rng& rng, int rate, double dur, double fc, double q, double roughness);

// A small hard click (switches, triggers, latches): noise tick plus short ring.
Sound click(Rng& rng, int rate, double freq, double ring, double body);

// Additive voice through three formants (grunts, growls, howls).
struct VoiceSpec {
    double dur = 0.5;
    Env f0{{0, 120}};
    Env amp{{0, 0}, {0.02, 1}, {0.4, 0}};
    Env f1{{0, 640}}, f2{{0, 1190}}, f3{{0, 2390}};
    double bw = 1.0;        // formant bandwidth factor
    double tilt = 1.0;      // source roll-off, harmonic k gets 1/k^tilt
    double breath = 0.1;    // noise through the formants
    double rough = 0.0;     // depth of irregular amplitude modulation
    double roughRate = 30;  // its speed in Hz
    double jitter = 0.01;   // pitch wobble (fraction of f0)
    double vibrato = 0.0;   // regular vibrato depth (fraction)
    double vibratoRate = 5;
    double sub = 0.0;  // period doubling: level of the half-harmonics
    double maxHarmonicHz = 5000;
};
Sound voice(Rng& rng, int rate, const VoiceSpec& v);

// One footstep on earth with gravel.
struct StepSpec {
    double weight = 0.6;   // heel thud
    double crunch = 0.6;   // gravel
    double gap = 0.07;     // heel to toe, seconds
    double roll = 0.12;    // how long the crunch lasts
    double soft = 0.0;     // 0 = plain step, 1 = careful crouched step
    double scatter = 0.0;  // pebbles kicked after the step
};
Sound footstep(Rng& rng, int rate, const StepSpec& s);

// A gunshot: crack, body, low thump and an outdoor tail with echoes.
struct ShotSpec {
    double crack = 1.0;
    double body = 1.0;
    double bodyF = 3500;  // opening cutoff of the body
    double bodyTau = 0.09;
    double low = 1.0;  // thump level
    double lowF = 60;
    double drive = 2.5;
    double tail = 1.6;  // seconds of tail
    double tailGain = 0.35;
    double echo = 0.3;
};
Sound gunshot(Rng& rng, int rate, const ShotSpec& s);

// An explosion: blast, sub drop, debris and a long rumble.
struct BlastSpec {
    double crack = 1.0;
    double bodyF = 5000;
    double bodyTau = 0.3;
    double subF = 55;
    double sub = 1.0;
    double debris = 1.0;
    double rumble = 1.0;
    double rumbleTau = 0.9;
    double darkness = 0.0;  // 0 close, 1 distant (low-passed)
    double crackle = 0.0;   // burning crackle after the blast
    double dur = 3.2;
};
Sound explosion(Rng& rng, int rate, const BlastSpec& s);

// Finishing a one-shot: remove DC, trim the silent end, fade the last bit out
// and set the peak.
void finishOneShot(Sound& s, double peakDb, double fade = 0.02);

}  // namespace sg
