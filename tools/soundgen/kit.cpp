/*
 * Synthesises sounds sample by sample from sines, filtered noise and envelopes. The basic
 * generators each return a new buffer, and the larger ones (click, footstep, gunshot, explosion)
 * scale such buffers and mix them at time offsets, then may filter, clip or reverberate the sum.
 * Random choices come from the caller's Rng, and every draw advances it, so adding, removing or
 * reordering draws changes all that is generated after them. Filter states and phases are local to
 * a call. finishOneShot belongs at the very end, after all layers and reverb, because it trims the
 * sound and fixes its peak.
 */
#include "kit.h"

namespace sg {

// The first ratio in each table is 1.0, so the f0 given to modeSet is the lowest partial, give or
// take the detune.
const std::vector<double> kBarRatios = {1.0, 2.756, 5.404, 8.933, 13.34};
const std::vector<double> kPlateRatios = {1.0, 1.59, 2.14, 2.30, 2.65, 2.92, 3.16, 3.50, 4.15, 4.60};
const std::vector<double> kTineRatios = {1.0, 2.01, 3.9, 6.27, 9.5};

Sound grains(Rng& rng, int rate, const GrainSpec& g) {
    // Grains may start right up to dur, so the buffer runs on for 8 times the longest decay. Each
    // grain is rendered for about 7 of its own, where exp(-7) is below 0.001, and so has room to
    // finish.
    double maxTau = g.tauHi * 8.0;
    Sound out(rate, g.dur + maxTau);
    // Grain start times come from a Poisson process thinned by the shape.
    double t = 0.0;
    while (true) {
        // Exponential gaps with a mean of 1 / rate. The floor of 1e-9 keeps log away from zero,
        // which would give an infinite gap. rate must be positive for t to move forward.
        t += -std::log(std::max(rng.uni(), 1e-9)) / g.rate;
        if (t >= g.dur) break;
        // The shape acts as the chance of keeping a grain: 0.6 at a rate of 700 leaves about 420
        // per second. Values above 1 are clamped, so more density has to come from rate.
        if (rng.uni() > clamp01(g.shape(t))) continue;
        // Drawing in the logarithm gives each octave an equal share: between 1500 and 6000 Hz,
        // half the grains fall below 3000. fLo must be above zero.
        double f = std::exp(rng.range(std::log(g.fLo), std::log(g.fHi)));
        double tau = rng.range(g.tauLo, g.tauHi);
        // With ampJitter 1 the draw is cubed, so 0.5 becomes 0.125: many faint grains and a few
        // loud ones. With 0 the lerp below discards the draw and every grain has level 1.
        double a = std::pow(rng.uni(), 1.0 + 2.0 * g.ampJitter);
        a = lerp(1.0, a, g.ampJitter);
        double ph = rng.uni() * kTwoPi;
        size_t o = out.index(t), n = size_t(tau * 7.0 * rate) + 2;
        for (size_t i = 0; i < n && o + i < out.size(); ++i) {
            double tt = double(i) / rate;
            // The grain starts at a fifth of its level and is fully open after 0.12 ms, which
            // softens the edge without losing the tick.
            double e = std::exp(-tt / tau) * std::min(1.0, tt / 0.00015 + 0.2);
            double tone = std::sin(kTwoPi * f * tt + ph);
            // Added, not assigned, because grains overlap.
            out.x[o + i] += a * e * lerp(tone, rng.bi(), g.noise);
        }
    }
    return out;
}

Sound thump(int rate, double dur, double fStart, double fEnd, double sweepTau, double decayTau,
            double attack) {
    Sound s(rate, dur);
    double ph = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = s.t(i);
        // The pitch closes in on fEnd without quite reaching it: from 300 to 170 Hz with sweepTau
        // 0.008, it is near 218 Hz after 8 ms. The phase is accumulated so that the moving pitch
        // causes no jumps.
        double f = fEnd + (fStart - fEnd) * std::exp(-t / sweepTau);
        ph += kTwoPi * f / rate;
        s.x[i] = std::sin(ph) * envAD(t, attack, decayTau);
    }
    return s;
}

