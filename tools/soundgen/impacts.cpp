// Bullet impacts on the surfaces of the level.
#include <string>

#include "catalog.h"
#include "kit.h"

namespace sg {

namespace {

// Falling pitch whine of a bullet glancing off.
Sound ricochet(Rng& r, double dur, double fStart, double fEnd) {
    // `dur` must be above zero and fStart and fEnd must share a sign and be non-zero, because the
    // loop divides by dur and raises their ratio to a power.
    Sound s(kRate, dur);
    double ph = 0;
    ValueNoise wob(r, 0.02, dur + 1);
    Svf bp;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = s.t(i);
        double u = t / dur;
        // The glide is exponential, so it falls by equal musical steps: from 3400 to 1700 Hz it
        // passes about 2404 Hz at the midpoint.
        double f = fStart * std::pow(fEnd / fStart, u) * (1.0 + 0.01 * wob(t));
        // Phase is summed sample by sample because the frequency keeps changing; computing
        // sin(2*pi*f*t) from the current f would bend the pitch wrongly.
        ph += kTwoPi * f / kRate;
        // A 10 ms rise avoids a click at the start, and the power curve reaches zero at the end,
        // passing about 0.35 halfway.
        double e = std::min(1.0, t / 0.01) * std::pow(1.0 - u, 1.5);
        // The noise band is centred on the same f as the sine, so the hiss follows the whine down.
        double air = bp.bandpass(r.bi(), kRate, f, 6.0);
        s.x[i] = e * (0.6 * std::sin(ph) + 0.5 * air);
    }
    return s;
}

// Both variants share every layer up to the dust; variant 1 only adds a quiet ricochet 30 ms after
// the hit.
Sound concrete(Rng& r, int variant) {
    Sound s(kRate, 0.6);
    mix(s,
        shapedNoise(r, kRate, 0.012, Filt::High, Env{{0, 1500}}, 0.7, Env{{0, 1}, {0.003, 0.6}, {0.012, 0}}),
        0, 1.0);
    mix(s,
        shapedNoise(r, kRate, 0.05, Filt::Band, Env{{0, r.range(1800, 2600)}, {0.05, 1200}}, 1.2,
                    Env{{0, 1}, {0.015, 0.4}, {0.05, 0}}),
        0, 0.7);
    mix(s, thump(kRate, 0.06, 300, 170, 0.008, 0.012), 0, 0.35);
    // Grain density falls from 700 to 420 per second in the first 60 ms, then to none at 0.28 s,
    // so the chips are thickest right behind the crack.
    GrainSpec g{0.28, 700, Env{{0, 1}, {0.06, 0.6}, {0.28, 0}}, 1500, 7000, 0.0004, 0.0018, 0.6, 0.9};
    mix(s, grains(r, kRate, g), 0.005, 0.35);  // chips and grit
    mix(s, shapedNoise(r, kRate, 0.3, Filt::High, Env{{0, 3000}}, 0.7, Env{{0, 0}, {0.02, 0.3}, {0.3, 0}}),
        0.01,
        0.25);  // dust
    if (variant == 1) mix(s, ricochet(r, 0.4, 3400, 1700), 0.03, 0.18);
    addReverb(s, 0.7, 0.45, 0.12, 0.4, 0.01);
    finishOneShot(s, -2);
    return s;
}

Sound metal(Rng& r, int variant) {
    Sound s(kRate, 2.0);
    // Variant 0 is heavy metal, low and long-ringing; any other value gets the higher, shorter
    // ring of thin sheet, but the ricochet below needs exactly 1.
    double f0 = variant == 0 ? r.range(640, 760) : r.range(1250, 1450);
    double tau = variant == 0 ? 0.45 : 0.28;
    mix(s, modal(r, kRate, 2.0, modeSet(r, f0, kPlateRatios, tau, 0.02, 0.85)), 0, 0.5);
    mix(s, shapedNoise(r, kRate, 0.01, Filt::High, Env{{0, 2500}}, 0.7, Env{{0, 1}, {0.01, 0}}), 0, 0.9);
    // Tied to f0 so that the tick moves with the random pitch: an f0 of 700 Hz puts it at 2170 Hz.
    mix(s, click(r, kRate, f0 * 3.1, 0.1, 0.3), 0, 0.5);
    if (variant == 1) mix(s, ricochet(r, 0.5, 4200, 2100), 0.02, 0.25);
    addReverb(s, 0.7, 0.4, 0.12, 0.4, 0.01);
    // The ring can still be sounding near the end of the buffer, so the fade is longer than the
    // default.
    finishOneShot(s, -2, 0.1);
    return s;
}

Sound wood(Rng& r, int variant) {
    Sound s(kRate, 0.45);
    double f0 = variant == 0 ? r.range(330, 380) : r.range(430, 500);
    // The decay of 0.045 s is a tenth of the heavy metal's, which makes this a knock rather than a
    // ring. The ratios are wood's own, not the shared bar or plate sets.
    mix(s, modal(r, kRate, 0.3, modeSet(r, f0, {1.0, 2.31, 3.89, 5.12, 7.3}, 0.045, 0.04, 0.55), 0.0005), 0,
        0.7);
    mix(s,
        shapedNoise(r, kRate, 0.04, Filt::Band, Env{{0, 1100}, {0.04, 700}}, 1.0,
                    Env{{0, 1}, {0.008, 0.5}, {0.04, 0}}),
        0, 0.8);
    mix(s, shapedNoise(r, kRate, 0.006, Filt::High, Env{{0, 2000}}, 0.7, Env{{0, 1}, {0.006, 0}}), 0, 0.6);
    GrainSpec g{0.1 + 0.05 * variant, 500, Env{{0, 1}, {0.1, 0}}, 1000, 4500, 0.0008, 0.003, 0.45, 0.8};
    mix(s, grains(r, kRate, g), 0.003, 0.35);  // splinters
    addReverb(s, 0.65, 0.5, 0.1, 0.3, 0.01);
    finishOneShot(s, -2);
    return s;
}

// A bubble: a sine whose pitch rises as it closes.
Sound bubble(Rng& r, double f, double tau) {
    // Six decay times long, by which point the level is about a quarter of a percent, so the cut
    // at the end is not heard.
    Sound s(kRate, tau * 6);
    double ph = r.uni();
    for (size_t i = 0; i < s.size(); ++i) {
        double t = s.t(i);
        // Pitch climbs in a straight line to 2.8 times f. For 520 Hz and 0.03 s it is 676 Hz after
        // one decay time and would reach 1456 Hz at 0.18 s, when the bubble has all but faded.
        double ff = f * (1.0 + 1.8 * t / (tau * 6));
        ph += kTwoPi * ff / kRate;
        s.x[i] = std::sin(ph) * envAD(t, 0.002, tau);
    }
    return s;
}

Sound water(Rng& r) {
    Sound s(kRate, 0.8);
    mix(s, bubble(r, 520, 0.03), 0, 0.8);
    mix(s,
        shapedNoise(r, kRate, 0.35, Filt::High, Env{{0, 1800}, {0.35, 2600}}, 0.7,
                    Env{{0, 0}, {0.006, 1}, {0.05, 0.5}, {0.35, 0}}),
        0.002, 0.6);  // spray
    mix(s, shapedNoise(r, kRate, 0.12, Filt::Low, Env{{0, 700}}, 0.8, Env{{0, 1}, {0.12, 0}}), 0, 0.5);
    // The latest droplet starts at 0.5 s and lasts at most 6 * 0.02 = 0.12 s, so all of them end
    // inside the 0.8 s buffer.
    for (int k = 0; k < 7; ++k)  // droplets falling back
        mix(s, bubble(r, r.range(900, 2600), r.range(0.008, 0.02)), r.range(0.08, 0.5), r.range(0.1, 0.3));
    addReverb(s, 0.6, 0.5, 0.1, 0.3);
    finishOneShot(s, -2);
    return s;
}

// `size` stretches the clip and adds shards: 0.4 gives 0.84 s and 30 shards, 1.0 gives 1.2 s and
// 48.
Sound glass(Rng& r, double size) {
    Sound s(kRate, 0.6 + 0.6 * size);
    mix(s, shapedNoise(r, kRate, 0.02, Filt::High, Env{{0, 2500}}, 0.7, Env{{0, 1}, {0.02, 0}}), 0, 1.0);
    mix(s, modal(r, kRate, 0.4, modeSet(r, r.range(2100, 2500), kPlateRatios, 0.1, 0.02, 0.8)), 0, 0.4);
    int shards = int(18 + 30 * size);
    for (int k = 0; k < shards; ++k) {  // pieces falling and chiming
        // The power of 1.6 crowds the shards towards the start: a draw of 0.5 becomes 0.33, which
        // at size 1.0 is about 0.32 s instead of 0.49 s.
        double at = 0.01 + std::pow(r.uni(), 1.6) * (0.45 + 0.5 * size);
        std::vector<Mode> m =
            modeSet(r, r.range(2600, 7500), {1.0, 1.47, 2.09}, r.range(0.02, 0.07), 0.03, 0.6);
        Sound p = modal(r, kRate, 0.25, m, 0.0002);
        // Later shards are quieter, down to about half level at 0.96 s. The factor stays positive
        // only while `at` is below 2 s, so sizes above about 3 would invert late shards.
        mix(s, p, at, r.range(0.05, 0.22) * (1.0 - 0.5 * at));
    }
    GrainSpec g{0.3, 500, Env{{0, 1}, {0.3, 0}}, 3000, 9000, 0.0003, 0.001, 0.7, 0.8};
    mix(s, grains(r, kRate, g), 0.005, 0.3);
    addReverb(s, 0.7, 0.35, 0.1, 0.35, 0.01);
    finishOneShot(s, -2, 0.05);
    return s;
}

Sound flesh(Rng& r, int variant) {
    Sound s(kRate, 0.4);
    mix(s, thump(kRate, 0.15, variant == 0 ? 150 : 120, 60, 0.01, 0.02, 0.001), 0, 0.9);
    mix(s, shapedNoise(r, kRate, 0.012, Filt::Band, Env{{0, 2200}}, 0.8, Env{{0, 1}, {0.012, 0}}), 0, 0.7);
    // Length of the squelch. The envelope's third point is 0.4 of it and must stay after the 0.006
    // s point, so keep it above 0.015 s.
    double wet = variant == 0 ? 0.1 : 0.17;
    mix(s,
        shapedNoise(r, kRate, wet, Filt::Band, Env{{0, 900}, {wet, variant == 0 ? 500 : 380}}, 2.8,
                    Env{{0, 0}, {0.006, 1}, {wet * 0.4, 0.5}, {wet, 0}}),
        0.002, 0.9);
    if (variant == 1)  // a spatter after the hit
        mix(s,
            grains(r, kRate, GrainSpec{0.08, 200, Env{{0, 1}, {0.08, 0}}, 700, 2500, 0.002, 0.005, 0.7, 0.6}),
            0.04, 0.3);
    // Clipping the finished mix binds the layers into one hit. It comes before the reverb so that
    // the tail is not distorted, and finishOneShot sets the level afterwards.
    apply(s, [](double v, size_t) { return softClip(v, 1.4); });
    addReverb(s, 0.5, 0.5, 0.06, 0.2);
    finishOneShot(s, -2);
    return s;
}

// Built from noise, a thump and grit with no modal ring, so that it suggests no particular
// material.
Sound generic(Rng& r) {
    Sound s(kRate, 0.4);
    mix(s, shapedNoise(r, kRate, 0.03, Filt::Band, Env{{0, 2200}, {0.03, 1500}}, 1.0, Env{{0, 1}, {0.03, 0}}),
        0, 0.9);
    mix(s, thump(kRate, 0.08, 240, 130, 0.008, 0.015), 0, 0.5);
    mix(s,
        grains(r, kRate, GrainSpec{0.12, 400, Env{{0, 1}, {0.12, 0}}, 1200, 5000, 0.0005, 0.002, 0.5, 0.8}),
        0.004, 0.3);
    addReverb(s, 0.65, 0.5, 0.1, 0.3, 0.01);
    finishOneShot(s, -2);
    return s;
}

Sound dirt(Rng& r) {
    Sound s(kRate, 0.6);
    mix(s, thump(kRate, 0.12, 140, 65, 0.01, 0.02), 0, 0.8);
    // The low-pass closes from 1200 to 400 Hz while the noise fades, dulling the thud as it dies.
    mix(s, shapedNoise(r, kRate, 0.1, Filt::Low, Env{{0, 1200}, {0.1, 400}}, 0.8, Env{{0, 1}, {0.1, 0}}), 0,
        0.8);
    // These grains are lower and longer than the concrete chips, 600 to 3200 Hz against 1500 to
    // 7000, so they sound like soil and not grit.
    GrainSpec g{0.35, 500, Env{{0, 1}, {0.08, 0.7}, {0.35, 0}}, 600, 3200, 0.001, 0.004, 0.6, 0.8};
    mix(s, grains(r, kRate, g), 0.01, 0.4);  // soil raining back
    mix(s, shapedNoise(r, kRate, 0.25, Filt::Band, Env{{0, 1600}}, 0.8, Env{{0, 0}, {0.01, 1}, {0.25, 0}}),
        0.005, 0.3);
    addReverb(s, 0.55, 0.5, 0.08, 0.25);
    finishOneShot(s, -2);
    return s;
}

}  // namespace

