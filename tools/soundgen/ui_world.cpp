// Interface sounds and the machines and objects of the level.
#include <string>

#include "catalog.h"
#include "kit.h"

namespace sg {

// Builds the interface and level sounds from short synthetic layers and registers them in the
// catalog. Each generator takes an Rng, mixes clicks, thumps, modal rings and noise into a Sound
// buffer at given times and gains, and returns it. addUi and addWorld only append entries holding
// a path, a description, a loop flag and a function, so no audio is made until that function is
// called. One-shots built here get any reverb before finishOneShot, while the two loops use
// wrapping helpers and pass through finishLoop in their catalog entries.
Sound glassBreak(Rng& r);  // impacts.cpp

namespace {

// Fixes every reverb setting but the wet amount, so the sounds that use it share one space and
// differ only in how much of it is heard.
void room(Sound& s, double wet) {
    addReverb(s, 0.6, 0.5, wet, 0.25, 0.005, 0.7);
}

// Ties every layer to one pitch: the ring sits at f, the noise burst at 2f, and the thump takes
// 0.3f and 0.2f. For f = 880 that is 880, 1760, 264 and 176 Hz, so callers can change the pitch
// without retuning the parts.
Sound tick(Rng& r, double f, double len, double body) {
    // The extra 0.1 s also covers the 0.05 s thump, which outlasts a ring as short as 0.03 s.
    Sound s(kRate, len + 0.1);
    mix(s, modal(r, kRate, len, modeSet(r, f, kBarRatios, 0.02, 0.01, 0.25), 0.0004), 0, 0.8);
    mix(s, shapedNoise(r, kRate, 0.004, Filt::Band, Env{{0, f * 2}}, 0.8, Env{{0, 1}, {0.004, 0}}), 0, 0.5);
    if (body > 0) mix(s, thump(kRate, 0.05, f * 0.3, f * 0.2, 0.005, 0.01), 0, body);
    return s;
}

Sound menuClick(Rng& r) {
    Sound s = tick(r, 880, 0.08, 0.5);
    mix(s, thump(kRate, 0.06, 260, 200, 0.01, 0.015), 0, 0.3);
    room(s, 0.08);
    finishOneShot(s, -6);
    return s;
}

Sound inventoryToggle(Rng& r) {
    Sound s(kRate, 0.5);
    mix(s, cloth(r, kRate, 0.22, 1.0), 0, 0.6);           // pack flap
    mix(s, click(r, kRate, 2200, 0.18, 1.0), 0.15, 0.8);  // buckle, weapon clack
    mix(s, grains(r, kRate, GrainSpec{0.08, 120, Env{{0, 1}, {0.08, 0}}, 2500, 6000, 0.004, 0.012, 0.1, 0.5}),
        0.17, 0.2);
    room(s, 0.06);
    finishOneShot(s, -4);
    return s;
}

Sound lightSwitch(Rng& r) {
    Sound s(kRate, 0.5);
    mix(s, click(r, kRate, 1800, 0.1, 1.2), 0, 1.0);       // lever thrown
    mix(s, click(r, kRate, 2700, 0.05, 0.3), 0.016, 0.5);  // latch
    mix(s, click(r, kRate, 900, 0.2, 1.0), 0.07, 0.45);    // relay in the panel
    // The lamps' ballast hums for a moment as they strike.
    Sound hum(kRate, 0.3);
    for (size_t i = 0; i < hum.size(); ++i) {
        double t = hum.t(i);
        double v =
            std::sin(kTwoPi * 100 * t) + 0.5 * std::sin(kTwoPi * 200 * t) + 0.3 * std::sin(kTwoPi * 300 * t);
        hum.x[i] = v * envAD(t, 0.01, 0.07);
    }
    // The hum enters 10 ms after the relay and its 0.3 s end at 0.38 s, inside the 0.5 s buffer.
    mix(s, hum, 0.08, 0.12);
    room(s, 0.12);
    finishOneShot(s, -3);
    return s;
}

// Diesel generator in the control room. Every tone is a whole number of
// cycles in the 4 s loop, and the noise lives in the loop buffer.
Sound generatorHum(Rng& r) {
    // Any change to len or a frequency must keep their product whole. At 4 s the 0.5 Hz sway makes
    // 2 cycles and the 50 Hz hum 200, but a 25.1 Hz throb would stop 0.4 of a cycle in and jump at
    // the seam.
    const double len = 4.0;
    Sound s(kRate, len);
    const double fire = 25.0;  // firing pulses per second
    int pulses = int(fire * len);
    std::vector<double> pa(pulses);
    for (double& a : pa) a = r.range(0.75, 1.0);
    Sound pulse(kRate, 0.04);
    for (size_t i = 0; i < pulse.size(); ++i) {
        double t = pulse.t(i);
        // The noise is drawn once, so all 100 pulses share this waveform and differ only by their
        // gain in pa. The 70 Hz tone need not fit the loop because it restarts with each pulse.
        pulse.x[i] = envAD(t, 0.001, 0.008) * (std::sin(kTwoPi * 70 * t) + 0.4 * r.bi());
    }
    // Starts are 1 / 25 = 0.04 s apart, exactly the pulse length, so the last one (k = 99) runs
    // from 3.96 s to the loop point.
    for (int k = 0; k < pulses; ++k) mixWrap(s, pulse, k / fire, pa[size_t(k)]);
    Sound fan = whiteNoise(r, kRate, len);
    // Filters keep state between samples, so they live outside the lambda and are captured by
    // reference.
    Svf fbp, fbp2, elp;
    applyLoop(fan, 2, [&](double v, size_t) {
        return fbp.bandpass(v, kRate, 650, 1.2) + 0.4 * fbp2.bandpass(v, kRate, 2400, 2);
    });
    Biquad exh1 = Biquad::bandpass(kRate, 90, 2.5), exh2 = Biquad::bandpass(kRate, 260, 3.0);
    // Only the pulse train is in s at this point, so the hum and fan added below bypass the
    // exhaust resonances.
    applyLoop(s, 3, [&](double v, size_t) {
        return 1.2 * exh1.tick(v) + 0.8 * exh2.tick(v) + 0.15 * elp.lowpass(v, kRate, 1500);
    });
    for (size_t i = 0; i < s.size(); ++i) {
        double t = s.t(i);
        double hum = 0.25 * std::sin(kTwoPi * 50 * t) + 0.18 * std::sin(kTwoPi * 100 * t + 0.3) +
                     0.08 * std::sin(kTwoPi * 150 * t + 1.1) + 0.05 * std::sin(kTwoPi * 300 * t + 2.0);
        double throb = 1.0 + 0.25 * std::sin(kTwoPi * fire * t);
        double sway = 1.0 + 0.05 * std::sin(kTwoPi * 0.5 * t);
        s.x[i] = sway * (s.x[i] + hum * 0.6 + 0.12 * fan.x[i] * throb);
    }
    addReverbLoop(s, 0.6, 0.5, 0.1);
    return s;
}

// A heavy steel door rolling on its rail; joints in the rail knock twice a loop.
Sound doorSlide(Rng& r) {
    const double len = 2.0;
    Sound s(kRate, len);
    Sound rumble = whiteNoise(r, kRate, len), grind = whiteNoise(r, kRate, len);
    BrownNoise br;
    Svf rl, gb;
    applyLoop(rumble, 2, [&](double v, size_t) { return rl.lowpass(br.tick(v), kRate, 220, 0.9); });
    ValueNoise jit(r, 0.01, len, len);
    applyLoop(grind, 2, [&](double v, size_t i) {
        double t = double(i) / kRate;
        return gb.bandpass(v, kRate, 1400 * (1.0 + 0.05 * jit(t)), 3.0);
    });
    // Filtering changes the level, so the peaks are taken after it. Dividing by them makes 0.8 and
    // 0.35 the real layer levels before modulation.
    double rp = peakOf(rumble), gp = peakOf(grind);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = s.t(i);
        double rollers = 1.0 + 0.35 * std::sin(kTwoPi * 9.0 * t);
        // The max() silences the negative half of the 0.5 Hz wave, so the squeal swells to 0.12 at
        // 0.5 s and is absent in the second half of the loop. 1730 Hz makes 3460 whole cycles in 2
        // s.
        double squeal = std::sin(kTwoPi * 1730.0 * t) * std::max(0.0, std::sin(kTwoPi * 0.5 * t)) * 0.12;
        s.x[i] = 0.8 * rumble.x[i] / rp * rollers + 0.35 * grind.x[i] / gp * (0.7 + 0.3 * jit(t)) + squeal;
    }
    // Knocks fall at 0.3 s and 1.3 s, and the next pass brings one at 2.3 s, so the spacing stays
    // 1 s across the seam.
    for (int k = 0; k < 2; ++k) {
        Sound knock(kRate, 0.3);
        mix(knock, thump(kRate, 0.15, 140, 80, 0.01, 0.03), 0, 0.8);
        mix(knock, modal(r, kRate, 0.3, modeSet(r, 310, kBarRatios, 0.12, 0.02, 0.5)), 0, 0.4);
        mixWrap(s, knock, 0.3 + k * 1.0, 0.6);
    }
    addReverbLoop(s, 0.7, 0.45, 0.15);
    return s;
}

Sound doorButton(Rng& r) {
    Sound s(kRate, 0.6);
    mix(s, click(r, kRate, 2000, 0.08, 1.0), 0, 1.0);          // button pushed in
    mix(s, click(r, kRate, 2600, 0.05, 0.4), 0.09, 0.5);       // and let go
    mix(s, click(r, kRate, 800, 0.25, 1.2), 0.14, 0.7);        // relay
    mix(s, thump(kRate, 0.2, 110, 60, 0.02, 0.05), 0.2, 0.6);  // the lock lets go
    room(s, 0.15);
    finishOneShot(s, -3);
    return s;
}

// The boat's outboard: starter cranking, a cough, then the engine catches,
// revs and settles to a steady run.
Sound boatEngine(Rng& r) {
    const double len = 6.5;
    Sound s(kRate, len);
    // Starter: a whining motor that turns the engine over in bumps.
    {
        Sound st(kRate, 1.3);
        // The pitch climbs from 700 to 950 Hz, so phase is summed per sample. Using sin(kTwoPi * f
        // * t) with a moving f would overshoot the pitch during the climb.
        double ph = 0;
        for (size_t i = 0; i < st.size(); ++i) {
            double t = st.t(i);
            double f = 700 + 250 * std::min(1.0, t / 0.3);
            ph += kTwoPi * f / kRate;
            double bumps = 0.55 + 0.45 * std::sin(kTwoPi * 7.5 * t);
            // Rises over 50 ms, holds until 1.15 s and reaches zero at 1.3 s, the end of st, so
            // the starter overlaps the first firings.
            double e = std::min(1.0, t / 0.05) * (t > 1.15 ? std::max(0.0, 1.0 - (t - 1.15) / 0.15) : 1.0);
            st.x[i] = e * bumps * (0.5 * std::sin(ph) + 0.25 * std::sin(2 * ph) + 0.2 * r.bi());
        }
        Biquad lp = Biquad::lowpass(kRate, 3000);
        apply(st, [&](double v, size_t) { return lp.tick(v); });
        mix(s, st, 0, 0.35);
        // Strokes repeat at the 7.5 Hz of the bumps above, so the two stay in step. The last comes
        // at 0.05 + 8 / 7.5, about 1.12 s.
        for (int k = 0; k < 9; ++k)  // compression strokes
            mix(s, thump(kRate, 0.1, 90, 55, 0.01, 0.03), 0.05 + k / 7.5, 0.5);
    }
    // Engine firing: the rate curve, then one burst per firing.
    Env rate{{0, 0}, {1.05, 0}, {1.1, 9}, {1.3, 14}, {1.8, 46}, {2.3, 38}, {3.0, 31}, {len, 32}};
    ValueNoise wob(r, 0.25, len + 1);
    double phase = 0;
    double t = 1.1;
    Sound shot(kRate, 0.05);
    const double dt = 1.0 / kRate;
    // Sums the firing rate into a phase sample by sample and starts a burst at each whole firing.
    // With 9 to 14 firings a second just after 1.1 s, the first burst lands near 1.2 s.
    while (t < len) {
        double f = rate(t) * (1.0 + 0.03 * wob(t));
        phase += f * dt;
        if (phase >= 1.0) {
            // Keeping the remainder stops rounding to samples from drifting off the rate curve.
            // One subtraction is enough, since f * dt is far below 1.
            phase -= 1.0;
            Sound b(kRate, 0.05);
            for (size_t i = 0; i < b.size(); ++i) {
                double tt = b.t(i);
                b.x[i] = envAD(tt, 0.0008, 0.01) * (std::sin(kTwoPi * 85 * tt) + 0.6 * r.bi());
            }
            double a = t < 1.3 ? 1.3 : r.range(0.8, 1.0);  // the first catch coughs loud
            mix(s, b, t, a);
        }
        t += dt;
    }
    // Exhaust and cowling resonances over the bursts.
    Biquad r1 = Biquad::bandpass(kRate, 160, 2.0), r2 = Biquad::bandpass(kRate, 480, 2.5),
           r3 = Biquad::lowpass(kRate, 2200);
    // The starter is already in s and gets these resonances too; the whine and water mixed in
    // later do not.
    apply(s, [&](double v, size_t) { return r3.tick(v) * 0.4 + 1.4 * r1.tick(v) + 0.8 * r2.tick(v); });
    // Gearbox whine following the engine speed, and the propeller churning water.
    {
        Sound w(kRate, len);
        double ph = 0;
        Svf ch;
        ValueNoise fl(r, 0.05, len + 1);
        for (size_t i = 0; i < w.size(); ++i) {
            double tt = w.t(i);
            // Uses the curve without wob, so the steady 32 firings a second give an even 384 Hz.
            double f = rate(tt) * 12.0;
            ph += kTwoPi * f / kRate;
            double on = smoothstep((tt - 1.3) / 0.6);
            double churn =
                ch.lowpass(r.bi(), kRate, 900, 0.7) * smoothstep((tt - 1.8) / 1.5) * (0.7 + 0.3 * fl(tt));
            w.x[i] = on * 0.05 * std::sin(ph) + 0.5 * churn;
        }
        mix(s, w, 0, 1.0);
    }
    apply(s, [](double v, size_t) { return softClip(v, 1.5); });
    addReverb(s, 0.75, 0.4, 0.15, 0.4, 0.02);
    // Restores exactly 6.5 s whatever length the reverb left, and comes before finishOneShot so
    // that the finish works on the real end.
    s.x.resize(s.index(len));
    finishOneShot(s, -1.5, 0.6);
    return s;
}

Sound crateBreak(Rng& r) {
    Sound s(kRate, 1.5);
    for (int k = 0; k < 5; ++k) {  // boards cracking apart
        double at = k == 0 ? 0.0 : r.range(0.005, 0.14);
        double f0 = r.range(240, 650);
        mix(s, modal(r, kRate, 0.3, modeSet(r, f0, {1.0, 2.31, 3.89, 5.12}, 0.05, 0.05, 0.5), 0.0005), at,
            r.range(0.4, 0.8));
        mix(s,
            shapedNoise(r, kRate, 0.03, Filt::Band, Env{{0, r.range(900, 1800)}}, 1.0,
                        Env{{0, 1}, {0.03, 0}}),
            at, 0.6);
    }
    GrainSpec sp{0.45, 700, Env{{0, 1}, {0.1, 0.6}, {0.45, 0}}, 900, 5000, 0.0008, 0.004, 0.5, 0.9};
    mix(s, grains(r, kRate, sp), 0.003, 0.4);  // splinters
    for (int k = 0; k < 6; ++k) {              // pieces landing
        double at = r.range(0.25, 1.0);
        double f0 = r.range(300, 700);
        // Later pieces land softer: the factor is 0.95 at 0.25 s and 0.2 at 1.0 s. Landing times
        // must stay below 1.2 s or the gain turns negative.
        mix(s, modal(r, kRate, 0.2, modeSet(r, f0, {1.0, 2.31, 3.89}, 0.03, 0.05, 0.5), 0.0008), at,
            r.range(0.1, 0.3) * (1.2 - at));
        mix(s, thump(kRate, 0.08, 200, 110, 0.01, 0.015), at, 0.2);
    }
    mix(s, thump(kRate, 0.2, 150, 70, 0.015, 0.03), 0, 0.7);
    addReverb(s, 0.65, 0.5, 0.12, 0.4, 0.01);
    finishOneShot(s, -1.5, 0.1);
    return s;
}

}  // namespace