Sound modal(Rng& rng, int rate, double dur, const std::vector<Mode>& modes, double attack) {
    Sound s(rate, dur);
    for (const Mode& m : modes) {
        // Modes close to or above half the sample rate would fold back as false tones. A skipped
        // mode draws no phase, so changing the rate can also shift the random numbers after it.
        if (m.f >= rate * 0.45) continue;
        double ph = rng.uni() * 0.3;
        double w = kTwoPi * m.f / rate;
        for (size_t i = 0; i < s.size(); ++i) {
            double t = s.t(i);
            s.x[i] += m.amp * std::sin(w * double(i) + ph) * std::exp(-t / m.tau) * std::min(1.0, t / attack);
        }
    }
    fadeOut(s, dur * 0.25);  // a ring cut short by the buffer dies away instead of stopping
    return s;
}

std::vector<Mode> modeSet(Rng& rng, double f0, const std::vector<double>& ratios, double tau, double detune,
                          double brightness) {
    std::vector<Mode> m;
    for (size_t k = 0; k < ratios.size(); ++k) {
        // Each partial is detuned on its own, so two hits with the same f0 still differ in colour.
        double r = ratios[k] * (1.0 + detune * rng.bi());
        // Level falls with the position in the list, not with frequency, so ratios should be in
        // rising order. At brightness 0.85 the tenth partial is scaled by 0.85^9, about 0.23.
        double amp = std::pow(brightness, double(k)) * rng.range(0.7, 1.0);
        // Decay shortens with the square root of the ratio: a partial at 4 times f0 rings half as
        // long.
        m.push_back({f0 * r, tau / std::sqrt(r), amp});
    }
    return m;
}

Sound shapedNoise(Rng& rng, int rate, double dur, Filt kind, const Env& freq, double q, const Env& amp) {
    Sound s(rate, dur);
    // One filter serves the whole sound, so its state carries on while the cutoff moves from
    // sample to sample.
    Svf f;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = s.t(i);
        // One draw per sample: changing dur or rate shifts the random numbers of whatever is
        // generated next.
        double w = rng.bi();
        double y = 0;
        switch (kind) {
            case Filt::Low:
                y = f.lowpass(w, rate, freq(t), q);
                break;
            case Filt::Band:
                y = f.bandpass(w, rate, freq(t), q);
                break;
            case Filt::High:
                y = f.highpass(w, rate, freq(t), q);
                break;
        }
        s.x[i] = y * amp(t);
    }
    return s;
}

Sound cloth(Rng& rng, int rate, double dur, double intensity) {
    Sound s(rate, dur);
    ValueNoise flutter(rng, 0.018, dur + 1);
    ValueNoise slow(rng, 0.09, dur + 1);
    Svf bp;
    Biquad hp = Biquad::highpass(rate, 700);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = s.t(i);
        // Half a sine wave, silent at both ends; the min stops it from turning negative past dur.
        double env = std::sin(kPi * std::min(1.0, t / dur));
        // Clamping at zero opens gaps in the rustle whenever flutter drops below about -0.82. The
        // slow noise moves both level and filter centre, so louder strokes are also brighter.
        double fl = std::max(0.0, 0.45 + 0.55 * flutter(t)) * (0.6 + 0.4 * slow(t));
        double fc = 1800 + 1400 * slow(t) * intensity;
        double y = hp.tick(bp.bandpass(rng.bi(), rate, fc, 0.8));
        s.x[i] = y * env * fl * intensity;
    }
    return s;
}

Sound scrape(Rng& rng, int rate, double dur, double fc, double q, double roughness) {
    Sound s(rate, dur);
    ValueNoise jit(rng, 0.004, dur + 1);
    Svf bp, bp2;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = s.t(i);
        double env = std::sin(kPi * std::min(1.0, t / dur));
        // Roughness 0 gives a steady 1; at 1 the level follows the jitter alone and can drop to
        // zero.
        double a = std::max(0.0, 1.0 - roughness + roughness * (0.5 + jit(t)));
        double w = rng.bi();
        // Both resonances get the same noise sample, so they sound like one body and not two
        // sources. The lower one drifts slowly, as jit is read at 0.3 of normal speed.
        double y = bp.bandpass(w, rate, fc * (1.0 + 0.08 * jit(t * 0.3)), q) +
                   0.5 * bp2.bandpass(w, rate, fc * 2.3, q * 0.7);
        s.x[i] = y * env * a;
    }
    return s;
}

