// The second half of the arsenal: bows, flamethrower, thrown bottles, bat, knife, chainsaw, rocket
// launcher, pulser, slugger and the remote bomb, with their projectiles' sounds.
#include <cmath>

#include "catalog.h"
#include "kit.h"

namespace sg {

namespace {

// Pitch and loudness both peak at 45 percent of the duration, so the whoosh is brightest when
// loudest, as if passing the ear. For 0.4 s that is at 0.18 s. The level then drops to 0.4 by 70
// percent and fades out.
Sound swish(Rng& r, double dur, double f0, double fPeak, double f1, double q) {
    Sound s = shapedNoise(r, kRate, dur, Filt::Band, Env{{0, f0}, {dur * 0.45, fPeak}, {dur, f1}}, q,
                          Env{{0, 0}, {dur * 0.45, 1}, {dur * 0.7, 0.4}, {dur, 0}});
    // This low layer gives the moving air some weight. Its frequencies are fixed, so it stays the
    // same whatever band the caller picks.
    mix(s,
        shapedNoise(r, kRate, dur, Filt::Low, Env{{0, 300}, {dur * 0.45, 700}, {dur, 250}}, 0.8,
                    Env{{0, 0}, {dur * 0.45, 1}, {dur, 0}}),
        0, 0.5);
    return s;
}

// Puts the handling sounds in one common small space. It lengthens the sound by 0.154 s and
// changes its peak, so callers run it after mixing all layers and before finishOneShot.
void close(Sound& s) {
    addReverb(s, 0.5, 0.6, 0.06, 0.15, 0.004, 0.5);
}

// Cross-fades the last `fade` seconds into the start, so the sound repeats without a jump.
Sound seamless(const Sound& s, double fade) {
    // The fade must be at most half the sound. The result has n - f samples and the loop below
    // writes the first f of them, so a longer fade would write past the end.
    const size_t n = s.size(), f = s.index(fade);
    Sound out(s.rate, 0);
    // The result is shorter than the input by the fade: 2.6 s with a 0.3 s fade leaves 2.3 s.
    out.x.assign(s.x.begin(), s.x.begin() + (n - f));
    for (size_t i = 0; i < f; ++i) {
        const double u = double(i) / f;
        // At i = 0 the output is s.x[n - f], the sample that follows the last one kept, so
        // playback runs on across the join. The weights then move over to the start and meet the
        // untouched samples at i = f.
        out.x[i] = s.x[i] * u + s.x[n - f + i] * (1 - u);
    }
    return out;
}

// Like the other one-shots here, it lays short parts at fixed start times in a buffer, adds the
// room and finishes last.
Sound bowDraw(Rng& r) {
    Sound s(kRate, 0.8);
    mix(s, scrape(r, kRate, 0.55, 700, 3.0, 0.3), 0.02, 0.35);  // string creaks back
    mix(s, modal(r, kRate, 0.6, modeSet(r, 190, kBarRatios, 0.25, 0.02, 0.3)), 0.05, 0.15);  // limbs bend
    mix(s, cloth(r, kRate, 0.3, 0.5), 0, 0.2);
    close(s);
    finishOneShot(s, -6);
    return s;
}

// The string's thump and the ringing limbs start together, and the arrow follows 10 ms later,
// close enough to be heard as one event.
Sound bowRelease(Rng& r) {
    Sound s(kRate, 0.7);
    mix(s, thump(kRate, 0.25, 210, 120, 0.03, 0.05), 0, 0.8);  // string slaps home
    mix(s, modal(r, kRate, 0.5, modeSet(r, 150, kBarRatios, 0.12, 0.03, 0.4)), 0, 0.35);
    mix(s, swish(r, 0.25, 900, 3200, 1500, 2.0), 0.01, 0.6);  // arrow leaves
    close(s);
    finishOneShot(s, -2);
    return s;
}

Sound nock(Rng& r) {
    Sound s(kRate, 0.6);
    mix(s, scrape(r, kRate, 0.12, 1800, 1.5, 0.5), 0, 0.35);  // arrow drawn from the quiver
    // The click waits until 0.3 s, well after the 0.12 s scrape, so drawing and nocking are heard
    // as two actions.
    mix(s, click(r, kRate, 2600, 0.08, 0.4), 0.3, 0.6);       // nocked on the string
    close(s);
    finishOneShot(s, -4);
    return s;
}

// The parts follow cause and effect within 10 ms: latch at 0, string and limbs at 5 ms, bolt at 10
// ms. The string is lower and louder than the bow's, for a heavier shot.
Sound crossbowFire(Rng& r) {
    Sound s(kRate, 0.7);
    mix(s, click(r, kRate, 3300, 0.15, 0.8), 0, 0.8);  // latch lets go
    mix(s, thump(kRate, 0.3, 180, 90, 0.03, 0.06), 0.005, 1.0);
    mix(s, modal(r, kRate, 0.5, modeSet(r, 240, kBarRatios, 0.15, 0.02, 0.5)), 0.005, 0.35);
    mix(s, swish(r, 0.2, 1200, 4000, 1800, 2.0), 0.01, 0.5);
    close(s);
    finishOneShot(s, -2);
    return s;
}

Sound crossbowReload(Rng& r) {
    Sound s(kRate, 1.4);
    // Ratchet clicks fall at 0.10, 0.22, 0.34, 0.46 and 0.58 s, rising from 2000 to 2600 Hz as the
    // tension grows. The scrape below covers the same stretch.
    for (int i = 0; i < 5; ++i) mix(s, click(r, kRate, 2000 + 150 * i, 0.05, 0.3), 0.1 + 0.12 * i, 0.35);
    mix(s, scrape(r, kRate, 0.5, 900, 2.5, 0.4), 0.1, 0.3);     // string cranked back
    // The latch comes at 0.8 s, after the cranking has ended near 0.6 s, and the bolt is laid in
    // only once the string is held.
    mix(s, click(r, kRate, 3200, 0.15, 0.9), 0.8, 0.9);         // latch catches
    mix(s, scrape(r, kRate, 0.1, 2000, 1.4, 0.5), 1.05, 0.35);  // bolt laid in the groove
    close(s);
    finishOneShot(s, -3);
    return s;
}

Sound flameLoop(Rng& r) {
    const double dur = 2.6;
    // Envelopes with a single point are constant. The layers must keep a steady level and colour,
    // because a slope would be heard as a step each time the loop restarts.
    Sound s = shapedNoise(r, kRate, dur, Filt::Low, Env{{0, 900}}, 0.7, Env{{0, 1}});
    mix(s, shapedNoise(r, kRate, dur, Filt::Band, Env{{0, 2400}}, 0.8, Env{{0, 0.35}}), 0, 1.0);
    mix(s, grains(r, kRate, GrainSpec{dur, 60, Env{{0, 1}}, 700, 3000, 0.001, 0.004, 0.6, 1.0}), 0, 0.3);
    // The cross-fade comes after all layers are mixed, so one join serves them all, and finishLoop
    // then works on the shortened 2.3 s loop.
    Sound out = seamless(s, 0.3);
    finishLoop(out, -4);
    return out;
}

Sound fuelRefill(Rng& r) {
    Sound s(kRate, 1.2);
    mix(s, click(r, kRate, 1500, 0.2, 0.9), 0, 0.8);  // canister unlocked
    mix(s,
        shapedNoise(r, kRate, 0.6, Filt::Band, Env{{0, 500}, {0.6, 900}}, 2.0,
                    Env{{0, 0}, {0.1, 0.5}, {0.6, 0}}),
        0.15, 0.6);                                      // fuel sloshes
    // The slosh runs from 0.15 to 0.75 s and has died away before this lock click.
    mix(s, click(r, kRate, 1300, 0.25, 1.0), 0.8, 0.9);  // new canister locks
    close(s);
    finishOneShot(s, -3);
    return s;
}

Sound bottleThrow(Rng& r) {
    Sound s(kRate, 1.2);
    // The wheel, sparks, catching rag and throw start at 0, 0.01, 0.25 and 0.6 s.
    mix(s, click(r, kRate, 4200, 0.02, 0.1), 0, 0.5);  // lighter wheel
    mix(s,
        grains(r, kRate, GrainSpec{0.08, 800, Env{{0, 1}, {0.08, 0}}, 2500, 7000, 0.0003, 0.001, 0.8, 0.6}),
        0.01, 0.3);  // sparks
    mix(s,
        shapedNoise(r, kRate, 0.5, Filt::Low, Env{{0, 1500}, {0.5, 700}}, 0.7,
                    Env{{0, 0}, {0.05, 1}, {0.5, 0}}),
        0.25, 0.5);                                        // rag catches
    // The rag noise lasts until 0.75 s, so the throw starts over its fading end. The whoosh peaks
    // at 0.6 + 0.18 = 0.78 s.
    mix(s, swish(r, 0.4, 350, 1400, 500, 1.4), 0.6, 1.0);  // the throw
    close(s);
    finishOneShot(s, -3);
    return s;
}

// Glass starts at once and the fire 20 ms later, so the break is heard before the blast covers it.
Sound bottleBurst(Rng& r) {
    Sound s(kRate, 1.6);
    mix(s, modal(r, kRate, 0.5, modeSet(r, 2100, kPlateRatios, 0.1, 0.05, 0.8)), 0, 0.7);  // glass breaks
    mix(s,
        grains(r, kRate, GrainSpec{0.35, 900, Env{{0, 1}, {0.35, 0}}, 3000, 9000, 0.0004, 0.002, 0.2, 1.0}),
        0, 0.6);  // shards
    mix(s,
        shapedNoise(r, kRate, 1.4, Filt::Low, Env{{0, 2500}, {1.4, 500}}, 0.7,
                    Env{{0, 0}, {0.05, 1}, {1.4, 0}}),
        0.02, 0.8);  // fuel goes up
    mix(s, thump(kRate, 0.4, 120, 50, 0.05, 0.12), 0.02, 0.7);
    // Uses a longer and wetter reverb than close(), as the burst should fill more space than a
    // sound in the hands.
    addReverb(s, 0.6, 0.5, 0.1, 0.4);
    finishOneShot(s, -2);
    return s;
}

// The density changes just the number of crackles over the same low bed. The bed fades to zero at
// 2.0 s, so this is a finite burst and not a loop.
Sound crackle(Rng& r, double density) {
    Sound s = shapedNoise(r, kRate, 2.0, Filt::Low, Env{{0, 700}}, 0.7,
                          Env{{0, 0}, {0.1, 0.5}, {1.6, 0.4}, {2.0, 0}});
    mix(s, grains(r, kRate, GrainSpec{1.9, density, Env{{0, 1}}, 900, 4000, 0.0008, 0.003, 0.5, 1.0}), 0,
        0.6);
    finishOneShot(s, -6, 0.2);
    return s;
}

Sound batSwing(Rng& r) {
    Sound s(kRate, 0.6);
    // The low sweep with a q of 1.0 gives a broad, dull rush. The knife uses a q of 3.0 and higher
    // frequencies to sound thin.
    mix(s, swish(r, 0.4, 200, 900, 300, 1.0), 0.02, 1.0);  // heavy and low
    mix(s, cloth(r, kRate, 0.2, 0.8), 0, 0.2);
    close(s);
    finishOneShot(s, -3);
    return s;
}

Sound knifeSwing(Rng& r, double pitch) {
    Sound s(kRate, 0.4);
    // Pitch scales the three sweep frequencies but not the duration. At 1.25 the sweep runs 1875,
    // 6250 and 3125 Hz, still below the 11025 Hz limit of the sample rate.
    mix(s, swish(r, 0.18, 1500 * pitch, 5000 * pitch, 2500 * pitch, 3.0), 0.01, 1.0);
    close(s);
    finishOneShot(s, -4);
    return s;
}

Sound knifeFlip(Rng& r) {
    Sound s(kRate, 0.5);
    mix(s, scrape(r, kRate, 0.08, 5200, 3.5, 0.4), 0, 0.4);  // blade turns in the hand
    // The catch comes 40 ms after the blade's scrape ends, a short gap that separates turn and
    // grip.
    mix(s, click(r, kRate, 3800, 0.06, 0.3), 0.12, 0.6);     // caught in the new grip
    close(s);
    finishOneShot(s, -5);
    return s;
}

// An engine with a toothed chain: pulses at the firing rate through a resonant body.
Sound sawEngine(Rng& r, double dur, double rpmHz, double grit) {
    Sound s(kRate, dur);
    // The oscillator and filters keep their state across the whole buffer, so they are created
    // once before the loop.
    Pulse p;
    Svf body, chain;
    // The fork takes one number from r, whatever the duration. Changing dur therefore leaves the
    // caller's later random draws as they were.
    Rng n = r.fork();
    for (size_t i = 0; i < s.size(); ++i) {
        double v = p.tick(rpmHz, kRate, 0.3) * 0.5;
        // The resonance follows the engine speed at six times its rate: 552 Hz at 92 and 420 Hz at
        // 70.
        v = body.bandpass(v, kRate, rpmHz * 6, 1.2) * 0.8 + body.lp * 0.3;
        // The chain noise stays centred at 3500 Hz whatever the speed, and grit sets its share of
        // the mix before clipping.
        v += chain.bandpass(n.bi(), kRate, 3500, 1.5) * grit;
        // Clipping after the sum makes engine and chain distort together and holds the output
        // within about 1.04.
        s[i] = softClip(v, 2.0);
    }
    return s;
}

Sound chainsawCut(Rng& r) {
    // 2.2 s are built so that 1.95 s remain after the 0.25 s cross-fade.
    Sound s = sawEngine(r, 2.2, 92, 0.45);
    Sound out = seamless(s, 0.25);
    finishLoop(out, -4);
    return out;
}

Sound chainsawBite(Rng& r) {
    // The engine drops from 92 to 70 Hz and the chain noise doubles compared with chainsawCut, as
    // if the motor were labouring under load.
    Sound s = sawEngine(r, 1.8, 70, 0.9);
    // The grains run for the full 1.8 s at a constant envelope, so they are present on both sides
    // of the cross-fade.
    mix(s, grains(r, kRate, GrainSpec{1.8, 300, Env{{0, 1}}, 1500, 5000, 0.0006, 0.002, 0.5, 1.0}), 0, 0.4);
    Sound out = seamless(s, 0.25);
    finishLoop(out, -5);
    return out;
}

Sound rocketFire(Rng& r) {
    Sound s(kRate, 2.2);
    mix(s, thump(kRate, 0.5, 90, 40, 0.06, 0.15), 0, 1.0);  // tube kicks
    // The cutoff falls from 4000 to 800 Hz while the level fades, because a source moving away
    // loses its high tones as well as its loudness.
    mix(s,
        shapedNoise(r, kRate, 1.8, Filt::Low, Env{{0, 4000}, {1.8, 800}}, 0.7,
                    Env{{0, 1}, {0.1, 0.8}, {1.8, 0}}),
        0, 0.9);  // motor roars away
    mix(s, shapedNoise(r, kRate, 1.5, Filt::Band, Env{{0, 3000}, {1.5, 1200}}, 1.5, Env{{0, 0.6}, {1.5, 0}}),
        0.05, 0.5);
    addReverb(s, 0.8, 0.4, 0.2, 0.8);
    finishOneShot(s, -1, 0.3);
    return s;
}

Sound rocketReload(Rng& r) {
    Sound s(kRate, 1.8);
    mix(s, cloth(r, kRate, 0.4, 0.8), 0, 0.3);
    mix(s, scrape(r, kRate, 0.6, 900, 1.0, 0.5), 0.4, 0.45);  // rocket slides into the tube
    // The thump lands at 1.0 s, just as the 0.6 s slide begun at 0.4 s reaches its end.
    mix(s, thump(kRate, 0.15, 220, 110, 0.01, 0.03), 1.0, 0.6);
    mix(s, click(r, kRate, 2400, 0.2, 0.9), 1.2, 0.8);  // locked
    close(s);
    finishOneShot(s, -3);
    return s;
}

Sound pulserFire(Rng& r) {
    Sound s(kRate, 0.7);
    Saw saw;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = s.t(i);
        // Falls from 1980 Hz towards a floor of 180 Hz, passing about 912 Hz at 0.1 s. Saw
        // accumulates phase, so the moving pitch causes no jumps in the wave.
        const double f = 1800 * std::exp(-t * 9) + 180;
        s[i] = saw.tick(f, kRate) * std::exp(-t * 7) * 0.6;
    }
    mix(s, shapedNoise(r, kRate, 0.15, Filt::High, Env{{0, 5000}}, 0.7, Env{{0, 1}, {0.15, 0}}), 0, 0.3);
    addReverb(s, 0.6, 0.3, 0.15, 0.4);
    finishOneShot(s, -3);
    return s;
}

Sound pulserCharge(Rng& r) {
    Sound s(kRate, 1.3);
    Saw saw;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = s.t(i);
        // The whine fades in over a third of a second. From 1.1 s the last factor falls from 1 to
        // 0 at 1.3 s, the buffer's end, so these times must change together.
        s[i] = saw.tick(200 + 900 * t, kRate) * 0.25 * std::min(1.0, t * 3) * (t < 1.1 ? 1 : (1.3 - t) * 5);
    }
    // The click falls at 1.1 s, where the whine begins to die away, so the cell seems to lock and
    // stop the charge.
    mix(s, click(r, kRate, 3000, 0.1, 0.6), 1.1, 0.7);
    close(s);
    finishOneShot(s, -5);
    return s;
}

