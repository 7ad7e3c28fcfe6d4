// Weapons: shots, actions, reloads, handling, grenades, explosions, casings,
// the torch switch and the melee weapon.
#include <string>

#include "catalog.h"
#include "kit.h"

namespace sg {

namespace {

// A slide of steel on steel ending in a latch: one half of a pump stroke.
Sound rack(Rng& r, double slideLen, double clickF, double weight) {
    // The latch starts before the slide is over, so the extra 0.25 s is there for it to ring out.
    Sound s(kRate, slideLen + 0.25);
    mix(s, scrape(r, kRate, slideLen, 3200, 1.6, 0.6), 0, 0.45);
    mix(s, scrape(r, kRate, slideLen * 0.8, 1300, 1.0, 0.4), 0.005, 0.25);
    // The latch lands at 90 percent of the slide, so the scrape is still sounding under it. For a
    // 0.075 s slide that is 0.0675 s.
    mix(s, click(r, kRate, clickF, 0.25, weight), slideLen * 0.9, 0.9);
    // The weight goes into the click and also scales this thump, so a heavier stroke gains low
    // end: 1.4 gives a gain of 0.49 against 0.35 at 1.0.
    mix(s, thump(kRate, 0.08, 260, 140, 0.01, 0.015), slideLen * 0.9, 0.35 * weight);
    return s;
}

// A small room-less handling space, close to the ear.
void handling(Sound& s) {
    addReverb(s, 0.5, 0.6, 0.06, 0.15, 0.004, 0.5);
}

// Returns the bare layers with no reverb or finishing, because lastShell mixes it into a longer
// sound that gets both once. A caller using it alone must add them, as the shell_insert entry
// does.
Sound shellInsert(Rng& r) {
    Sound s(kRate, 0.35);
    mix(s, scrape(r, kRate, 0.05, 1900, 1.1, 0.5), 0, 0.35);        // hull along the loading gate
    mix(s, click(r, kRate, 3600, 0.1, 0.5), 0.045, 0.6);            // past the shell stop
    mix(s, thump(kRate, 0.06, 300, 160, 0.008, 0.012), 0.05, 0.4);  // thumb pushes home
    mix(s, click(r, kRate, 5200, 0.05, 0.0), 0.07, 0.25);           // follower spring
    return s;
}

// The forward stroke is shorter, lower and heavier than the backward one, which sets the two
// apart. Its latch falls at 0.22 + 0.9 * 0.06 = 0.274 s.
Sound shotgunPump(Rng& r) {
    Sound s(kRate, 0.7);
    mix(s, rack(r, 0.075, 2700, 1.0), 0.0, 0.9);
    mix(s, rack(r, 0.06, 2200, 1.4), 0.22, 1.0);
    handling(s);
    finishOneShot(s, -2);
    return s;
}

// Runs the pump strokes 0.18 s apart, tighter than the 0.22 s of shotgunPump. The first begins at
// 0.3 s, before the 0.35 s shell layer is over, so the two actions run together.
Sound lastShell(Rng& r) {
    Sound s(kRate, 1.0);
    mix(s, shellInsert(r), 0, 0.9);
    mix(s, cloth(r, kRate, 0.15, 0.5), 0.12, 0.15);
    mix(s, rack(r, 0.07, 2700, 1.0), 0.3, 0.9);
    mix(s, rack(r, 0.055, 2150, 1.5), 0.48, 1.0);
    handling(s);
    finishOneShot(s, -2);
    return s;
}

// A fixed timeline where the pauses carry the action: the cloth ends at 0.55 s and nothing new
// starts until the magazine goes in at 0.68 s. Moving one event means moving those tied to it.
Sound rifleReload(Rng& r) {
    Sound s(kRate, 1.7);
    mix(s, click(r, kRate, 3100, 0.12, 0.4), 0.0, 0.7);         // magazine release
    mix(s, scrape(r, kRate, 0.16, 2300, 1.2, 0.6), 0.03, 0.4);  // magazine out
    mix(s, cloth(r, kRate, 0.3, 0.7), 0.25, 0.25);              // hand to the pouch
    // Lasts 0.11 s from 0.68 s, so it ends exactly on the seating click and thump at 0.79 s.
    mix(s, scrape(r, kRate, 0.11, 2100, 1.2, 0.6), 0.68, 0.4);  // new magazine in
    mix(s, click(r, kRate, 2400, 0.18, 1.0), 0.79, 1.0);        // seated
    mix(s, thump(kRate, 0.08, 240, 130, 0.01, 0.02), 0.79, 0.4);
    mix(s, scrape(r, kRate, 0.08, 3300, 1.5, 0.5), 1.08, 0.4);  // charging handle back
    // Falls 10 ms before the handle scrape ends at 1.16 s, so the stop is heard as the end of that
    // pull.
    mix(s, click(r, kRate, 2900, 0.1, 0.4), 1.15, 0.6);
    mix(s, click(r, kRate, 2000, 0.22, 1.4), 1.3, 1.0);  // bolt slams forward
    mix(s, thump(kRate, 0.1, 220, 110, 0.01, 0.025), 1.3, 0.5);
    handling(s);
    finishOneShot(s, -2);
    return s;
}

// Both directions share the same kinds of layer in opposite order: drawing starts with cloth and
// ends in a click, while hiding opens with the click and lets the cloth follow.
Sound draw(Rng& r, bool hide) {
    Sound s(kRate, 0.6);
    if (!hide) {
        mix(s, cloth(r, kRate, 0.3, 1.0), 0, 0.5);
        mix(s,
            grains(r, kRate,
                   GrainSpec{0.12, 120, Env{{0, 1}, {0.12, 0.2}}, 2500, 6000, 0.004, 0.015, 0.1, 0.5}),
            0.15, 0.25);                                    // sling swivels
        mix(s, click(r, kRate, 2300, 0.2, 1.0), 0.3, 0.8);  // into the hands
        // Starts 30 ms ahead of the click at 0.3 s and runs 20 ms past it, which joins the grip to
        // the movement before it.
        mix(s, scrape(r, kRate, 0.05, 2800, 1.4, 0.5), 0.27, 0.2);
    } else {
        mix(s, click(r, kRate, 2100, 0.15, 0.8), 0.0, 0.6);
        mix(s,
            grains(r, kRate,
                   GrainSpec{0.1, 100, Env{{0, 1}, {0.1, 0.2}}, 2500, 6000, 0.004, 0.012, 0.1, 0.5}),
            0.03, 0.2);
        mix(s, cloth(r, kRate, 0.35, 0.9), 0.04, 0.5);
    }
    handling(s);
    finishOneShot(s, -3);
    return s;
}

// Pitch and loudness of both noise layers peak together at 45 percent of dur, which gives the
// sense of something passing. Callers place that peak through their offset: in grenadeThrow it
// comes at 0.08 + 0.45 * 0.42, about 0.27 s.
Sound whoosh(Rng& r, double dur, double f0, double fPeak, double f1, double q) {
    // The level starts and ends at zero, so the noise has no hard edge. All times scale with dur
    // except in the shape itself, so any positive length works.
    Sound s = shapedNoise(r, kRate, dur, Filt::Band, Env{{0, f0}, {dur * 0.45, fPeak}, {dur, f1}}, q,
                          Env{{0, 0}, {dur * 0.45, 1}, {dur * 0.7, 0.4}, {dur, 0}});
    // The low layer keeps its own 300, 700 and 250 Hz path whatever band the caller asks for, so
    // every whoosh has the same body of air under it.
    Sound low = shapedNoise(r, kRate, dur, Filt::Low, Env{{0, 300}, {dur * 0.45, 700}, {dur, 250}}, 0.8,
                            Env{{0, 0}, {dur * 0.45, 1}, {dur, 0}});
    mix(s, low, 0, 0.5);
    return s;
}

Sound grenadeThrow(Rng& r) {
    Sound s(kRate, 0.7);
    mix(s, cloth(r, kRate, 0.2, 0.9), 0, 0.3);
    mix(s, whoosh(r, 0.42, 350, 1500, 500, 1.4), 0.08, 1.0);
    addReverb(s, 0.6, 0.5, 0.1, 0.3);
    finishOneShot(s, -3);
    return s;
}

// The pin scrape lasts 0.07 s and the ring begins just as it ends. The lever is a click and a
// lower modal ring that must keep the same 0.2 s start to be heard as one part.
Sound grenadePin(Rng& r) {
    Sound s(kRate, 0.6);
    mix(s, scrape(r, kRate, 0.07, 4200, 3.0, 0.7), 0, 0.4);  // pin drawn through the fuse
    mix(s, modal(r, kRate, 0.5, modeSet(r, 2350, kBarRatios, 0.12, 0.01, 0.4)), 0.07, 0.35);  // ring swings
    mix(s, click(r, kRate, 3300, 0.25, 0.6), 0.2, 0.9);  // lever springs off
    mix(s, modal(r, kRate, 0.4, modeSet(r, 1750, kBarRatios, 0.08, 0.02, 0.5)), 0.2, 0.25);
    handling(s);
    finishOneShot(s, -4);
    return s;
}

// A spent case bouncing: each bounce is lower and sooner than the last.
Sound shellDrop(Rng& r, bool brass) {
    Sound s(kRate, 0.9);
    double t = 0.0, gap = brass ? 0.13 : 0.11, a = 1.0;
    // Stops after six bounces or once the level is 0.08 or less. If every factor is 0.5 the levels
    // run 1, 0.5, 0.25, 0.125 and the fifth bounce is dropped; at 0.65 the sixth still has 0.116,
    // so the cap ends it.
    for (int k = 0; k < 6 && a > 0.08; ++k) {
        Sound hit(kRate, 0.4);
        // Each bounce draws its own pitch. The shotgun hull rings lower, 1500 to 1900 Hz against
        // 3600 to 4200, and for half as long, with a thump for its softer body.
        if (brass) {
            mix(hit, modal(r, kRate, 0.4, modeSet(r, r.range(3600, 4200), kBarRatios, 0.09, 0.01, 0.45)), 0,
                0.6);
            mix(hit, click(r, kRate, 5000, 0.02, 0.2), 0, 0.4);
        } else {
            mix(hit, modal(r, kRate, 0.2, modeSet(r, r.range(1500, 1900), kBarRatios, 0.015, 0.03, 0.3)), 0,
                0.6);
            mix(hit, modal(r, kRate, 0.2, {{r.range(4300, 4700), 0.02, 0.25}}), 0, 1.0);  // brass head
            mix(hit, thump(kRate, 0.05, 420, 260, 0.005, 0.008), 0, 0.4);
        }
        mix(hit, shapedNoise(r, kRate, 0.02, Filt::Band, Env{{0, 2500}}, 0.8, Env{{0, 1}, {0.02, 0}}), 0,
            0.3);
        mix(s, hit, t, a);
        // The offset moves on by the current gap before the gap shrinks. Even at the slowest
        // factor of 0.7 the sixth brass bounce starts near 0.36 s, so its 0.4 s hit fits the 0.9 s
        // buffer.
        t += gap;
        gap *= r.range(0.55, 0.7);
        a *= r.range(0.5, 0.65);
    }
    addReverb(s, 0.55, 0.5, 0.08, 0.2);
    finishOneShot(s, -5);
    return s;
}

// The second click comes 22 ms later, higher and quieter, so the switch is heard as pressing and
// then settling.
Sound torchClick(Rng& r) {
    Sound s(kRate, 0.2);
    mix(s, click(r, kRate, 2700, 0.03, 0.5), 0, 1.0);
    mix(s, click(r, kRate, 3400, 0.02, 0.2), 0.022, 0.55);
    handling(s);
    finishOneShot(s, -6);
    return s;
}

// A shorter, brighter whoosh than the grenade throw, 0.26 s peaking at 2600 Hz against 0.42 s at
// 1500 Hz, with its loudest point near 0.14 s.
Sound meleeSwing(Rng& r) {
    Sound s(kRate, 0.45);
    mix(s, whoosh(r, 0.26, 500, 2600, 900, 2.2), 0.02, 1.0);
    mix(s, cloth(r, kRate, 0.15, 0.8), 0, 0.15);
    addReverb(s, 0.55, 0.5, 0.07, 0.2);
    finishOneShot(s, -3);
    return s;
}

Sound meleeHit(Rng& r) {
    Sound s(kRate, 0.5);
    mix(s, thump(kRate, 0.2, 170, 75, 0.012, 0.025, 0.0015), 0, 1.0);
    mix(s, shapedNoise(r, kRate, 0.05, Filt::Band, Env{{0, 1800}}, 0.7, Env{{0, 1}, {0.006, 0.5}, {0.05, 0}}),
        0, 0.6);
    mix(s,
        shapedNoise(r, kRate, 0.16, Filt::Band, Env{{0, 1100}, {0.16, 450}}, 2.5,
                    Env{{0, 0}, {0.01, 1}, {0.05, 0.5}, {0.16, 0}}),
        0.005, 0.7);  // wet give of the flesh
    mix(s, grains(r, kRate, GrainSpec{0.03, 600, Env{{0, 1}, {0.03, 0}}, 900, 3000, 0.0008, 0.003, 0.4, 0.6}),
        0.004, 0.3);  // something cracks
    // Clips the layers as one sum, so the thump presses on the noise and cracks above it. It comes
    // before the reverb, which leaves the tail undistorted.
    apply(s, [](double v, size_t) { return softClip(v, 1.6); });
    addReverb(s, 0.5, 0.5, 0.06, 0.2);
    finishOneShot(s, -1.5);
    return s;
}

// The hammer follows the trigger by only 12 ms, lower and louder, so the two merge into one
// action.
Sound dryFire(Rng& r) {
    Sound s(kRate, 0.2);
    mix(s, click(r, kRate, 4100, 0.05, 0.2), 0, 0.6);      // trigger breaks
    mix(s, click(r, kRate, 2600, 0.12, 0.9), 0.012, 1.0);  // hammer falls on nothing
    handling(s);
    finishOneShot(s, -4);
    return s;
}

}  // namespace

void addWeapons(Catalog& c) {
    c.push_back({"weapons/shotgun_fire.ogg", "pump shotgun shot: heavy blast with a rolling outdoor tail",
                 false, [](Rng& r) {
                     // Fields not set here keep the ShotSpec defaults. Against the rifle, the body
                     // is lower and decays over twice the time (3000 and 0.12 against 6000 and
                     // 0.06), and the drive is raised.
                     ShotSpec p;
                     p.body = 1.2;
                     p.bodyF = 3000;
                     p.bodyTau = 0.12;
                     p.low = 1.2;
                     p.lowF = 55;
                     p.drive = 3.0;
                     p.tail = 2.0;
                     p.tailGain = 0.4;
                     p.echo = 0.35;
                     Sound s = gunshot(r, kRate, p);
                     finishOneShot(s, -1, 0.2);
                     return s;
                 }});
    c.push_back({"weapons/shotgun_pump.ogg", "shotgun pump racked back and forward", false, shotgunPump});
    c.push_back({"weapons/shell_insert.ogg", "shotgun shell pushed into the magazine", false, [](Rng& r) {
                     Sound s = shellInsert(r);
                     handling(s);
                     finishOneShot(s, -3);
                     return s;
                 }});
    c.push_back({"weapons/shell_insert_last.ogg", "last shell pushed in, then the pump closes the action",
                 false, lastShell});
    c.push_back({"weapons/dry_fire.ogg", "empty weapon: trigger and hammer click", false, dryFire});
    c.push_back({"weapons/rifle_fire.ogg", "rifle shot: sharp crack with echoes", false, [](Rng& r) {
                     ShotSpec p;
                     p.crack = 1.4;
                     p.body = 0.8;
                     p.bodyF = 6000;
                     p.bodyTau = 0.06;
                     p.low = 0.7;
                     p.lowF = 80;
                     p.tail = 1.6;
                     p.tailGain = 0.3;
                     p.echo = 0.4;
                     Sound s = gunshot(r, kRate, p);
                     finishOneShot(s, -1, 0.2);
                     return s;
                 }});
    c.push_back({"weapons/rifle_reload.ogg", "rifle reload: magazine out, magazine in, bolt released", false,
                 rifleReload});
    // Catalog functions take only an Rng, so the lambda binds the flag that picks the direction.
    // The shell_drop entries do the same for the case material.
    c.push_back({"weapons/weapon_draw.ogg", "weapon drawn: clothing, sling rattle, grip", false,
                 [](Rng& r) { return draw(r, false); }});
    c.push_back({"weapons/weapon_hide.ogg", "weapon put away: release clack, clothing", false,
                 [](Rng& r) { return draw(r, true); }});
    c.push_back({"weapons/grenade_throw.ogg", "grenade thrown: arm swing whoosh", false, grenadeThrow});
    c.push_back({"weapons/grenade_pin.ogg", "grenade pin pulled and lever springing off", false, grenadePin});
    c.push_back({"weapons/explosion_1.ogg", "explosion, close and sharp, with debris", false, [](Rng& r) {
                     BlastSpec p;
                     p.crack = 1.2;
                     p.bodyF = 6000;
                     p.bodyTau = 0.25;
                     p.rumbleTau = 0.8;
                     p.dur = 3.2;
                     Sound s = explosion(r, kRate, p);
                     finishOneShot(s, -1, 0.4);
                     return s;
                 }});
    c.push_back({"weapons/explosion_2.ogg", "explosion, deep and heavy, rolling away", false, [](Rng& r) {
                     // Shifts the weight from the crack to the lows compared with explosion_1:
                     // crack falls from 1.2 to 0.6, bodyF halves, and rumbleTau grows from 0.8 to
                     // 1.3, with dur raised to 3.8 to hold the longer decay.
                     BlastSpec p;
                     p.crack = 0.6;
                     p.bodyF = 3000;
                     p.bodyTau = 0.4;
                     p.subF = 42;
                     p.sub = 1.3;
                     p.debris = 0.5;
                     p.rumble = 1.3;
                     p.rumbleTau = 1.3;
                     p.darkness = 0.6;
                     p.dur = 3.8;
                     Sound s = explosion(r, kRate, p);
                     finishOneShot(s, -1, 0.5);
                     return s;
                 }});
    c.push_back(
        {"weapons/explosion_3.ogg", "explosion with heavy debris and a burning crackle", false, [](Rng& r) {
             // The only blast here to set crackle, and it has the most debris, 1.5 against 0.5 in
             // explosion_2. Crack, bodyF and rumbleTau stay at the BlastSpec defaults.
             BlastSpec p;
             p.bodyTau = 0.3;
             p.subF = 50;
             p.debris = 1.5;
             p.rumble = 0.9;
             p.crackle = 1.0;
             p.dur = 3.4;
             Sound s = explosion(r, kRate, p);
             finishOneShot(s, -1, 0.5);
             return s;
         }});
    c.push_back({"weapons/shell_drop_1.ogg", "spent shotgun shell bouncing on the ground", false,
                 [](Rng& r) { return shellDrop(r, false); }});
    c.push_back({"weapons/shell_drop_2.ogg", "spent brass case ringing as it bounces", false,
                 [](Rng& r) { return shellDrop(r, true); }});
    c.push_back({"weapons/torch_click.ogg", "torch switch click", false, torchClick});
    c.push_back({"weapons/melee_swing.ogg", "melee swing: fast whoosh", false, meleeSwing});
    c.push_back({"weapons/melee_hit.ogg", "melee hit on a body: punch, wet give, crack", false, meleeHit});
}

}  // namespace sg