Sound click(Rng& rng, int rate, double freq, double ring, double body) {
    // ring stretches both buffer and decay: 0.1 gives 0.13 s of buffer and a base decay of 0.009
    // s.
    Sound s(rate, 0.08 + ring * 0.5);
    Sound tick = shapedNoise(rng, rate, 0.004, Filt::High, Env{{0, 2500}}, 0.7,
                             Env{{0, 1}, {0.0015, 0.5}, {0.004, 0}});
    mix(s, tick, 0);
    std::vector<Mode> m = modeSet(rng, freq, {1.0, 1.73, 2.41, 3.37}, 0.004 + ring * 0.05, 0.03, 0.6);
    mix(s, modal(rng, rate, s.seconds(), m), 0, 0.6);
    // thump draws no random numbers, so turning body on or off leaves later sounds unchanged.
    if (body > 0) mix(s, thump(rate, 0.06, 320, 180, 0.01, 0.012), 0, 0.5 * body);
    return s;
}

namespace {

// Level of one formant at frequency f (Lorentzian bump).
inline double bump(double f, double fc, double bw) {
    // bw is the full width at half height: at f = fc + bw / 2, d is 1 and the level 0.5. It must
    // not be zero.
    double d = (f - fc) / (0.5 * bw);
    return 1.0 / (1.0 + d * d);
}

}  // namespace

Sound voice(Rng& rng, int rate, const VoiceSpec& v) {
    Sound s(rate, v.dur);
    ValueNoise jit(rng, 0.012, v.dur + 1);
    // The max keeps the step at one second or less and prevents a division by zero when roughRate
    // is 0.
    ValueNoise rough(rng, 1.0 / std::max(1.0, v.roughRate), v.dur + 1);
    Svf n1, n2, n3;
    Biquad aspHp = Biquad::highpass(rate, 1500);
    double ph = 0.0;  // phase of the half-fundamental, in cycles
    double nyq = rate * 0.45;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = s.t(i);
        double f0 = v.f0(t) * (1.0 + v.jitter * jit(t) + v.vibrato * std::sin(kTwoPi * v.vibratoRate * t));
        ph += 0.5 * f0 / rate;
        // Wrapping at whole cycles is inaudible because every partial multiplies ph by a whole
        // number. This is why the phase runs at half of f0: the half-harmonics then are whole
        // multiples too.
        ph -= std::floor(ph);
        double F1 = v.f1(t), F2 = v.f2(t), F3 = v.f3(t);
        double B1 = 90 * v.bw, B2 = 120 * v.bw, B3 = 180 * v.bw;
        double sum = 0.0;
        double top = std::min(v.maxHarmonicHz, nyq);
        // Counts in steps of f0 / 2: at 120 Hz with a 5000 Hz limit, 83 steps. f0 must stay above
        // zero, and this count sets the cost of each sample.
        int maxM = int(top / (0.5 * f0));
        for (int m = 1; m <= maxM; ++m) {
            // Odd m are the half-harmonics (m = 1 is f0 / 2, m = 3 is 1.5 f0); even m are the
            // ordinary ones.
            bool sub = (m & 1) != 0;
            if (sub && v.sub <= 0.0) continue;
            double f = 0.5 * f0 * m;
            double k = 0.5 * m;
            // The constant 0.04 keeps harmonics between the formants faintly present.
            double shape = 0.04 + bump(f, F1, B1) + 0.7 * bump(f, F2, B2) + 0.35 * bump(f, F3, B3);
            double a = shape / std::pow(std::max(k, 0.5), v.tilt);
            if (sub) a *= v.sub;
            sum += a * std::sin(kTwoPi * ph * m);
        }
        double w = rng.bi();
        // A Q of centre over bandwidth gives the breath the same formant widths as the harmonics,
        // for example 640 / 90, about 7.1.
        double noise = n1.bandpass(w, rate, F1, F1 / B1) + 0.7 * n2.bandpass(w, rate, F2, F2 / B2) +
                       0.4 * n3.bandpass(w, rate, F3, F3 / B3) + 0.25 * aspHp.tick(w);
        double am = 1.0 + v.rough * rough(t);
        // Roughness acts on the tone only, not on the breath. Its factor stops at zero, since a
        // negative one would flip the wave instead of silencing it.
        s.x[i] = v.amp(t) * (sum * std::max(0.0, am) + v.breath * 3.0 * noise);
    }
    return s;
}

