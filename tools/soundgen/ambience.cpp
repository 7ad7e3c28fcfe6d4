// Night ambience, the lake, the menu tune and the two end stings.
#include <string>

#include "catalog.h"
#include "kit.h"

namespace sg {

namespace {

// ---------------------------------------------------------------- ambience

Sound waterBubble(Rng& r, int rate, double f, double tau) {
    // Six time constants leave the decay below half a percent of its peak, so the buffer can
    // simply end without a fade.
    Sound s(rate, tau * 6);
    double ph = r.uni();
    for (size_t i = 0; i < s.size(); ++i) {
        double t = s.t(i);
        // The pitch climbs from f to 2.5 f over the bubble. The phase is summed step by step
        // because sin(2 pi f t) with a moving f would sweep too far.
        ph += kTwoPi * f * (1.0 + 1.5 * t / (tau * 6)) / rate;
        s.x[i] = std::sin(ph) * envAD(t, 0.003, tau);
    }
    return s;
}

// One wave meeting the shore: a swell, a soft slap, bubbles and trickle.
Sound lap(Rng& r, double size) {
    Sound s(kRate, 2.2);
    mix(s,
        shapedNoise(r, kRate, 1.3, Filt::Band, Env{{0, 260}, {0.5, 520}, {1.3, 300}}, 0.9,
                    Env{{0, 0}, {0.45, 1}, {1.3, 0}}),
        0, 0.9 * size);
    // The slap starts at 0.45 s, the moment the swell above reaches full level, so the wave seems
    // to break at its height.
    mix(s,
        shapedNoise(r, kRate, 0.35, Filt::High, Env{{0, 1200}, {0.35, 900}}, 0.7,
                    Env{{0, 0}, {0.01, 1}, {0.08, 0.4}, {0.35, 0}}),
        0.45, 0.35 * size);
    // Gives 3 to 7 bubbles, since below(5) returns 0 to 4.
    int n = 3 + r.below(5);
    for (int k = 0; k < n; ++k)
        mix(s, waterBubble(r, kRate, r.range(380, 1500), r.range(0.01, 0.03)), 0.47 + r.range(0, 0.5),
            r.range(0.05, 0.18) * size);
    GrainSpec tr{0.8, 60, Env{{0, 1}, {0.8, 0}}, 900, 3200, 0.004, 0.014, 0.05, 0.8};
    mix(s, grains(r, kRate, tr), 0.55, 0.12 * size);
    return s;
}

// Places six waves on a ten-second ring, lays a brown-noise bed under them and runs the reverb
// last. Each step wraps or repeats with the loop length, which is what keeps the join inaudible.
Sound lakeLoop(Rng& r) {
    const double len = 10.0;
    Sound s(kRate, len);
    // The gaps are uneven on purpose of rhythm: 1.9, 1.5, 2.2, 1.5, 1.5, then 1.4 s from the last
    // wave round to the first.
    const double at[] = {0.0, 1.9, 3.4, 5.6, 7.1, 8.6};
    // A lap lasts 2.2 s, so the one near 8.6 s spills about 0.8 s into the start. Jitter can also
    // make the first start time negative, and mixWrap folds -0.05 s to 9.95 s.
    for (double a : at) mixWrap(s, lap(r, r.range(0.6, 1.0)), a + r.range(-0.1, 0.1));
    Sound bed = whiteNoise(r, kRate, len);
    BrownNoise br;
    Svf lp;
    // The filters live outside the lambda so their state carries from the first pass into the
    // second. The kept pass then starts as if the loop had already been playing.
    applyLoop(bed, 2, [&](double v, size_t) { return lp.lowpass(br.tick(v), kRate, 380, 0.7); });
    // The target is in decibels: +1 dB is a peak of about 1.12, so the 0.12 gain below puts the
    // bed near 0.13.
    normalize(bed, 1.0);
    // Passing len as the period makes the curve close on itself. 10 / 1.2 rounds to 8 points, so
    // the real spacing is 1.25 s.
    ValueNoise swell(r, 1.2, len, len);
    for (size_t i = 0; i < s.size(); ++i) s.x[i] += 0.12 * bed.x[i] * (0.7 + 0.3 * swell(s.t(i)));
    addReverbLoop(s, 0.7, 0.5, 0.15);
    return s;
}

// A field cricket's chirp: a few pulses of a pure high tone.
Sound chirp(int pulses, double f) {
    // The last pulse ends at 0.032 * pulses - 0.018 s, which fits this length for the small counts
    // used here: with 3 pulses it ends at 0.078 s of 0.11 s.
    Sound s(kRate, 0.03 * pulses + 0.02);
    for (int p = 0; p < pulses; ++p) {
        // Pulses start every 32 ms and sound for 14 ms, leaving 18 ms of silence between them.
        double o = p * 0.032;
        for (size_t i = 0; i < s.size(); ++i) {
            double t = s.t(i) - o;
            if (t < 0 || t > 0.014) continue;
            // Squaring the half sine brings both level and slope to zero at the pulse's ends,
            // which avoids clicks.
            double w = std::sin(kPi * t / 0.014);
            s.x[i] += w * w * std::sin(kTwoPi * f * t);
        }
    }
    return s;
}

Sound nightLoop(Rng& r) {
    const double len = 20.0;
    Sound s(kRate, len);
    // Wind: pink noise through a band that opens with each gust.
    Sound wind = whiteNoise(r, kRate, len);
    {
        // Both curves repeat over the full loop, so wind strength and whistle pitch meet their own
        // start at the join.
        ValueNoise gust(r, 2.5, len, len), whistle(r, 1.7, len, len);
        PinkNoise pk;
        Svf bp, lp, ws;
        // The index restarts on each pass, so both passes see the same gusts while the filter
        // states carry on.
        applyLoop(wind, 2, [&](double v, size_t i) {
            double t = double(i) / kRate;
            // Maps the gust curve from about -1..1 to about 0..1. This one value drives cutoff,
            // loudness and whistle, so they rise together.
            double g = 0.5 + 0.5 * gust(t);
            double p = pk.tick(v);
            double body = bp.bandpass(p, kRate, 300 + 650 * g, 0.7) * (0.35 + 0.65 * g);
            double low = lp.lowpass(p, kRate, 140, 0.7) * 1.5;
            // The whistle is silent until g passes 0.45, and reaches a gain of 0.77 at g = 1. The
            // high Q of 9 makes the noise sound nearly pitched.
            double wh = ws.bandpass(p, kRate, 950 + 350 * whistle(t), 9.0) * std::max(0.0, g - 0.45) * 1.4;
            return body + low + wh;
        });
        normalize(wind, 1.0);
    }
    // Plain mix is enough because wind is exactly as long as s. A longer source would grow the
    // buffer and change the loop length.
    mix(s, wind, 0, 0.7);
    // Crickets in the grass, each with its own pitch, pace and pauses.
    struct Cricket {
        double f, period, level;
        int pulses;
    };
    const Cricket crickets[] = {
        {4300, 0.62, 0.4, 3}, {4750, 0.81, 0.25, 4}, {5150, 0.53, 0.15, 3}, {3900, 1.1, 0.12, 2}};
    for (const Cricket& c : crickets) {
        ValueNoise busy(r, 3.0, len, len);
        Sound ch = chirp(c.pulses, c.f);
        // A whole number of chirps must fit the loop to keep the pace even across the join. For a
        // period of 0.62 s, n is 32 and the spacing becomes 0.625 s.
        int n = int(len / c.period);
        double per = len / n;
        for (int k = 0; k < n; ++k) {
            double t = k * per + r.range(-0.02, 0.02);
            double on = busy(t);
            // The jitter is already drawn by now, so a skipped chirp uses up as many random
            // numbers as a sounded one.
            if (on < -0.3) continue;  // a pause in its song
            // Loudness follows the same curve: 0.3 of the cricket's level just above the pause
            // threshold, full level from 0.4 upward.
            mixWrap(s, ch, t, c.level * std::min(1.0, on + 0.6));
        }
    }
    // The lake, far off.
    for (int k = 0; k < 7; ++k) mixWrap(s, lap(r, 0.5), k * (len / 7) + r.range(0, 0.8), 0.18);
    Biquad hs = Biquad::highShelf(kRate, 6000, -3);
    // The shelf is run as a loop process too, since its memory would otherwise start from zero at
    // the join.
    applyLoop(s, 2, [&](double v, size_t) { return hs.tick(v); });
    addReverbLoop(s, 0.8, 0.4, 0.2);
    return s;
}

// ---------------------------------------------------------------- music

double midiHz(double m) {
    // Note 69 is 440 Hz and 12 steps double it, so 81 gives 880 Hz and 38 about 73.4 Hz.
    return 440.0 * std::pow(2.0, (m - 69.0) / 12.0);
}

// Warm pad: three detuned saws per note through a slowly breathing low-pass.
Sound pad(Rng& r, const std::vector<int>& notes, double hold, double attack, double release, double bright) {
    double dur = hold + release;
    Sound s(kMusicRate, dur);
    for (int n : notes) {
        double f = midiHz(n);
        for (int v = 0; v < 3; ++v) {
            Saw saw;
            // Random start phases keep the saws from lining up into one loud edge at the onset.
            // The phasor counts in cycles, so 0 to 1 covers a full turn.
            saw.p.ph = r.uni();
            // The three voices sit at -7, 0 and +7 cents, and their slow drift against each other
            // gives the warmth.
            double det = std::pow(2.0, (v - 1) * 0.07 / 12.0);
            Svf lp;
            for (size_t i = 0; i < s.size(); ++i) {
                double t = s.t(i);
                // The attack factor stays in the release branch, so the level has no jump at t =
                // hold even if the attack is still under way.
                double e = t < hold ? smoothstep(t / attack)
                                    : smoothstep(t / attack) * (1.0 - smoothstep((t - hold) / release));
                // With bright at 0.5 the cutoff swings between 595 and 1105 Hz. Adding v shifts
                // the swing for each voice so they don't move in step.
                double fc = (500 + 700 * bright) * (1.0 + 0.3 * std::sin(kTwoPi * 0.13 * t + v));
                s.x[i] += e * lp.lowpass(saw.tick(f * det, kMusicRate), kMusicRate, fc, 0.8) * 0.12;
            }
        }
    }
    return s;
}

// Music-box tine: a bright strike that fades to a pure tone.
Sound bell(Rng& r, double f, double len) {
    Sound s(kMusicRate, len);
    const double amp[] = {1.0, 0.3, 0.22, 0.1, 0.05};
    const double tau[] = {1.8, 1.0, 0.5, 0.25, 0.12};
    for (int k = 0; k < 5; ++k) {
        double fk = f * kTineRatios[size_t(k)] * (1.0 + 0.002 * r.bi());
        // Drops partials above about 19.8 kHz, which would come close to or pass half the sample
        // rate and fold back as false tones.
        if (fk > kMusicRate * 0.45) continue;
        double ph = r.uni();
        for (size_t i = 0; i < s.size(); ++i) {
            double t = s.t(i);
            // Notes above roughly 1167 Hz decay faster through the min() factor, and the last
            // factor is a 2 ms ramp that softens the strike.
            s.x[i] += amp[k] * std::sin(kTwoPi * fk * t + ph) *
                      std::exp(-t / (tau[k] * std::min(1.0, 700.0 / f + 0.4))) * std::min(1.0, t / 0.002);
        }
    }
    // The slowest partial still has about 6 percent left after 5 s and more in shorter bells, so
    // the last 30 percent is faded to silence.
    fadeOut(s, len * 0.3);
    return s;
}

Sound timpani(Rng& r, double f) {
    Sound s(kMusicRate, 2.0);
    mix(s, thump(kMusicRate, 2.0, f * 1.4, f, 0.05, 0.5, 0.004), 0, 1.0);
    mix(s, shapedNoise(r, kMusicRate, 0.3, Filt::Low, Env{{0, 600}, {0.3, 200}}, 0.8, Env{{0, 1}, {0.3, 0}}),
        0, 0.25);
    return s;
}

// The unit of beat is up to the caller: menuTheme multiplies it by its beat length, while gameOver
// uses it directly as seconds.
struct Note {
    double beat, len;
    int midi;
    double vel;
};

Sound menuTheme(Rng& r) {
    const double beat = 1.0;  // 60 beats a minute, 4 beats a bar, 8 bars
    // Must equal 8 bars of 4 beats at the beat length above, or the chords and melody no longer
    // fill the loop exactly.
    const double len = 32.0;
    Sound s(kMusicRate, len);
    // D minor, with a dark turn to E-flat before the return.
    const std::vector<std::vector<int>> chords = {{50, 53, 57}, {46, 50, 53}, {43, 46, 50}, {45, 49, 52},
                                                  {50, 53, 57}, {46, 50, 53}, {39, 43, 46}, {45, 49, 52, 55}};
    // Each pad lasts 6.5 s and starts 0.4 s before its bar, so neighbouring chords overlap. The
    // first begins at 31.6 s of the loop, and the E-flat chord gets a darker filter.
    for (size_t b = 0; b < chords.size(); ++b)
        mixWrap(s, pad(r, chords[b], 4.0 * beat, 1.6, 2.5, b == 6 ? 0.2 : 0.5), 4.0 * beat * double(b) - 0.4,
                0.75);
    // Drone on D, its tones whole cycles of the loop so it joins seamlessly.
    for (size_t i = 0; i < s.size(); ++i) {
        double t = s.t(i);
        // Rounds 73.416 Hz to 2349 cycles in 32 s, which is 73.406 Hz. The octave above and the 8
        // s sway also complete whole cycles.
        double f = std::round(midiHz(38) * len) / len;
        double sway = 0.8 + 0.2 * std::sin(kTwoPi * t / 8.0);
        s.x[i] += 0.07 * sway * (std::sin(kTwoPi * f * t) + 0.3 * std::sin(kTwoPi * 2 * f * t + 0.5));
    }
    // Melody on the music box.
    const Note melody[] = {{0, 1, 74, 0.9},    {1, 1, 77, 0.7},      {2, 0.5, 76, 0.6}, {2.5, 1.5, 74, 0.8},
                           {4, 1, 77, 0.8},    {5, 1, 74, 0.6},      {6, 2, 70, 0.7},   {8, 1, 67, 0.7},
                           {9, 1, 70, 0.6},    {10, 1, 74, 0.8},     {11, 1, 72, 0.6},  {12, 2, 73, 0.8},
                           {14, 1, 76, 0.6},   {15, 1, 69, 0.6},     {16, 1, 74, 0.9},  {17, 1, 77, 0.7},
                           {18, 1.5, 81, 0.8}, {19.5, 0.5, 79, 0.5}, {20, 1, 77, 0.8},  {21, 2, 74, 0.7},
                           {23, 1, 70, 0.6},   {24, 1, 79, 0.8},     {25, 1, 75, 0.7},  {26, 2, 70, 0.7},
                           {28, 1, 69, 0.7},   {29, 1, 73, 0.7},     {30, 2, 76, 0.8}};
    for (const Note& n : melody) {
        double at = n.beat * beat + r.range(-0.01, 0.015);
        // The bells ring for 5 s, so the note at beat 30 carries on about 3 s into the loop's
        // start.
        mixWrap(s, bell(r, midiHz(n.midi), 5.0), at, 0.42 * n.vel);
    }
    // An echo of some notes an octave down, softly.
    for (size_t k = 0; k < std::size(melody); k += 3)
        mixWrap(s, bell(r, midiHz(melody[k].midi - 12), 3.0), melody[k].beat * beat + 0.5, 0.12);
    // A low drum at the start of every other bar, like a slow heart.
    for (int b = 0; b < 8; b += 2) mixWrap(s, timpani(r, midiHz(38)), b * 4.0 * beat, 0.25);
    Biquad hp = Biquad::highpass(kMusicRate, 35);
    // Runs after all layers are in and before the reverb, so rumble below the drone doesn't feed
    // the reverb tail.
    applyLoop(s, 2, [&](double v, size_t) { return hp.tick(v); });
    addReverbLoop(s, 0.9, 0.3, 0.55, 1.2);
    return s;
}

Sound victory(Rng& r) {
    Sound s(kMusicRate, 6.0);
    mix(s, timpani(r, midiHz(38)), 0, 0.5);
    mix(s, pad(r, {50, 54, 57, 62}, 3.0, 0.5, 2.0, 0.8), 0, 1.0);
    mix(s, pad(r, {38, 45}, 3.0, 0.3, 2.2, 0.3), 0, 0.8);
    const int arp[] = {74, 78, 81, 86};
    // The four bells enter at 0.15, 0.37, 0.59 and 0.81 s, and the pair below answers at 1.25 s.
    for (int k = 0; k < 4; ++k) mix(s, bell(r, midiHz(arp[k]), 3.0), 0.15 + 0.22 * k, 0.3);
    mix(s, bell(r, midiHz(81), 3.5), 1.25, 0.22);
    mix(s, bell(r, midiHz(86), 3.5), 1.25, 0.22);
    addReverb(s, 0.88, 0.3, 0.5, 2.5, 0.02, 1.2);
    finishOneShot(s, -2, 0.8);
    return s;
}

Sound gameOver(Rng& r) {
    Sound s(kMusicRate, 6.5);
    mix(s, thump(kMusicRate, 3.0, 70, 32, 0.1, 0.8, 0.003), 0, 0.8);
    mix(s, shapedNoise(r, kMusicRate, 1.2, Filt::Low, Env{{0, 900}, {1.2, 120}}, 0.8, Env{{0, 1}, {1.2, 0}}),
        0, 0.4);
    // Notes 26 and 27 are a semitone apart, near 36.7 and 38.9 Hz, so they throb about twice a
    // second.
    mix(s, pad(r, {26, 27, 33}, 2.5, 0.05, 3.0, 0.4), 0, 1.3);
    // A thin, beating shimmer high above.
    Sound sh(kMusicRate, 4.5);
    for (size_t i = 0; i < sh.size(); ++i) {
        double t = sh.t(i);
        double e = std::sin(kPi * t / 4.5);
        // The two tones lie about 70 Hz apart, which is heard as roughness rather than as separate
        // notes.
        sh.x[i] = e * e * (std::sin(kTwoPi * midiHz(86) * t) + std::sin(kTwoPi * midiHz(87) * t));
    }
    mix(s, sh, 0.3, 0.025);
    const Note fall[] = {
        {0.6, 1, 69, 0.9}, {1.3, 1, 65, 0.8}, {2.0, 1, 62, 0.8}, {2.8, 1, 61, 0.9}, {3.6, 1, 50, 0.8}};
    // The last bell ends at 3.6 + 3.0 = 6.6 s, so mix grows the buffer slightly past its 6.5 s.
    for (const Note& n : fall) mix(s, bell(r, midiHz(n.midi), 3.0), n.beat, 0.3 * n.vel);
    addReverb(s, 0.9, 0.35, 0.55, 2.5, 0.03, 1.2);
    finishOneShot(s, -2, 0.8);
    return s;
}

}  // namespace

void addAmbience(Catalog& c) {
    c.push_back({"ambience/night_loop.ogg",
                 "night on the shore: wind gusts, crickets, distant water; 20 s seamless loop", true,
                 [](Rng& r) {
                     // The builder leaves the loop in its steady state, and finishLoop must come
                     // after it to set the final peak.
                     Sound s = nightLoop(r);
                     finishLoop(s, -6);
                     return s;
                 }});
    c.push_back(
        {"ambience/lake_loop.ogg", "lake water lapping at the shore, 10 s seamless loop", true, [](Rng& r) {
             Sound s = lakeLoop(r);
             finishLoop(s, -5);
             return s;
         }});
}

void addMusic(Catalog& c) {
    c.push_back(
        {"music/menu_theme.ogg",
         "slow dark menu tune in D minor: pads, drone, music-box melody; 32 s seamless loop (44.1 kHz)", true,
         [](Rng& r) {
             Sound s = menuTheme(r);
             finishLoop(s, -3);
             return s;
         }});
    // The stings finish themselves and match the make signature, so they are passed directly and
    // marked as not looping.
    c.push_back(
        {"music/victory.ogg", "victory sting: D major swell with rising bells (44.1 kHz)", false, victory});
    c.push_back({"music/game_over.ogg",
                 "game-over sting: low boom, dissonant cluster, falling bells (44.1 kHz)", false, gameOver});
}

}  // namespace sg