Sound sluggerFire(Rng& r) {
    // The settings are filled in before gunshot builds the whole sound, including its tail, so no
    // separate reverb is added here.
    ShotSpec p;
    p.crack = 0.8;
    p.body = 1.3;
    p.bodyF = 2200;
    p.bodyTau = 0.15;
    p.low = 1.4;
    p.lowF = 45;
    p.drive = 3.2;
    p.tail = 1.8;
    p.tailGain = 0.4;
    Sound s = gunshot(r, kRate, p);
    finishOneShot(s, -1, 0.2);
    return s;
}

Sound bombPlace(Rng& r) {
    Sound s(kRate, 0.9);
    mix(s, cloth(r, kRate, 0.3, 0.6), 0, 0.25);
    mix(s, thump(kRate, 0.12, 260, 140, 0.01, 0.02), 0.35, 0.7);  // set down
    mix(s, click(r, kRate, 2800, 0.1, 0.6), 0.45, 0.6);           // armed
    Sound beep(kRate, 0.12);
    for (size_t i = 0; i < beep.size(); ++i) beep[i] = std::sin(kTwoPi * 2200 * beep.t(i)) * 0.3;
    // Fades the beep alone before it is mixed in, so its last 20 ms end softly and the other
    // layers are untouched.
    fadeOut(beep, 0.02);
    // Starts 150 ms after the arming click, so it reads as the device's answer.
    mix(s, beep, 0.6, 1.0);
    close(s);
    finishOneShot(s, -4);
    return s;
}

