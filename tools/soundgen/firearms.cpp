// The firearm variants: each gun's own shot and its actions (belt, bolt, cylinder, breech, servo).
#include <cmath>
#include <string>

#include "catalog.h"
#include "kit.h"

namespace sg {

namespace {

// Room reverb shared by the action sounds. Call it once every layer is mixed but before
// finishOneShot, so that the added tail is also trimmed and faded and counts towards the peak.
void handling(Sound& s) {
    addReverb(s, 0.5, 0.6, 0.06, 0.15, 0.004, 0.5);
}

// Fills a ShotSpec and renders it; drive is not set here and keeps its default of 2.5. Since
// finishOneShot brings each gun to the same -1 dB peak, crack, body and low set the balance
// between layers rather than the final loudness.
Sound shot(Rng& r, double crack, double body, double bodyF, double bodyTau, double low, double lowF,
           double tail, double echo) {
    ShotSpec p;
    p.crack = crack;
    p.body = body;
    p.bodyF = bodyF;
    p.bodyTau = bodyTau;
    p.low = low;
    p.lowF = lowF;
    p.tail = tail;
    p.tailGain = 0.3;
    p.echo = echo;
    Sound s = gunshot(r, kRate, p);
    // A fade of 0.2 s, ten times the default, lets the outdoor tail die away instead of stopping
    // short.
    finishOneShot(s, -1, 0.2);
    return s;
}

// A steel part sliding and latching, at `at` seconds.
void latch(Rng& r, Sound& s, double at, double slide, double f, double weight) {
    // The scrape lasts `slide` seconds and the click and thump land as it ends, so the contact is
    // heard at `at` + `slide`: 0.08 and 0.12 put it at 0.20 s. `weight` scales the thump and is
    // also the click's body.
    mix(s, scrape(r, kRate, slide, f * 1.1, 1.3, 0.6), at, 0.4);
    mix(s, click(r, kRate, f, 0.18, weight), at + slide, 0.9);
    mix(s, thump(kRate, 0.08, 250, 130, 0.01, 0.02), at + slide, 0.35 * weight);
}

Sound boltCycle(Rng& r) {
    // Contacts fall at 0, 0.20, 0.42 and 0.50 s, which leaves about 0.3 s of the buffer for the
    // last click and the reverb.
    Sound s(kRate, 0.8);
    mix(s, click(r, kRate, 3000, 0.1, 0.5), 0, 0.6);     // handle lifted
    latch(r, s, 0.08, 0.12, 2600, 0.8);                  // drawn back
    latch(r, s, 0.32, 0.1, 2200, 1.3);                   // pushed home
    mix(s, click(r, kRate, 3300, 0.08, 0.4), 0.5, 0.6);  // handle down
    handling(s);
    finishOneShot(s, -2);
    return s;
}

// The opening steps sit at fixed times, while the closing ones count back from `len`. The cover
// lands at 1.67 s and the charge at 2.0 s in the long version, against 0.87 s and 1.2 s in the
// short one.
Sound beltReload(Rng& r, bool shortBelt) {
    const double len = shortBelt ? 1.3 : 2.1;
    Sound s(kRate, len + 0.3);
    latch(r, s, 0.0, 0.08, 2400, 1.0);  // cover up
    mix(s, grains(r, kRate, GrainSpec{0.35, 70, Env{{0, 1}, {0.35, 0.3}}, 2000, 5000, 0.004, 0.02, 0.2, 0.6}),
        0.25, 0.6);  // links rattle
    // The cloth runs from 0.7 to 1.1 s, which in the short version would lie across the cover slam
    // at 0.8 s.
    if (!shortBelt) mix(s, cloth(r, kRate, 0.4, 0.8), 0.7, 0.3);
    latch(r, s, len - 0.5, 0.07, 2000, 1.4);  // cover slammed
    latch(r, s, len - 0.2, 0.1, 2800, 1.1);   // charged
    handling(s);
    finishOneShot(s, -2);
    return s;
}

// Uses no randomness, but takes an Rng so that the catalog can hold it like the other builders.
Sound servoLoop(Rng&) {
    // Whole cycles in one second, so the loop joins; the pitch of the source sets the speed.
    const double dur = 1.0;
    // Length and frequencies belong together: 420, 840, 60, 6 and 1800 Hz all complete whole
    // cycles in 1 s. At 0.75 s the 6 Hz swell would stop after 4.5 cycles and the seam would be
    // heard.
    Sound s(kRate, dur);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double whine = std::sin(2 * M_PI * 420 * t) * 0.5 + std::sin(2 * M_PI * 840 * t) * 0.2;
        // The 60 Hz sine is above 0.6 for about 30% of its period, which gates the 1800 Hz tone
        // into bursts of roughly 5 ms.
        const double rattle = std::sin(2 * M_PI * 60 * t) > 0.6 ? 0.25 : 0.0;
        // The swell moves the whine between 0.6 and 1.0 of its level six times a second; the
        // rattle is left steady.
        s.x[i] =
            0.6 * whine * (0.8 + 0.2 * std::sin(2 * M_PI * 6 * t)) + rattle * std::sin(2 * M_PI * 1800 * t);
    }
    // finishOneShot would not do here: its trim and end fade would break the join.
    finishLoop(s, -6);
    return s;
}

Sound cylinderOpen(Rng& r) {
    Sound s(kRate, 0.9);
    mix(s, click(r, kRate, 3500, 0.08, 0.4), 0, 0.7);  // latch
    // The ticks start at 0.05 s and thin out from 80 to 16 per second, ending at 0.2 s just as the
    // next click marks the stop.
    mix(s, grains(r, kRate, GrainSpec{0.15, 80, Env{{0, 1}, {0.15, 0.2}}, 3000, 6000, 0.003, 0.01, 0.2, 0.5}),
        0.05, 0.4);                                      // cylinder spins out
    mix(s, click(r, kRate, 2300, 0.15, 0.8), 0.2, 0.8);  // swung out
    handling(s);
    finishOneShot(s, -3);
    return s;
}

// Also used by breakOpen for its shells, so a change here alters the reloads too. The click comes
// at 0.04 s, when the scrape ends.
Sound cartridgeIn(Rng& r) {
    Sound s(kRate, 0.3);
    mix(s, scrape(r, kRate, 0.04, 2600, 1.2, 0.5), 0, 0.3);
    mix(s, click(r, kRate, 4200, 0.06, 0.3), 0.04, 0.7);
    handling(s);
    finishOneShot(s, -5);
    return s;
}

Sound cylinderClose(Rng& r) {
    Sound s(kRate, 0.6);
    mix(s, click(r, kRate, 2500, 0.2, 1.2), 0, 1.0);
    // Density drops to a tenth over 0.12 s, so the ticking has stopped by 0.15 s and the hammer
    // click at 0.2 s stands clear.
    mix(s, grains(r, kRate, GrainSpec{0.12, 90, Env{{0, 1}, {0.12, 0.1}}, 3000, 6000, 0.003, 0.01, 0.2, 0.5}),
        0.03, 0.3);
    mix(s, click(r, kRate, 3800, 0.06, 0.3), 0.2, 0.6);  // hammer cocked
    handling(s);
    finishOneShot(s, -3);
    return s;
}

// Shell and closing times scale with `len`. With two shells they enter at 0.8 and 1.12 s and the
// breech shuts at 1.51 s; with one, at 0.55 s and 1.01 s.
Sound breakOpen(Rng& r, bool both) {
    const double len = both ? 1.6 : 1.1;
    Sound s(kRate, len + 0.3);
    latch(r, s, 0.0, 0.1, 2100, 1.2);  // breech opens
    mix(s, scrape(r, kRate, 0.06, 1600, 1.0, 0.5), 0.3, 0.4);
    // The cartridge arrives finished, with its own reverb and a -5 dB peak, so 0.9 scales a known
    // level. Each call draws anew from r, which keeps two shells from sounding identical.
    mix(s, cartridgeIn(r), len * 0.5, 0.9);
    if (both) mix(s, cartridgeIn(r), len * 0.7, 0.9);
    latch(r, s, len - 0.15, 0.06, 1900, 1.5);  // snapped shut
    handling(s);
    finishOneShot(s, -2);
    return s;
}

Sound pistolReload(Rng& r) {
    Sound s(kRate, 1.3);
    mix(s, click(r, kRate, 3300, 0.1, 0.4), 0, 0.7);
    mix(s, scrape(r, kRate, 0.1, 2500, 1.2, 0.6), 0.02, 0.4);
    latch(r, s, 0.55, 0.08, 2700, 0.9);  // magazine in
    latch(r, s, 0.9, 0.07, 3100, 1.0);   // slide released
    handling(s);
    finishOneShot(s, -2);
    return s;
}

Sound shieldGuard(Rng& r) {
    Sound s(kRate, 0.6);
    mix(s, cloth(r, kRate, 0.25, 0.9), 0, 0.4);
    // The knock begins before the cloth ends at 0.25 s, so the two read as one movement.
    mix(s, modal(r, kRate, 0.5, modeSet(r, 420, kBarRatios, 0.15, 0.02, 0.5)), 0.18, 0.6);  // panel knocks
    handling(s);
    finishOneShot(s, -4);
    return s;
}

}  // namespace

