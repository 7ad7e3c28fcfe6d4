// The creature of the lake shore, and the wolf heard from the menu.
#include <string>

#include "catalog.h"
#include "kit.h"

namespace sg {

namespace {

// The envelope times are written for a 4.1 s howl and k stretches them to any dur, so the shape of
// the cry survives. At dur 2.6, k is about 0.634 and the highest point, written at 1.5, falls at
// about 0.95 s. pitch multiplies only the f0 points; the f1, f2 and f3 values stay the same for
// both wolves.
Sound howlVoice(Rng& r, double pitch, double dur) {
    VoiceSpec v;
    v.dur = dur;
    double k = dur / 4.1;
    v.f0 =
        Env{{0, 300 * pitch},       {0.25 * k, 420 * pitch}, {0.7 * k, 500 * pitch},  {1.5 * k, 565 * pitch},
            {2.9 * k, 555 * pitch}, {3.5 * k, 470 * pitch},  {3.85 * k, 380 * pitch}, {4.1 * k, 310 * pitch}};
    // The last point lands exactly on dur, since 4.1 * k equals it, so the howl fades to zero
    // instead of being cut off.
    v.amp = Env{{0, 0}, {0.35 * k, 0.8}, {1.2 * k, 1.0}, {3.0 * k, 0.9}, {3.7 * k, 0.5}, {4.1 * k, 0}};
    v.f1 = Env{{0, 380}, {1.0 * k, 560}, {3.0 * k, 600}, {4.1 * k, 420}};
    v.f2 = Env{{0, 850}, {1.0 * k, 1050}, {3.0 * k, 1100}, {4.1 * k, 800}};
    v.f3 = Env{{0, 2300}};
    v.bw = 1.6;
    v.tilt = 1.7;
    v.breath = 0.05;
    v.jitter = 0.004;
    v.vibrato = 0.012;
    v.vibratoRate = 4.6;
    v.maxHarmonicHz = 4000;
    return voice(r, kRate, v);
}

// Both howls must fit the 4.4 s buffer: the near one runs from 0.05 to 4.15 s, the far one from
// 1.6 to 4.2 s.
Sound wolfHowl(Rng& r) {
    Sound s(kRate, 4.4);
    mix(s, howlVoice(r, 1.0, 4.1), 0.05, 1.0);
    // A second wolf far off joins in lower, half-heard.
    Sound far = howlVoice(r, 0.78, 2.6);
    // A filter carries state from sample to sample, which is why the lambda captures it by
    // reference and why the full mix below gets a filter of its own. The far wolf passes through
    // both, first at 1200 Hz and then at 3500 Hz, and so sounds duller than the near one.
    Biquad lp = Biquad::lowpass(kRate, 1200);
    apply(far, [&](double v, size_t) { return lp.tick(v); });
    mix(s, far, 1.6, 0.25);
    Biquad lp2 = Biquad::lowpass(kRate, 3500);
    apply(s, [&](double v, size_t) { return lp2.tick(v); });
    addReverb(s, 0.9, 0.35, 0.7, 1.3, 0.06, 1.3);
    finishOneShot(s, -2, 0.6);
    return s;
}

// One breath of the creature: a growled exhale or a rasping inhale.
Sound breath(Rng& r, bool exhale, double len) {
    // Envelope times are fractions of len, so a breath of any length keeps its shape and ends at
    // zero. Fields that a branch leaves alone, such as tilt on the inhale, keep the defaults of
    // VoiceSpec.
    VoiceSpec v;
    v.dur = len;
    if (exhale) {
        // One draw sets the whole pitch curve: with f at 60 it goes 54, 66, 51.
        double f = r.range(52, 64);
        v.f0 = Env{{0, f * 0.9}, {len * 0.3, f * 1.1}, {len, f * 0.85}};
        v.amp = Env{{0, 0}, {len * 0.18, 1}, {len * 0.65, 0.8}, {len, 0}};
        v.f1 = Env{{0, 420}, {len, 470}};
        v.f2 = Env{{0, 880}, {len, 950}};
        v.f3 = Env{{0, 2200}};
        v.breath = 0.3;
        v.rough = 0.9;
        v.roughRate = r.range(24, 32);
        v.jitter = 0.07;
        v.sub = 0.6;
        v.tilt = 0.9;
    } else {
        v.f0 = Env{{0, 85}, {len, 100}};
        v.amp = Env{{0, 0}, {len * 0.3, 0.55}, {len, 0}};
        v.f1 = Env{{0, 350}};
        v.f2 = Env{{0, 1150}};
        v.f3 = Env{{0, 2600}};
        v.breath = 0.8;
        v.rough = 0.5;
        v.roughRate = 40;
        v.jitter = 0.08;
        v.sub = 0.3;
    }
    v.maxHarmonicHz = 3500;
    return voice(r, kRate, v);
}

// Two breathing cycles of 2.5 s fill the 5 s. An exhale lasts at most 1.5 s and the inhale starts
// at 1.55; that one lasts at most 0.85 s, so it ends by 2.4 s, before the next cycle. Longer
// ranges would make breaths overlap. The result is not levelled here: the catalogue entry calls
// finishLoop on it.
Sound growlLoop(Rng& r) {
    Sound s(kRate, 5.0);
    for (int k = 0; k < 2; ++k) {
        double at = k * 2.5;
        mixWrap(s, breath(r, true, r.range(1.35, 1.5)), at, 1.0);
        mixWrap(s, breath(r, false, r.range(0.75, 0.85)), at + 1.55, 0.7);
    }
    Biquad lp = Biquad::lowpass(kRate, 3800);
    Biquad ls = Biquad::lowShelf(kRate, 200, 4);
    // Each sample goes through the low-pass first and then the shelf. The loop forms of the
    // helpers are used because the last sample has to lead into the first; main rejects a loop
    // whose seamRatio is above 2.
    applyLoop(s, 2, [&](double v, size_t) { return ls.tick(lp.tick(v)); });
    addReverbLoop(s, 0.7, 0.5, 0.15);
    return s;
}

Sound roar(Rng& r) {
    Sound s(kRate, 2.2);
    VoiceSpec v;
    v.dur = 1.7;
    v.f0 = Env{{0, 75}, {0.25, 165}, {0.6, 175}, {1.2, 140}, {1.7, 85}};
    v.amp = Env{{0, 0}, {0.08, 1}, {1.0, 0.9}, {1.7, 0}};
    v.f1 = Env{{0, 450}, {0.3, 780}, {1.2, 720}, {1.7, 500}};
    v.f2 = Env{{0, 950}, {0.3, 1300}, {1.7, 1000}};
    v.f3 = Env{{0, 2400}, {0.3, 2700}};
    v.breath = 0.4;
    v.rough = 0.9;
    v.roughRate = 36;
    v.jitter = 0.06;
    v.sub = 0.7;
    v.tilt = 0.8;
    mix(s, voice(r, kRate, v), 0, 1.0);
    // Copied after v is complete, so both voices share length, loudness curve and roughness and
    // move as one. Only pitch and breath are replaced; a change to v above reaches both layers.
    VoiceSpec low = v;  // a chest an octave down for size
    low.f0 = Env{{0, 38}, {0.25, 82}, {0.6, 88}, {1.2, 70}, {1.7, 42}};
    low.breath = 0.1;
    mix(s, voice(r, kRate, low), 0, 0.6);
    mix(s,
        shapedNoise(r, kRate, 1.6, Filt::Band, Env{{0, 1800}, {0.4, 2600}, {1.6, 1500}}, 1.5,
                    Env{{0, 0}, {0.1, 1}, {1.1, 0.7}, {1.6, 0}}),
        0, 0.25);  // snarl
    // Clipping comes after the layers are summed, so they are driven together, and before the
    // reverb, so the tail itself is not distorted.
    apply(s, [](double x, size_t) { return softClip(x, 2.5); });
    addReverb(s, 0.82, 0.4, 0.35, 1.2, 0.03);
    finishOneShot(s, -1, 0.3);
    return s;
}

// The layers of the blow start within 12 ms of each other to be heard as one hit. Its noise layers
// are over by about 0.3 s, which is when the falling body begins.
Sound killBlow(Rng& r) {
    Sound s(kRate, 1.2);
    mix(s, thump(kRate, 0.5, 120, 42, 0.02, 0.07, 0.001), 0, 1.0);
    mix(s, shapedNoise(r, kRate, 0.3, Filt::Low, Env{{0, 2500}, {0.3, 300}}, 0.8, Env{{0, 1}, {0.3, 0}}), 0,
        0.7);
    mix(s,
        shapedNoise(r, kRate, 0.2, Filt::Band, Env{{0, 900}, {0.2, 380}}, 2.5,
                    Env{{0, 0}, {0.008, 1}, {0.2, 0}}),
        0.003, 0.8);  // flesh giving way
    // GrainSpec is filled by position, so the order of these values must follow the order of its
    // fields.
    mix(s,
        grains(r, kRate, GrainSpec{0.05, 900, Env{{0, 1}, {0.05, 0}}, 1200, 5000, 0.0005, 0.002, 0.5, 0.5}),
        0.01,
        0.6);  // bones
    mix(s, shapedNoise(r, kRate, 0.015, Filt::High, Env{{0, 1500}}, 0.7, Env{{0, 1}, {0.015, 0}}), 0.012,
        0.8);
    mix(s, thump(kRate, 0.3, 90, 50, 0.02, 0.05), 0.32, 0.35);  // the body drops
    mix(s, cloth(r, kRate, 0.25, 1.0), 0.3, 0.2);
    apply(s, [](double x, size_t) { return softClip(x, 2.0); });
    addReverb(s, 0.75, 0.45, 0.2, 0.6, 0.015);
    finishOneShot(s, -1, 0.15);
    return s;
}

Sound monsterStep(Rng& r) {
    Sound s(kRate, 0.6);
    mix(s, thump(kRate, 0.3, 85, 40, 0.02, 0.035, 0.004), 0, 1.0);
    mix(s,
        shapedNoise(r, kRate, 0.15, Filt::Low, Env{{0, 500}, {0.15, 180}}, 0.8,
                    Env{{0, 0}, {0.005, 1}, {0.15, 0}}),
        0, 0.8);
    // The envelope ends at 0.16, the same figure as the first value; change them together.
    GrainSpec g{0.16, 700, Env{{0, 1}, {0.05, 0.7}, {0.16, 0}}, 800, 4000, 0.0008, 0.003, 0.55, 0.8};
    mix(s, grains(r, kRate, g), 0.004, 0.35);
    mix(s, scrape(r, kRate, 0.09, 3000, 2.0, 0.7), 0.03, 0.15);  // claws in the gravel
    addReverb(s, 0.65, 0.5, 0.12, 0.4, 0.01);
    finishOneShot(s, -2);
    return s;
}

}  // namespace

// main derives each sound's seed from its path, so renaming an entry changes how it sounds. The
// bool picks the check: a loop is tested for a jump at its seam, the others for starting and
// ending near silence.
void addMonster(Catalog& c) {
    c.push_back({"monster/wolf_howl.ogg", "distant wolf howl, long and rising, a second wolf answering",
                 false, wolfHowl});
    c.push_back({"monster/growl_loop.ogg", "the creature breathing and growling, 5 s seamless loop", true,
                 [](Rng& r) {
                     Sound s = growlLoop(r);
                     finishLoop(s, -2);
                     return s;
                 }});
    c.push_back({"monster/roar.ogg", "the creature's attack roar", false, roar});
    c.push_back(
        {"monster/kill_hit.ogg", "the kill blow: heavy hit, flesh and bone, body falling", false, killBlow});
    // Both steps use the same function and differ only because their paths give different seeds.
    for (int k = 1; k <= 2; ++k)
        c.push_back({"monster/step_" + std::to_string(k) + ".ogg",
                     "heavy creature footstep with claws on gravel", false, monsterStep});
}

}  // namespace sg