Sound remoteClick(Rng& r) {
    Sound s(kRate, 0.4);
    mix(s, click(r, kRate, 3500, 0.05, 0.3), 0, 0.7);    // cover flipped
    // The 120 ms gap after the cover's click makes two separate actions, and the lower, louder
    // click marks the button as the main one.
    mix(s, click(r, kRate, 2300, 0.1, 0.8), 0.12, 1.0);  // button pressed
    close(s);
    finishOneShot(s, -4);
    return s;
}

// Thud and quiver start together, and the thud is much shorter, so the shaft is heard ringing on.
// No reverb is added here, unlike in the shots.
Sound arrowHit(Rng& r) {
    Sound s(kRate, 0.4);
    mix(s, thump(kRate, 0.1, 300, 150, 0.01, 0.02), 0, 0.8);
    mix(s, modal(r, kRate, 0.3, modeSet(r, 330, kBarRatios, 0.08, 0.04, 0.3)), 0, 0.4);  // shaft quivers
    finishOneShot(s, -4);
    return s;
}

}  // namespace

// Functions that need just the random source go in directly, while lambdas fix the extra argument
// of the variants. The loop flag must match the builder: the entries marked true end with
// finishLoop, the others with finishOneShot.
void addArsenal(Catalog& c) {
    c.push_back({"weapons/bow_draw.ogg", "bow drawn: string creaks back, limbs bend", false, bowDraw});
    c.push_back(
        {"weapons/bow_release.ogg", "bow released: string slaps home, arrow hisses off", false, bowRelease});
    c.push_back({"weapons/bow_nock.ogg", "arrow drawn from the quiver and nocked", false, nock});
    c.push_back(
        {"weapons/crossbow_fire.ogg", "crossbow shot: latch, heavy string, bolt hiss", false, crossbowFire});
    c.push_back({"weapons/crossbow_reload.ogg", "crossbow cranked, latched and loaded with a bolt", false,
                 crossbowReload});
    c.push_back({"weapons/flame_loop.ogg", "flamethrower jet roaring; seamless loop", true, flameLoop});
    c.push_back({"weapons/fuel_refill.ogg", "fuel canister swapped: unlock, slosh, lock", false, fuelRefill});
    c.push_back(
        {"weapons/bottle_throw.ogg", "lighter struck, rag catches, bottle thrown", false, bottleThrow});
    c.push_back(
        {"weapons/bottle_burst.ogg", "bottle bursts on impact and its fuel goes up", false, bottleBurst});
    // The two crackles share one builder and differ in density, 40 here against 90 below.
    c.push_back({"weapons/fire_crackle_1.ogg", "burning fuel crackling", false,
                 [](Rng& r) { return crackle(r, 40); }});
    c.push_back({"weapons/fire_crackle_2.ogg", "burning fuel crackling, denser", false,
                 [](Rng& r) { return crackle(r, 90); }});
    c.push_back({"weapons/bat_swing.ogg", "baseball bat swung: low heavy whoosh", false, batSwing});
    c.push_back({"weapons/knife_swing_1.ogg", "knife slash: thin fast whoosh", false,
                 [](Rng& r) { return knifeSwing(r, 1.0); }});
    c.push_back({"weapons/knife_swing_2.ogg", "knife slash, higher", false,
                 [](Rng& r) { return knifeSwing(r, 1.25); }});
    c.push_back({"weapons/knife_flip.ogg", "knife turned over into the other grip", false, knifeFlip});
    c.push_back({"weapons/chainsaw_cut.ogg", "chainsaw at full throttle; seamless loop", true, chainsawCut});
    c.push_back({"weapons/chainsaw_bite.ogg", "chainsaw chain biting into material; seamless loop", true,
                 chainsawBite});
    c.push_back({"weapons/rocket_fire.ogg", "rocket launched: tube kick and a motor roaring away", false,
                 rocketFire});
    c.push_back({"weapons/rocket_reload.ogg", "rocket slid into the tube and locked", false, rocketReload});
    c.push_back({"weapons/pulser_fire.ogg", "energy gun shot: falling electric zap", false, pulserFire});
    c.push_back(
        {"weapons/pulser_charge.ogg", "energy cell swapped: rising whine and a click", false, pulserCharge});
    c.push_back({"weapons/slugger_fire.ogg", "heavy slug gun shot: deep boom", false, sluggerFire});
    c.push_back({"weapons/bomb_place.ogg", "bomb set down and armed, with a beep", false, bombPlace});
    c.push_back(
        {"weapons/remote_click.ogg", "detonator cover flipped and button pressed", false, remoteClick});
    c.push_back({"weapons/arrow_hit.ogg", "arrow thuds in and its shaft quivers", false, arrowHit});
}

}  // namespace sg