Sound footstep(Rng& rng, int rate, const StepSpec& p) {
    Sound s(rate, p.gap + p.roll + 0.35 + p.scatter * 0.3);
    // A careful step lands slower, up to 20 ms. The heel envelope below has its next point at 30
    // ms, so this must stay under that.
    double heelAtt = lerp(0.002, 0.02, p.soft);
    // Heel: dull thud into earth.
    mix(s, thump(rate, 0.12, 120 + 30 * p.weight, 60, 0.01, 0.012 + 0.012 * p.weight, heelAtt), 0,
        0.6 * p.weight);
    mix(s,
        shapedNoise(rng, rate, 0.12, Filt::Low, Env{{0, 900}, {0.05, 350}}, 0.8,
                    Env{{0, 0}, {heelAtt, 1}, {0.03, 0.3}, {0.1, 0}}),
        0, 0.9 * p.weight + 0.2);
    // Toe: a lighter second contact.
    mix(s, thump(rate, 0.1, 150, 80, 0.01, 0.012, heelAtt), p.gap, 0.3 * p.weight);
    // Gravel: grains bunched at heel and toe.
    GrainSpec g;
    g.dur = p.gap + p.roll;
    g.rate = 900 * p.crunch + 200;
    double toe = p.gap / g.dur;
    g.shape =
        Env{{0, 0.1}, {0.01 / g.dur, 1.0}, {toe * 0.8, 0.35}, {toe, 0.9}, {toe + 0.2, 0.45}, {1.0, 0.0}};
    g.fLo = 1100;
    g.fHi = 6500;
    g.tauLo = 0.0004;
    g.tauHi = 0.0025 + 0.002 * p.soft;
    g.noise = 0.55;
    Sound cr = grains(rng, rate, g);
    mix(s, cr, heelAtt * 0.5, 0.5 * p.crunch);
    // Soil shuffle under the grains.
    mix(s,
        shapedNoise(rng, rate, g.dur + 0.05, Filt::Band, Env{{0, 2200}, {g.dur, 1500}}, 0.9,
                    Env{{0, 0}, {0.01, 0.7}, {p.gap, 0.4}, {p.gap + 0.02, 0.6}, {g.dur + 0.05, 0}}),
        0, 0.25 * (0.5 + p.crunch) * (1.0 + p.soft));
    if (p.scatter > 0) {
        GrainSpec sc;
        sc.dur = 0.25;
        sc.rate = 60 * p.scatter;
        sc.shape = Env{{0, 1}, {0.25, 0.2}};
        sc.fLo = 1800;
        sc.fHi = 5000;
        sc.tauLo = 0.001;
        sc.tauHi = 0.004;
        sc.noise = 0.3;
        // The last pebble is over by gap + 0.332 s at the latest, inside the buffer.
        mix(s, grains(rng, rate, sc), p.gap + 0.05, 0.35 * p.scatter);
    }
    // Softer steps are darker: 7500 Hz falls to 5000 at soft 1. The lambda takes the filter by
    // reference so that its state carries from one sample to the next.
    Biquad lp = Biquad::lowpass(rate, 7500 - 2500 * p.soft, 0.7);
    apply(s, [&](double v, size_t) { return lp.tick(v); });
    return s;
}