void addImpacts(Catalog& c) {
    // File names count from 1 and variants from 0, so concrete_2 is variant 1. Raising the limit
    // needs new cases in the builders, which tell only 0 and 1 apart.
    for (int v = 0; v < 2; ++v) {
        std::string n = std::to_string(v + 1);
        // v is captured by value because the builder is kept in the catalog after the loop
        // variable has gone.
        c.push_back({"impacts/concrete_" + n + ".ogg",
                     v == 0 ? "bullet on concrete: crack, chips and dust"
                            : "bullet on concrete with a ricochet whine",
                     false, [v](Rng& r) { return concrete(r, v); }});
        c.push_back({"impacts/metal_" + n + ".ogg",
                     v == 0 ? "bullet on heavy metal: ringing clang" : "bullet on thin sheet metal, ricochet",
                     false, [v](Rng& r) { return metal(r, v); }});
        c.push_back(
            {"impacts/wood_" + n + ".ogg",
             v == 0 ? "bullet on thick wood: low knock and splinters" : "bullet on planks: higher knock",
             false, [v](Rng& r) { return wood(r, v); }});
        c.push_back(
            {"impacts/flesh_" + n + ".ogg",
             v == 0 ? "bullet hitting flesh: short wet thud" : "bullet hitting flesh: heavier, with spatter",
             false, [v](Rng& r) { return flesh(r, v); }});
    }
    c.push_back({"impacts/water.ogg", "bullet into water: plop, spray and droplets", false, water});
    c.push_back({"impacts/glass.ogg", "bullet through glass: crack and falling shards", false,
                 [](Rng& r) { return glass(r, 0.4); }});
    c.push_back({"impacts/generic.ogg", "bullet on an unknown hard surface", false, generic});
    c.push_back({"impacts/dirt.ogg", "bullet into earth: thud and soil spray", false, dirt});
}

// Shared with the world sounds: a window or lamp breaking.
Sound glassBreak(Rng& r) {
    return glass(r, 1.0);
}

}  // namespace sg
