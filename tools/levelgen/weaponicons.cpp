// The inventory grid's weapon icons (assets/sprites/weapons/weapon_NN.png, 128 x 64): a plate tinted by
// the weapon's grid row, the weapon's side view (muzzle to the right) drawn from distance functions, and
// its name underneath. One table entry per weapon; slots without an entry keep the file they have.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "canvas.h"

namespace lg {

namespace {

const Rgba kMetal{0.8, 0.82, 0.86, 1}, kDark{0.34, 0.36, 0.4, 1}, kBlack{0.12, 0.12, 0.14, 1},
    kWood{0.66, 0.43, 0.24, 1}, kBrass{0.88, 0.7, 0.3, 1}, kSteelBlue{0.46, 0.56, 0.66, 1},
    kOrange{0.95, 0.55, 0.15, 1}, kGlass{0.55, 0.85, 1.0, 1}, kBeam{1.0, 0.95, 0.6, 0.45};

// Shapes in icon pixels, painted in order (later ones cover earlier ones).
class Pen {
public:
    explicit Pen(Canvas& c) : c_(c) {}
    // A box by its centre and half sizes, with rounded corners.
    void box(double cx, double cy, double hw, double hh, Rgba col, double r = 1) {
        c_.paint([=](double x, double y) { return rounded_box(x, y, cx, cy, hw, hh, r); }, col);
    }
    // A bar of radius r from one point to another (rounded ends).
    void bar(double ax, double ay, double bx, double by, double r, Rgba col) {
        c_.paint([=](double x, double y) { return segment(x, y, ax, ay, bx, by, r); }, col);
    }
    void disc(double cx, double cy, double r, Rgba col) {
        c_.paint([=](double x, double y) { return circle(x, y, cx, cy, r); }, col);
    }
    void ring(double cx, double cy, double r, double width, Rgba col) {
        c_.paint([=](double x, double y) { return std::fabs(circle(x, y, cx, cy, r)) - width / 2; }, col);
    }
    // A convex polygon, corners in clockwise order on screen (y down).
    void poly(std::vector<std::pair<double, double>> pts, Rgba col) {
        c_.paint(
            [pts](double x, double y) {
                double d = -1e9;
                for (size_t i = 0; i < pts.size(); ++i) {
                    const auto [ax, ay] = pts[i];
                    const auto [bx, by] = pts[(i + 1) % pts.size()];
                    const double len = std::hypot(bx - ax, by - ay);
                    d = std::max(d, ((x - ax) * (by - ay) - (y - ay) * (bx - ax)) / len);
                }
                return d;
            },
            col);
    }

private:
    Canvas& c_;
};

// A pistol at (ox, oy) (the top left of its slide), `s` times the size of the lone pistol's.
void Pistol(Pen& p, double ox, double oy, double s, Rgba slide) {
    p.poly({{ox + 10 * s, oy + 10 * s},
            {ox + 20 * s, oy + 10 * s},
            {ox + 14 * s, oy + 32 * s},
            {ox + 2 * s, oy + 32 * s}},
           kDark);                                                    // grip
    p.ring(ox + 24 * s, oy + 15 * s, 5 * s, 2 * s, kDark);            // trigger guard
    p.box(ox + 26 * s, oy + 4.5 * s, 26 * s, 5 * s, slide, 1.5 * s);  // slide
    p.box(ox + 48 * s, oy + 4.5 * s, 3 * s, 1.6 * s, kBlack, 0.5);    // muzzle
    p.box(ox + 10 * s, oy + 4.5 * s, 7 * s, 2.2 * s, kDark, 0.5);     // grip of the slide
    p.box(ox + 2.5 * s, oy - 1 * s, 1.5 * s, 1.5 * s, kDark, 0.5);    // rear sight
}

void Torch(Pen& p) {
    p.poly({{92, 16}, {124, 4}, {124, 40}, {92, 28}}, kBeam);
    p.box(48, 22, 28, 6, kDark, 3);
    p.box(84, 22, 8, 10, kMetal, 2);
    p.box(91, 22, 2, 9, kGlass, 1);
    p.box(48, 15, 5, 2, kOrange, 1);  // the switch
    for (int i = 0; i < 5; ++i) p.box(30 + 6 * i, 22, 1, 6, kBlack, 0.5);
}

void Shotgun(Pen& p) {
    p.poly({{8, 20}, {36, 16}, {36, 26}, {10, 34}}, kWood);  // stock
    p.box(46, 20, 12, 6, kMetal, 2);
    p.bar(42, 26, 38, 34, 3, kDark);
    p.box(88, 16, 32, 2.2, kMetal);    // barrel
    p.box(80, 22, 24, 2.2, kDark);     // magazine tube
    p.box(80, 22, 10, 4.5, kWood, 2);  // pump
    for (int i = 0; i < 4; ++i) p.box(73 + 5 * i, 22, 0.8, 4, kBlack, 0.4);
}

void Rifle(Pen& p) {
    p.poly({{8, 18}, {30, 18}, {30, 28}, {8, 32}}, kWood);
    p.box(48, 21, 18, 5, kMetal, 1);
    p.box(80, 22, 14, 3.5, kDark);
    p.box(100, 20, 18, 1.8, kMetal);
    p.box(112, 15, 1, 3, kMetal, 0.5);
    p.bar(54, 26, 60, 38, 3.5, kDark);  // curved magazine
    p.bar(38, 26, 35, 36, 3, kDark);
}

void Carbine(Pen& p) {
    p.bar(12, 18, 30, 18, 1.5, kDark);  // folding wire stock
    p.bar(12, 28, 30, 24, 1.5, kDark);
    p.bar(12, 17, 12, 29, 2, kDark);
    p.box(46, 21, 16, 5.5, kMetal, 1.5);
    p.box(72, 22, 10, 4, kDark, 1.5);
    p.box(92, 20, 14, 1.8, kMetal);
    p.box(103, 16, 1, 2.5, kMetal, 0.5);
    p.box(52, 33, 3.5, 8, kDark, 1);  // straight magazine
    p.bar(38, 26, 35, 36, 3, kDark);
}

void Pistol(Pen& p) {
    Pistol(p, 34, 8, 1.15, kMetal);
}

void MachineGun(Pen& p) {
    p.poly({{8, 16}, {28, 17}, {28, 27}, {8, 30}}, kDark);
    p.box(44, 20, 16, 7, kMetal, 1.5);
    p.box(80, 19, 20, 4, kDark, 1);  // the barrel jacket, with holes
    for (int i = 0; i < 6; ++i) p.disc(66 + 6 * i, 19, 1.3, kBlack);
    p.box(110, 19, 11, 1.8, kMetal);
    p.bar(96, 22, 88, 38, 1.3, kMetal);  // bipod
    p.bar(96, 22, 104, 38, 1.3, kMetal);
    p.bar(36, 27, 33, 36, 3, kDark);
    for (int i = 0; i < 6; ++i) {  // the belt, hanging from the feed
        const double a = 0.35 + 0.28 * i;
        p.box(50 - 13 * std::sin(a) + 4, 28 + 12 * std::sin(a * 0.9), 1.8, 3.5, kBrass, 1);
    }
}

void Akimbo(Pen& p) {
    Pistol(p, 12, 6, 0.78, kMetal);
    Pistol(p, 62, 14, 0.78, kSteelBlue);
}

void Minigun(Pen& p) {
    for (double y : {14.0, 19.5, 25.0}) p.box(90, y, 30, 2.2, kMetal, 1);
    for (double x : {72.0, 110.0}) p.box(x, 19.5, 2.5, 9, kDark, 1);
    p.box(116, 19.5, 2, 10, kDark, 1);
    p.box(46, 20, 16, 11, kDark, 4);
    p.disc(24, 20, 9, kMetal);
    p.disc(24, 20, 4, kBlack);
    p.bar(34, 6, 56, 6, 1.6, kMetal);  // carry handle
    p.bar(36, 6, 38, 10, 1.6, kMetal);
    p.bar(54, 6, 52, 10, 1.6, kMetal);
    p.bar(44, 31, 42, 40, 3, kBlack);
}

void ShieldGun(Pen& p) {
    p.box(96, 30, 24, 2.2, kMetal);  // the gun beside the shield
    p.box(120, 30, 2.5, 3, kBlack, 0.5);
    p.box(40, 23, 24, 20, kSteelBlue, 6);
    p.box(40, 23, 20, 16, Rgba{0.36, 0.45, 0.55, 1}, 4);
    p.box(40, 13, 13, 2.5, kBlack, 1.2);  // viewing slit
    p.box(40, 30, 12, 1.5, kOrange, 0.5);
}

void Blaster(Pen& p) {
    p.poly({{8, 16}, {30, 15}, {30, 27}, {12, 32}}, kDark);
    p.box(48, 20, 20, 8, kMetal, 3);
    p.box(48, 20, 14, 1.5, kOrange, 0.5);
    p.box(90, 18, 22, 5, kDark, 1.5);  // the wide barrel
    p.box(116, 18, 4, 9, kMetal, 2);   // flared muzzle
    p.box(88, 28, 11, 4, kBlack, 2);   // pump
    for (int i = 0; i < 4; ++i) p.box(81 + 5 * i, 28, 0.8, 3.5, kDark, 0.4);
    p.bar(38, 28, 35, 38, 3, kBlack);
}

void Sniper(Pen& p) {
    p.poly({{6, 20}, {36, 22}, {36, 30}, {8, 36}}, kWood);
    p.box(20, 20, 10, 2, kWood, 1);  // cheek rest
    p.box(50, 25, 14, 4, kDark, 1);
    p.box(92, 25, 30, 1.5, kMetal);
    p.box(124, 25, 2, 2, kBlack, 0.5);
    p.box(54, 11, 18, 3.5, kBlack, 1.5);  // the scope
    p.box(36, 11, 3, 5, kDark, 1);
    p.box(72, 11, 3, 5.5, kDark, 1);
    p.box(73, 11, 1, 4, kGlass, 0.5);
    p.box(46, 17, 1.5, 3, kDark, 0.5);
    p.box(62, 17, 1.5, 3, kDark, 0.5);
    p.bar(42, 27, 40, 34, 1.2, kMetal);  // bolt handle
    p.disc(40, 34, 2.5, kMetal);
}

void Revolver(Pen& p) {
    p.poly({{40, 24}, {52, 24}, {44, 44}, {30, 42}}, kWood);  // grip
    p.ring(56, 30, 5, 2, kDark);
    p.box(58, 20, 14, 6, kDark, 2);     // frame
    p.box(90, 16, 24, 3.2, kMetal, 1);  // barrel
    p.box(94, 21, 18, 1.5, kDark, 0.5);
    p.box(112, 11.5, 1, 2, kMetal, 0.5);
    p.box(60, 20, 9, 8, kMetal, 3);  // cylinder
    for (double y : {15.0, 20.0, 25.0}) p.disc(60, y, 1.8, kBrass);
    p.bar(44, 15, 40, 10, 2, kDark);  // hammer
}

void Thumper(Pen& p) {
    p.poly({{6, 26}, {34, 18}, {38, 26}, {10, 38}}, kWood);
    p.box(44, 19, 8, 6, kMetal, 2);
    p.box(84, 15, 34, 2.6, kMetal, 1.5);  // two barrels, side by side as seen from the side
    p.box(84, 21, 34, 2.6, kMetal, 1.5);
    p.box(84, 18, 34, 0.5, kDark);
    p.box(66, 26, 14, 3.5, kWood, 2);  // fore-end
    p.disc(118, 15, 1.5, kBlack);
    p.disc(118, 21, 1.5, kBlack);
    p.ring(44, 30, 4, 2, kDark);
}

void AutoShooter(Pen& p) {
    p.poly({{10, 16}, {30, 16}, {30, 28}, {12, 32}}, kBlack);
    p.box(50, 20, 20, 6, kDark, 2);
    p.box(50, 17, 12, 1.5, kMetal, 0.5);
    p.box(92, 19, 22, 2, kMetal);
    p.poly({{100, 23}, {124, 25}, {100, 27}}, kMetal);  // bayonet
    p.box(58, 32, 3.5, 7, kBlack, 1);
    p.bar(40, 26, 37, 36, 3, kBlack);
    p.disc(84, 33, 6, Rgba{0.36, 0.46, 0.24, 1});  // a grenade of its own
    p.box(84, 26, 2.5, 1.5, kDark, 0.5);
    p.ring(89, 25, 2, 1, kMetal);
}

void Smg(Pen& p) {
    p.bar(14, 20, 36, 20, 1.4, kDark);  // telescopic stock
    p.bar(14, 20, 14, 30, 2, kDark);
    p.box(52, 20, 16, 6, kDark, 2);
    p.box(80, 20, 12, 3.5, kBlack, 1.5);  // suppressor
    p.box(64, 36, 3, 11, kBlack, 1);      // long magazine
    p.bar(44, 26, 41, 36, 3, kBlack);
    p.box(52, 17, 10, 1.2, kMetal, 0.5);
}

void AssaultRifle(Pen& p) {
    p.poly({{8, 18}, {30, 19}, {30, 28}, {8, 32}}, kBlack);
    p.box(50, 22, 20, 5, kDark, 1);
    p.bar(38, 10, 62, 10, 1.8, kDark);  // carry handle
    p.bar(40, 10, 40, 17, 1.8, kDark);
    p.bar(60, 10, 60, 17, 1.8, kDark);
    p.box(84, 22, 14, 4, kBlack, 1.5);
    p.box(106, 21, 14, 1.8, kMetal);
    p.poly({{96, 18}, {100, 12}, {102, 18}}, kDark);  // front sight
    p.bar(56, 27, 62, 40, 3.5, kBlack);
    p.bar(40, 27, 37, 37, 3, kBlack);
}

void MachinePistol(Pen& p) {
    p.bar(14, 14, 36, 18, 1.3, kDark);  // shoulder strut
    p.bar(14, 14, 16, 28, 1.8, kDark);
    Pistol(p, 34, 8, 1.0, kDark);
    p.box(42, 42, 3.5, 5, kBlack, 1);    // long magazine below the grip
    p.bar(78, 14, 80, 28, 2.5, kBlack);  // fore grip
    p.box(88, 12.5, 6, 2.5, kMetal, 1);  // compensator
}

void HuntingRifle(Pen& p) {
    p.poly({{6, 20}, {40, 20}, {40, 28}, {8, 36}}, kWood);
    p.box(48, 21, 8, 4, kMetal, 1);
    p.box(76, 23, 20, 3, kWood, 1.5);  // long fore-end
    p.box(98, 20, 24, 1.5, kMetal);
    p.ring(44, 30, 5, 1.8, kMetal);  // lever
    p.bar(38, 28, 40, 34, 1.2, kMetal);
    p.box(120, 17, 0.8, 2, kMetal, 0.4);
}

void HeavyPistol(Pen& p) {
    Pistol(p, 30, 6, 1.2, kDark);
    p.box(92, 11.5, 5, 5, kBlack, 1);                                       // compensator
    for (int i = 0; i < 4; ++i) p.box(64 + 5 * i, 7.5, 1, 2, kBlack, 0.4);  // slide vents
}

const double kPi = 3.14159265358979323846;

// A bow's limb: a bulging arc from (cx, top) to (cx, bottom), bending `bulge` pixels to the left at its
// middle, laid down as short bars. The string joins the tips.
void BowLimb(Pen& p, double cx, double top, double bottom, double bulge, double r, Rgba col) {
    const int n = 12;
    for (int i = 0; i < n; ++i) {
        const double t0 = static_cast<double>(i) / n, t1 = static_cast<double>(i + 1) / n;
        const double x0 = cx - bulge * std::sin(t0 * kPi), x1 = cx - bulge * std::sin(t1 * kPi);
        p.bar(x0, top + (bottom - top) * t0, x1, top + (bottom - top) * t1, r, col);
    }
}

void Bow(Pen& p) {
    p.bar(74, 7, 74, 43, 0.6, kMetal);  // string
    p.bar(36, 25, 92, 25, 1, kWood);    // arrow, nocked
    p.poly({{92, 21}, {100, 25}, {92, 29}}, kMetal);
    p.poly({{36, 25}, {42, 22}, {44, 25}}, kOrange);
    BowLimb(p, 74, 7, 43, 22, 2.2, kWood);
    p.box(53, 25, 2.5, 4, kDark, 1);  // grip
}

void Crossbow(Pen& p) {
    p.poly({{8, 22}, {40, 20}, {40, 28}, {10, 34}}, kWood);  // stock
    p.box(66, 24, 28, 3, kWood, 1.5);                        // tiller
    p.bar(86, 8, 92, 24, 2, kDark);                          // the cross limb, seen edge on
    p.bar(92, 24, 86, 40, 2, kDark);
    p.bar(86, 8, 60, 24, 0.6, kMetal);  // string, drawn back to the latch
    p.bar(60, 24, 86, 40, 0.6, kMetal);
    p.bar(60, 21, 104, 21, 1, kMetal);  // the loaded bolt
    p.poly({{104, 18}, {110, 21}, {104, 24}}, kMetal);
    p.bar(44, 28, 42, 36, 1.3, kDark);  // trigger
    p.box(96, 24, 2, 4, kBlack, 0.5);   // stirrup
}

void Flamethrower(Pen& p) {
    p.box(26, 22, 10, 16, kOrange, 5);  // fuel tank
    p.box(26, 10, 6, 2, kDark, 1);
    p.box(26, 22, 10, 1.2, kDark, 0.4);
    p.bar(34, 34, 48, 30, 1.8, kBlack);  // hose
    p.box(72, 22, 26, 3.5, kDark, 1.5);  // lance
    p.box(56, 28, 5, 3, kDark, 1);
    p.bar(52, 28, 50, 38, 3, kBlack);
    p.box(98, 22, 3, 5, kMetal, 1);  // nozzle
    p.poly({{101, 19}, {112, 14}, {124, 20}, {124, 24}, {112, 30}, {101, 25}}, Rgba{1.0, 0.6, 0.15, 0.8});
    p.poly({{101, 20.5}, {110, 18}, {118, 22}, {110, 26}, {101, 23.5}}, Rgba{1.0, 0.92, 0.5, 0.9});
}

void Molotov(Pen& p) {
    const Rgba bottle{0.3, 0.6, 0.3, 0.9};
    p.box(64, 31, 12, 12, bottle, 5);                      // body
    p.box(64, 17, 4, 5, bottle, 1.5);                      // neck
    p.box(64, 34, 9, 6, Rgba{0.85, 0.55, 0.2, 0.7}, 3);    // the fuel inside
    p.box(60, 28, 1.5, 7, Rgba{1, 1, 1, 0.35}, 0.7);       // shine
    p.bar(64, 12, 72, 6, 2.2, Rgba{0.92, 0.88, 0.78, 1});  // rag
    p.bar(64, 12, 58, 8, 1.6, Rgba{0.92, 0.88, 0.78, 1});
    p.poly({{70, 8}, {76, 3}, {82, 6}, {78, 11}}, kOrange);  // flame
    p.disc(77, 7, 2, Rgba{1.0, 0.92, 0.5, 1});
}

void BaseballBat(Pen& p) {
    p.poly({{28, 26}, {104, 17}, {112, 20}, {112, 30}, {104, 33}, {28, 28}}, kWood);
    p.disc(106, 25, 7.5, kWood);
    p.box(30, 27, 12, 2.5, kBlack, 1.2);  // taped handle
    p.disc(16, 27, 3.5, kWood);           // knob
    p.bar(16, 27, 20, 27, 2, kWood);
}

void Knife(Pen& p) {
    p.box(36, 26, 16, 4, kBlack, 2);  // handle
    for (double x : {28.0, 36.0, 44.0}) p.disc(x, 26, 1, kMetal);
    p.box(54, 26, 2, 7, kDark, 1);                                         // guard
    p.poly({{56, 22}, {100, 22}, {112, 24}, {96, 30}, {56, 30}}, kMetal);  // blade
    p.bar(58, 23.5, 100, 23.5, 0.5, kDark);                                // spine edge
}

void Chainsaw(Pen& p) {
    p.box(38, 24, 18, 11, kOrange, 4);  // motor body
    p.box(38, 24, 8, 6, kDark, 2);
    p.bar(20, 12, 40, 12, 2.2, kBlack);  // top handle
    p.bar(20, 12, 20, 20, 2.2, kBlack);
    p.box(87, 25, 31, 5, kMetal, 5);  // the guide bar
    for (int i = 0; i < 12; ++i) {    // teeth along both edges
        const double x = 60 + 5 * i;
        p.poly({{x, 20}, {x + 2, 17}, {x + 4, 20}}, kDark);
        p.poly({{x + 4, 30}, {x + 2, 33}, {x, 30}}, kDark);
    }
    p.box(87, 25, 27, 1, kDark, 0.5);
}

void Rpg(Pen& p) {
    p.box(56, 24, 44, 3.5, Rgba{0.36, 0.46, 0.24, 1}, 1.5);  // launch tube
    p.box(14, 24, 3, 5, kDark, 1);                           // rear flare
    p.bar(44, 28, 42, 38, 3, kBlack);
    p.bar(66, 28, 64, 38, 3, kBlack);
    p.box(54, 17, 5, 3, kDark, 1);  // sight
    p.poly({{100, 18}, {108, 15}, {116, 18}, {124, 24}, {116, 30}, {108, 33}, {100, 30}},
           Rgba{0.36, 0.46, 0.24, 1});  // warhead
    p.box(102, 24, 2, 7, kDark, 0.5);
    p.disc(123, 24, 1.5, kMetal);
}

void Pulser(Pen& p) {
    const Rgba glow{0.4, 0.95, 1.0, 1};
    p.poly({{30, 16}, {44, 16}, {38, 38}, {26, 38}}, kDark);             // grip
    p.box(62, 19, 28, 7, kSteelBlue, 4);                                 // body
    for (int i = 0; i < 4; ++i) p.ring(70 + 8 * i, 19, 4.5, 2, kBrass);  // coils
    p.box(88, 19, 24, 1.5, glow, 0.7);
    p.disc(116, 19, 4, glow);  // emitter
    p.disc(116, 19, 2, Rgba{1, 1, 1, 1});
    p.box(50, 13, 8, 1.5, glow, 0.7);
}

// A single-shot slug gun with its drum, `s` times the size of the long one; (ox, oy) is the left end of
// its frame's middle line.
void SlugGun(Pen& p, double ox, double oy, double s) {
    p.poly(
        {{ox + 6 * s, oy + 4 * s}, {ox + 18 * s, oy + 4 * s}, {ox + 12 * s, oy + 22 * s}, {ox, oy + 22 * s}},
        kBlack);                                                      // grip
    p.ring(ox + 24 * s, oy + 9 * s, 4 * s, 1.8 * s, kDark);           // guard
    p.box(ox + 16 * s, oy, 14 * s, 7 * s, kDark, 2 * s);              // frame
    p.box(ox + 50 * s, oy - 1 * s, 22 * s, 4.5 * s, kDark, 1.5 * s);  // thick barrel
    p.box(ox + 71 * s, oy - 1 * s, 2 * s, 3 * s, kBlack, 0.5);        // bore
    p.disc(ox + 20 * s, oy, 7 * s, kMetal);                           // drum
    p.disc(ox + 20 * s, oy, 2.5 * s, kBlack);
}

void Slugger(Pen& p) {
    p.poly({{6, 14}, {32, 16}, {32, 26}, {8, 30}}, kBlack);  // stock
    SlugGun(p, 28, 20, 1.15);
}

void SlugPistol(Pen& p) {
    SlugGun(p, 34, 18, 1.0);
}

void Remoter(Pen& p) {
    p.bar(72, 10, 92, 2, 1, kMetal);  // antenna
    p.disc(92, 2.5, 2, kMetal);
    p.box(64, 28, 16, 14, kDark, 3);  // the box
    p.box(64, 28, 12, 10, kBlack, 2);
    p.disc(58, 24, 4, Rgba{0.9, 0.15, 0.12, 1});  // button
    p.disc(70, 34, 2, kGlass);
    p.box(71, 23, 4, 1.5, kOrange, 0.5);
    p.box(72, 13, 2.5, 3, kMetal, 1);
}

void Longbow(Pen& p) {
    p.bar(78, 3, 78, 46, 0.6, kMetal);
    p.bar(26, 25, 104, 25, 1, kWood);
    p.poly({{104, 21}, {112, 25}, {104, 29}}, kMetal);
    p.poly({{26, 25}, {32, 22}, {34, 25}}, kOrange);
    BowLimb(p, 78, 3, 46, 18, 2.4, Rgba{0.52, 0.32, 0.18, 1});
    p.box(61, 25, 2.5, 4.5, kDark, 1);
}

void Cleaver(Pen& p) {
    p.box(30, 28, 14, 4, kWood, 2);  // handle
    for (double x : {24.0, 36.0}) p.disc(x, 28, 1.1, kMetal);
    p.poly({{46, 12}, {104, 12}, {104, 40}, {50, 40}, {46, 32}}, kMetal);  // the wide blade
    p.box(75, 40, 29, 1, Rgba{0.95, 0.96, 1.0, 1}, 0.5);                   // edge
    p.ring(96, 18, 3, 1.5, kDark);                                         // hanging hole
}

struct WeaponIcon {
    int slot;          // arsenal slot and index in the grid's icon list
    const char* name;  // shown under the picture
    void (*draw)(Pen&);
};

// The weapons with an icon of their own. A weapon added to the arsenal adds its line here.
const WeaponIcon kIcons[] = {
    {0, "TORCH", Torch},
    {1, "SHOTGUN", Shotgun},
    {2, "RIFLE", Rifle},
    {3, "CARBINE", Carbine},
    {4, "PISTOL", Pistol},
    {5, "MACHINE GUN", MachineGun},
    {6, "AKIMBO", Akimbo},
    {7, "MINIGUN", Minigun},
    {8, "SHIELD GUN", ShieldGun},
    {9, "BLASTER", Blaster},
    {10, "SNIPER", Sniper},
    {11, "REVOLVER", Revolver},
    {12, "THUMPER", Thumper},
    {13, "AUTOSHOOTER", AutoShooter},
    {14, "SMG", Smg},
    {15, "ASSAULT RIFLE", AssaultRifle},
    {16, "MACHINE PISTOL", MachinePistol},
    {17, "HUNTING RIFLE", HuntingRifle},
    {18, "HEAVY PISTOL", HeavyPistol},
    {19, "BOW", Bow},
    {20, "CROSSBOW", Crossbow},
    {21, "FLAMER", Flamethrower},
    {22, "MOLOTOV", Molotov},
    {23, "BAT", BaseballBat},
    {24, "KNIFE", Knife},
    {25, "CHAINSAW", Chainsaw},
    {26, "RPG", Rpg},
    {27, "PULSER", Pulser},
    {28, "SLUGGER", Slugger},
    {29, "REMOTE", Remoter},
    {30, "LONGBOW", Longbow},
    {31, "CLEAVER", Cleaver},
    {32, "SLUGPISTOL", SlugPistol},
};

// The grid's row of each slot, for the plate's tint (the rows of the weapon selector).
int GridRow(int slot) {
    if (slot <= 3) return 0;
    if (slot <= 8) return 1;
    if (slot <= 12) return 2;
    if (slot <= 18 || slot == 32) return 3;
    if (slot <= 22) return 4;
    if (slot <= 29) return 5;
    return 6;
}

Rgba PlateColour(int row) {
    static const Rgba kRows[] = {{0.42, 0.33, 0.13, 1}, {0.43, 0.15, 0.13, 1}, {0.14, 0.27, 0.42, 1},
                                 {0.16, 0.34, 0.2, 1},  {0.33, 0.18, 0.4, 1},  {0.13, 0.36, 0.38, 1},
                                 {0.3, 0.3, 0.32, 1}};
    return kRows[row];
}

class Font {
public:
    explicit Font(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        data_.assign(std::istreambuf_iterator<char>(in), {});
        if (data_.empty() ||
            !stbtt_InitFont(&info_, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0)))
            throw std::runtime_error(path + ": not a font");
    }
    // Width in pixels of `text` at `px` pixels high.
    double width(const std::string& text, double px) const {
        const float s = stbtt_ScaleForPixelHeight(&info_, static_cast<float>(px));
        double w = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            int adv = 0, lsb = 0;
            stbtt_GetCodepointHMetrics(&info_, text[i], &adv, &lsb);
            w += adv * s;
            if (i + 1 < text.size()) w += s * stbtt_GetCodepointKernAdvance(&info_, text[i], text[i + 1]);
        }
        return w;
    }
    // Draws `text` with its baseline at y, starting at x.
    void draw(Canvas& c, const std::string& text, double x, double baseline, double px, Rgba col) const {
        const float s = stbtt_ScaleForPixelHeight(&info_, static_cast<float>(px));
        for (size_t i = 0; i < text.size(); ++i) {
            const float fx = static_cast<float>(x - std::floor(x));
            int x0, y0, x1, y1;
            stbtt_GetCodepointBitmapBoxSubpixel(&info_, text[i], s, s, fx, 0, &x0, &y0, &x1, &y1);
            const int w = x1 - x0, h = y1 - y0;
            if (w > 0 && h > 0) {
                std::vector<unsigned char> glyph(static_cast<size_t>(w * h));
                stbtt_MakeCodepointBitmapSubpixel(&info_, glyph.data(), w, h, w, s, s, fx, 0, text[i]);
                const int ox = static_cast<int>(std::floor(x)) + x0;
                const int oy = static_cast<int>(std::lround(baseline)) + y0;
                for (int gy = 0; gy < h; ++gy)
                    for (int gx = 0; gx < w; ++gx)
                        c.blend(ox + gx, oy + gy, col, glyph[static_cast<size_t>(gy * w + gx)] / 255.0);
            }
            int adv = 0, lsb = 0;
            stbtt_GetCodepointHMetrics(&info_, text[i], &adv, &lsb);
            x += adv * s;
            if (i + 1 < text.size()) x += s * stbtt_GetCodepointKernAdvance(&info_, text[i], text[i + 1]);
        }
    }

private:
    std::vector<unsigned char> data_;
    stbtt_fontinfo info_{};
};