Sound gunshot(Rng& rng, int rate, const ShotSpec& p) {
    double dur = 0.5 + p.tail;
    // The dry shot has its own buffer because the echoes below are copies of it.
    Sound dry(rate, 0.6);
    // Crack: the first few milliseconds, bright and broadband.
    mix(dry,
        shapedNoise(rng, rate, 0.04, Filt::High, Env{{0, 800}}, 0.6,
                    Env{{0, 1}, {0.003, 1}, {0.012, 0.35}, {0.04, 0}}),
        0, 1.2 * p.crack);
    // Body: noise whose low-pass closes quickly.
    {
        Sound b(rate, 0.6);
        Svf f;
        for (size_t i = 0; i < b.size(); ++i) {
            double t = b.t(i);
            // Closes towards 250 Hz: with bodyF 3500 it is near 1446 Hz after one bodyTau.
            double fc = 250 + (p.bodyF - 250) * std::exp(-t / p.bodyTau);
            b.x[i] = f.lowpass(rng.bi(), rate, fc, 0.9) * envAD(t, 0.0008, p.bodyTau);
        }
        mix(dry, b, 0, 1.4 * p.body);
    }
    mix(dry, thump(rate, 0.3, p.lowF * 2.2, p.lowF, 0.01, 0.035), 0, 0.7 * p.low);
    // Only the dry shot is driven into the clipper; tail and echoes are added later and stay
    // undistorted.
    apply(dry, [&](double v, size_t) { return softClip(v, p.drive); });

    Sound s(rate, dur);
    mix(s, dry, 0);
    // Outdoor tail: rumbling low noise rolling away.
    {
        Sound tl(rate, p.tail);
        ValueNoise mod(rng, 0.07, p.tail + 1);
        Svf f;
        for (size_t i = 0; i < tl.size(); ++i) {
            double t = tl.t(i);
            // A 30 ms swell lets the crack through first. The decay scales with the tail, so any
            // length ends at about 0.03 of full level.
            double e = (1.0 - std::exp(-t / 0.03)) * std::exp(-t / (p.tail * 0.28));
            double fc = 900 * std::exp(-t / 0.5) + 180;
            tl.x[i] = f.lowpass(rng.bi(), rate, fc, 0.7) * e * (0.7 + 0.3 * mod(t));
        }
        mix(s, tl, 0.01, p.tailGain * 2.0);
    }
    // Slap-back echoes from the tree line and the far shore, darker each time.
    const double delays[] = {0.16, 0.37, 0.71, 1.05};
    const double gains[] = {0.3, 0.18, 0.1, 0.05};
    for (int k = 0; k < 4; ++k) {
        // Every echo starts from the dry shot, not from the echo before it. The cutoffs are 2000,
        // 1000, 667 and 500 Hz, and the last echo ends at 1.65 s, which fits when tail is at least
        // 1.15.
        Sound e = dry;
        Biquad lp = Biquad::lowpass(rate, 2000.0 / (k + 1), 0.7);
        apply(e, [&](double v, size_t) { return lp.tick(v); });
        mix(s, e, delays[k], gains[k] * p.echo * 2.0);
    }
    addReverb(s, 0.86, 0.4, 0.5, 0.6, 0.02);
    return s;
}