void addFirearms(Catalog& c) {
    // The numbers follow shot's order: crack, body, its cutoff and decay, low level and frequency,
    // tail seconds, echo. All are doubles, so two swapped values still compile.
    c.push_back({"weapons/machinegun_fire.ogg", "belt-fed machine gun shot: heavy crack, short tail", false,
                 [](Rng& r) { return shot(r, 1.3, 1.0, 4500, 0.07, 0.9, 70, 0.9, 0.25); }});
    c.push_back({"weapons/minigun_fire.ogg", "rotary gun shot: dry, quick crack", false,
                 [](Rng& r) { return shot(r, 1.1, 0.7, 5200, 0.04, 0.6, 90, 0.5, 0.15); }});
    c.push_back({"weapons/pistol_fire.ogg", "pistol shot: snappy crack, light body", false,
                 [](Rng& r) { return shot(r, 1.5, 0.6, 6500, 0.05, 0.5, 110, 1.0, 0.3); }});
    c.push_back({"weapons/sniper_fire.ogg", "heavy rifle shot: loud crack and a long echo", false,
                 [](Rng& r) { return shot(r, 1.8, 1.1, 5000, 0.09, 1.0, 55, 2.2, 0.5); }});
    c.push_back({"weapons/revolver_fire.ogg", "revolver shot: deep crack", false,
                 [](Rng& r) { return shot(r, 1.4, 1.0, 3800, 0.08, 0.9, 75, 1.4, 0.35); }});
    c.push_back({"weapons/thumper_fire.ogg", "double-barrel shot: booming blast", false,
                 [](Rng& r) { return shot(r, 1.0, 1.3, 2800, 0.13, 1.3, 50, 1.8, 0.35); }});
    c.push_back({"weapons/blaster_fire.ogg", "pump gun shot: wide blast", false,
                 [](Rng& r) { return shot(r, 1.1, 1.2, 3200, 0.1, 1.1, 60, 1.6, 0.3); }});
    c.push_back(
        {"weapons/bolt_cycle.ogg", "rifle bolt lifted, drawn back and pushed home", false, boltCycle});
    c.push_back({"weapons/belt_reload.ogg", "machine gun: cover up, new belt laid in, cover shut, charged",
                 false, [](Rng& r) { return beltReload(r, false); }});
    c.push_back({"weapons/belt_reload_short.ogg", "machine gun: quick belt change", false,
                 [](Rng& r) { return beltReload(r, true); }});
    // The one entry with the loop flag set; it has to agree with finishLoop in servoLoop.
    c.push_back({"weapons/minigun_servo.ogg",
                 "rotary gun's motor whine with barrel rattle; 1 s seamless loop", true, servoLoop});
    c.push_back(
        {"weapons/revolver_open.ogg", "revolver cylinder unlatched and swung out", false, cylinderOpen});
    c.push_back({"weapons/revolver_load.ogg", "one cartridge pushed into a chamber", false, cartridgeIn});
    c.push_back({"weapons/revolver_close.ogg", "revolver cylinder swung shut and hammer cocked", false,
                 cylinderClose});
    c.push_back({"weapons/thumper_reload.ogg", "double-barrel broken open, two shells in, snapped shut",
                 false, [](Rng& r) { return breakOpen(r, true); }});
    c.push_back({"weapons/thumper_reload_one.ogg", "double-barrel broken open, one shell in, snapped shut",
                 false, [](Rng& r) { return breakOpen(r, false); }});
    c.push_back(
        {"weapons/pistol_reload.ogg", "pistol magazine out and in, slide released", false, pistolReload});
    c.push_back({"weapons/shield_guard.ogg", "riot shield raised: cloth and a knock of the panel", false,
                 shieldGuard});
}

}  // namespace sg