void WriteIcon(const WeaponIcon& icon, const Font& font, const std::string& dir) {
    Canvas c(128, 64);
    const Rgba plate = PlateColour(GridRow(icon.slot));
    c.paint([](double x, double y) { return rounded_box(x, y, 64, 32, 63, 31, 6); }, plate);
    c.paint([](double x, double y) { return std::fabs(rounded_box(x, y, 64, 32, 62, 30, 5)) - 0.8; },
            Rgba{1, 1, 1, 0.35});
    Pen pen(c);
    icon.draw(pen);
    // The name: as large as fits, at most 12 pixels high, centred along the bottom.
    double px = 12;
    while (px > 7 && font.width(icon.name, px) > 118) px -= 0.5;
    const double x = 64 - font.width(icon.name, px) / 2;
    c.paint([](double x, double y) { return rounded_box(x, y, 64, 55, 60, 7, 3); }, Rgba{0, 0, 0, 0.45});
    font.draw(c, icon.name, x, 59.5, px, Rgba{1, 1, 1, 1});
    char name[32];
    std::snprintf(name, sizeof name, "/weapon_%02d.png", icon.slot);
    c.save(dir + name);
}

}  // namespace

void WriteWeaponIcons(const std::string& dir, const std::string& font_path) {
    const Font font(font_path);
    for (const WeaponIcon& icon : kIcons) WriteIcon(icon, font, dir);
}

}  // namespace lg