void addUi(Catalog& c) {
    c.push_back({"ui/click.ogg", "menu button click: soft low tock", false, menuClick});
    c.push_back({"ui/inventory_toggle.ogg",
                 "inventory opened or closed, weapon switched: pack flap and clack", false, inventoryToggle});
    c.push_back({"ui/inventory_row.ogg", "inventory row step: tick", false, [](Rng& r) {
                     Sound s = tick(r, 1400, 0.06, 0.2);
                     room(s, 0.05);
                     finishOneShot(s, -8);
                     return s;
                 }});
    c.push_back({"ui/inventory_column.ogg", "inventory column step: lower tick", false, [](Rng& r) {
                     Sound s = tick(r, 1000, 0.06, 0.25);
                     room(s, 0.05);
                     finishOneShot(s, -8);
                     return s;
                 }});
    c.push_back({"ui/type_tick.ogg", "dialog typing tick", false, [](Rng& r) {
                     Sound s = tick(r, 3100, 0.03, 0.3);
                     finishOneShot(s, -10, 0.01);
                     return s;
                 }});
}

void addWorld(Catalog& c) {
    c.push_back(
        {"world/light_switch.ogg", "heavy light switch thrown, relay, lamps humming on", false, lightSwitch});
    c.push_back({"world/generator_hum.ogg", "control-room diesel generator running, 4 s seamless loop", true,
                 [](Rng& r) {
                     // generatorHum returns an unfinished loop, so the level step happens here,
                     // and the true flag above goes with finishLoop.
                     Sound s = generatorHum(r);
                     finishLoop(s, -4);
                     return s;
                 }});
    c.push_back({"world/door_slide_loop.ogg", "heavy steel door rolling on its rail, 2 s seamless loop", true,
                 [](Rng& r) {
                     Sound s = doorSlide(r);
                     finishLoop(s, -3);
                     return s;
                 }});
    c.push_back(
        {"world/door_button.ogg", "door button pressed, relay and lock releasing", false, doorButton});
    c.push_back({"world/boat_engine.ogg", "boat outboard: starter, engine catches, revs and runs", false,
                 boatEngine});
    c.push_back({"world/crate_break.ogg", "wooden crate smashed: cracking boards, splinters, pieces landing",
                 false, crateBreak});
    c.push_back({"world/glass_break.ogg", "a small pane or lamp glass breaking", false, [](Rng& r) {
                     Sound s = glassBreak(r);
                     return s;
                 }});
}

}  // namespace sg