Sound explosion(Rng& rng, int rate, const BlastSpec& p) {
    Sound s(rate, p.dur);
    mix(s, shapedNoise(rng, rate, 0.05, Filt::High, Env{{0, 500}}, 0.6, Env{{0, 1}, {0.004, 0.8}, {0.05, 0}}),
        0, 1.0 * p.crack);
    {
        Sound b(rate, 1.6);
        Svf f;
        for (size_t i = 0; i < b.size(); ++i) {
            double t = b.t(i);
            double fc = 140 + (p.bodyF - 140) * std::exp(-t / (p.bodyTau * 0.5));
            b.x[i] = f.lowpass(rng.bi(), rate, fc, 0.8) * envAD(t, 0.002, p.bodyTau);
        }
        mix(s, b, 0, 1.8);
    }
    mix(s, thump(rate, 2.0, p.subF * 2.5, p.subF * 0.55, 0.06, 0.45, 0.003), 0, 1.1 * p.sub);
    // Clips crack, body and sub together. The rumble and debris come afterwards, or the loud blast
    // would squash them.
    apply(s, [&](double v, size_t) { return softClip(v, 2.2); });
    // Rumble that rolls on and fades.
    {
        Sound r(rate, p.dur);
        ValueNoise mod(rng, 0.11, p.dur + 1);
        BrownNoise br;
        Svf f;
        for (size_t i = 0; i < r.size(); ++i) {
            double t = r.t(i);
            double e = (1.0 - std::exp(-t / 0.08)) * std::exp(-t / p.rumbleTau);
            r.x[i] = f.lowpass(br.tick(rng.bi()), rate, 320, 0.7) * e * (0.65 + 0.35 * mod(t));
        }
        mix(s, r, 0.02, 1.6 * p.rumble);
    }
    // Debris raining down: grit, then a few heavier chunks.
    if (p.debris > 0) {
        GrainSpec g;
        g.dur = 1.6;
        g.rate = 500 * p.debris;
        g.shape = Env{{0, 0}, {0.15, 1}, {0.6, 0.5}, {1.6, 0}};
        g.fLo = 700;
        g.fHi = 5000;
        g.tauLo = 0.001;
        g.tauHi = 0.006;
        g.noise = 0.4;
        mix(s, grains(rng, rate, g), 0.1, 0.35 * p.debris);
        int chunks = 4 + rng.below(4);
        for (int k = 0; k < chunks; ++k) {
            // The thud and its burst of grit share this time, so each chunk lands as one event.
            double at = rng.range(0.35, 1.7);
            mix(s, thump(rate, 0.15, rng.range(160, 260), 90, 0.01, 0.03), at,
                0.25 * p.debris * rng.range(0.4, 1));
            mix(s,
                grains(rng, rate,
                       GrainSpec{0.03, 900, Env{{0, 1}, {0.03, 0}}, 900, 4000, 0.001, 0.004, 0.5, 0.5}),
                at, 0.3 * p.debris);
        }
    }
    if (p.crackle > 0) {
        GrainSpec c;
        // Starting at 0.3 s, the crackle stops seeding grains 0.3 s before the end. dur has to
        // exceed 0.9 to keep the points of the shape in order.
        c.dur = p.dur - 0.6;
        c.rate = 40 * p.crackle;
        c.shape = Env{{0, 0}, {0.3, 1}, {c.dur, 0.1}};
        c.fLo = 1500;
        c.fHi = 7000;
        c.tauLo = 0.0003;
        c.tauHi = 0.0015;
        c.noise = 0.8;
        mix(s, grains(rng, rate, c), 0.3, 0.35 * p.crackle);
    }
    if (p.darkness > 0) {
        // Two filters in series give a steeper cut. At darkness 0.5 they sit at 5150 and 5400 Hz.
        Biquad lp = Biquad::lowpass(rate, lerp(9000, 1300, p.darkness), 0.7);
        Biquad lp2 = Biquad::lowpass(rate, lerp(9000, 1800, p.darkness), 0.7);
        apply(s, [&](double v, size_t) { return lp2.tick(lp.tick(v)); });
    }
    addReverb(s, 0.88, 0.45, 0.45 + 0.4 * p.darkness, 1.0, 0.03 + 0.05 * p.darkness);
    return s;
}

// The order matters: an offset could hold the tail above the trim threshold, trimming decides
// where the fade-out lies, and the fades can lower the peak, so normalising comes last.
void finishOneShot(Sound& s, double peakDb, double fade) {
    DcBlock dc;
    // Places the corner near 15 Hz at any sample rate; at 48000 the pole is about 0.998.
    dc.r = 1.0 - 2.0 * kPi * 15.0 / s.rate;
    apply(s, [&](double v, size_t) { return dc.tick(v); });
    trimTail(s, -62.0, 0.03);
    fadeIn(s, 0.0005);  // a crack still starts at once, but not with a step
    // The cap protects short sounds: one of 0.05 s gets a fade of 0.015 s instead of 0.02.
    fadeOut(s, std::min(fade, s.seconds() * 0.3));
    normalize(s, peakDb);
}

}  // namespace sg
