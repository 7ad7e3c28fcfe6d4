// Models of primitives: the props of the level, each one renderer's worth of parts.

#include <cmath>

#include "levelgen.h"

namespace lg {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Wraps the parts in the one-key object that a model document consists of; their order is kept.
J model(std::vector<J> parts) {
    return {{"parts", J(parts)}};
}

// Appends to `parts` without clearing it, so a ring can be joined with other pieces. Names are the
// prefix and an index, such as rim0 to rim11 for twelve pieces.
void ring_parts(std::vector<J>& parts, const std::string& prefix, double radius, double thickness, int pieces,
                J material, V3 centre, double tilt_x) {
    // A ring of short boxes around the z axis of the part frame (upright when tilt_x is 0).
    const double len = 2 * kPi * radius / pieces * 1.08;
    for (int i = 0; i < pieces; ++i) {
        double a = 360.0 * i / pieces;
        double rad = a * kPi / 180.0;
        V3 p{centre.x + radius * std::cos(rad), centre.y + radius * std::sin(rad), centre.z};
        // Turns the piece's offset from the centre about the x axis, to match the tilt given to
        // the box itself below. At 90 degrees the y offsets move to z and the ring lies flat.
        // Without this step the boxes would tilt one by one while their centres stayed in the
        // upright circle.
        if (tilt_x != 0) {
            double t = tilt_x * kPi / 180.0;
            double y = p.y - centre.y, z = p.z - centre.z;
            p.y = centre.y + y * std::cos(t) - z * std::sin(t);
            p.z = centre.z + y * std::sin(t) + z * std::cos(t);
        }
        // The box is long in x, so the extra 90 degrees lays it along the circle: the piece at
        // angle 0 sits at (radius, 0) and runs along y.
        parts.push_back(part(prefix + std::to_string(i), prim_box({len, thickness, thickness}), p,
                             {tilt_x, 0, a + 90}, material));
    }
}

}  // namespace

// Builds every model in one list. The names carry the folder below the models directory, so
// "level/pine" ends up as models/level/pine.json once main adds the rest.
std::vector<std::pair<std::string, J>> Models() {
    std::vector<std::pair<std::string, J>> out;
    // Materials used by more than one part or model are named here; colours used in one place are
    // written inline. Changing one of these recolours each prop that uses it.
    const J bark = mat("#2f241a"), pine = mat("#17261b"), pine2 = mat("#1d3022"), wood = mat("#4a3826"),
            darkwood = mat("#2e2218"), metal = mat("#4a4f55"), rust = mat("#6a3b24"), rock = mat("#44484c");

    // The heights overlap on purpose. Measured from their centres, the cones span 1.7 to 4.7, 3.3
    // to 5.9 and 4.8 to 7.0, so no gap shows between the layers, and the trunk runs from 0 to 3.2
    // into the lowest one.
    out.push_back({"level/pine", model({
                                     part("trunk", prim_cyl(0.22, 3.2, 8), {0, 1.6, 0}, {}, bark),
                                     part("low", prim_cone(1.9, 3.0, 9), {0, 3.2, 0}, {}, pine),
                                     part("mid", prim_cone(1.5, 2.6, 9), {0, 4.6, 0}, {}, pine2),
                                     part("top", prim_cone(1.0, 2.2, 9), {0, 5.9, 0}, {}, pine),
                                 })});
    // Each branch leans out on the side where it sits: a negative turn about z tips the upright
    // cylinder towards +x, a positive one towards -x. Moving a branch across the trunk means
    // flipping the sign of its turn as well.
    out.push_back(
        {"level/deadtree", model({
                               part("trunk", prim_cyl(0.2, 5.0, 7), {0, 2.5, 0}, {}, bark),
                               part("branch1", prim_cyl(0.07, 1.8, 5), {0.5, 3.4, 0}, {0, 0, -55}, bark),
                               part("branch2", prim_cyl(0.06, 1.5, 5), {-0.4, 4.0, 0.2}, {20, 0, 50}, bark),
                               part("branch3", prim_cyl(0.05, 1.2, 5), {0.1, 4.4, -0.4}, {-50, 0, 0}, bark),
                           })});
    // The centres lie lower than the radii, so the rock reaches below its origin: 0.3 - 0.9 = -0.6
    // for the main sphere. Placed at ground level it looks bedded in, not balanced on a point.
    out.push_back({"level/rock", model({
                                     part("main", prim_sphere(0.9, 8), {0, 0.3, 0}, {}, rock),
                                     part("side", prim_sphere(0.55, 7), {0.7, 0.15, 0.3}, {}, mat("#3c4044")),
                                 })});
    // Sunk like the rock, by 0.25 for the largest sphere and 0.15 for the other two.
    out.push_back({"level/bush", model({
                                     part("a", prim_sphere(0.7, 7), {0, 0.45, 0}, {}, mat("#1a2a1c")),
                                     part("b", prim_sphere(0.5, 7), {0.55, 0.35, 0.2}, {}, mat("#203322")),
                                     part("c", prim_sphere(0.45, 7), {-0.45, 0.3, -0.25}, {}, mat("#182619")),
                                 })});

    // The shotgun, lying along x.
    out.push_back(
        {"level/shotgun",
         model({
             part("barrel", prim_cyl(0.025, 0.75, 8), {0.3, 0.03, 0}, {0, 0, 90}, metal),
             part("pump", prim_cyl(0.04, 0.22, 8), {0.22, 0.0, 0}, {0, 0, 90}, mat("#3a2a1c")),
             part("receiver", prim_box({0.22, 0.08, 0.05}), {-0.1, 0.02, 0}, {}, metal),
             part("stock", prim_box({0.38, 0.09, 0.05}), {-0.38, -0.01, 0}, {0, 0, 8}, mat("#5a3d24")),
         })});
    {
        // The parts are collected in a vector first because the rim and the spokes come from
        // loops: 12 rim pieces, the hub and 3 spokes make 16.
        std::vector<J> parts;
        const J rim = mat("#2b2b2e");
        ring_parts(parts, "rim", 0.22, 0.035, 12, rim, {0, 0, 0}, 0);
        // A cylinder stands along y, so a quarter turn about x points the hub along z, the axis of
        // the rim.
        parts.push_back(part("hub", prim_cyl(0.05, 0.08, 10), {0, 0, 0}, {90, 0, 0}, metal));
        // Each spoke is 0.2 long and centred 0.1 from the middle, so it runs from the hub's centre
        // to 0.2, close to the rim's inner side. The angle in the position and the turn about z
        // must stay the same; the second spoke has its centre at (-0.05, 0.087) and is turned by
        // 120.
        for (int i = 0; i < 3; ++i)
            parts.push_back(part("spoke" + std::to_string(i), prim_box({0.2, 0.025, 0.02}),
                                 {0.1 * std::cos(i * 2 * kPi / 3), 0.1 * std::sin(i * 2 * kPi / 3), 0},
                                 {0, 0, i * 120.0}, rim));
        out.push_back({"level/steeringwheel", model(parts)});
    }
    // The bunch is modelled lying flat: y is the thin direction of each piece, and the second key
    // and the tag are fanned out by turns about y.
    out.push_back(
        {"level/keys",
         model({
             part("ring", prim_cyl(0.03, 0.01, 10), {0, 0, 0}, {}, metal),
             part("key1", prim_box({0.08, 0.005, 0.02}), {0.06, 0, 0}, {}, mat("#b89a3c")),
             part("key2", prim_box({0.07, 0.005, 0.02}), {0.03, 0, 0.05}, {0, 60, 0}, mat("#9a9a9a")),
             part("tag", prim_box({0.05, 0.006, 0.03}), {-0.04, 0, -0.03}, {0, 30, 0}, mat("#c22a1a")),
         })});
    // The body's centre is at half its height, which puts its underside at y = 0. A new height
    // needs a new centre, and the handle and spout must move with the top.
    out.push_back({"level/fuelcan",
                   model({
                       part("body", prim_box({0.42, 0.5, 0.2}), {0, 0.25, 0}, {}, mat("#8c1f1a")),
                       part("handle", prim_box({0.2, 0.05, 0.05}), {-0.05, 0.55, 0}, {}, mat("#6d1813")),
                       part("spout", prim_cyl(0.03, 0.14, 8), {0.15, 0.55, 0}, {0, 0, -30}, mat("#222222")),
                   })});
    // The front of the case is at z = 0.06. The dial, turned to face along z, spans 0.055 to
    // 0.075, so it is slightly sunk in and still stands out; the lamp's centre at 0.062 leaves
    // about half of it visible. A deeper case would swallow both.
    out.push_back(
        {"level/radio",
         model({
             part("case", prim_box({0.34, 0.2, 0.12}), {0, 0.1, 0}, {}, mat("#2d3a2e")),
             part("dial", prim_cyl(0.04, 0.02, 10), {0.09, 0.12, 0.065}, {90, 0, 0}, mat("#111111")),
             part("antenna", prim_cyl(0.006, 0.5, 5), {-0.12, 0.42, 0}, {0, 0, 12}, metal),
             part("lamp", prim_sphere(0.015, 6), {-0.06, 0.16, 0.062}, {},
                  mat_glow("#ff3a20", {1.0, 0.2, 0.1})),
         })});
    // The tank lies on its side along x. Its lowest point is 0.95 - 0.25 = 0.7, a little under the
    // frame's top at 0.8, so it rests in the frame without a gap.
    out.push_back(
        {"level/generator", model({
                                part("frame", prim_box({1.2, 0.8, 0.7}), {0, 0.4, 0}, {}, mat("#4d5a3a")),
                                part("tank", prim_cyl(0.25, 0.9, 12), {0, 0.95, 0}, {0, 0, 90}, rust),
                                part("exhaust", prim_cyl(0.05, 0.5, 8), {0.45, 1.2, 0.2}, {}, metal),
                            })});
    // The bands are 0.02 wider than the box, 0.01 on each side. At equal width their faces would
    // share a plane with the box and flicker.
    out.push_back(
        {"level/crate", model({
                            part("box", prim_box({0.9, 0.9, 0.9}), {0, 0.45, 0}, {}, mat("#5e4125")),
                            part("band1", prim_box({0.92, 0.08, 0.92}), {0, 0.2, 0}, {}, darkwood),
                            part("band2", prim_box({0.92, 0.08, 0.92}), {0, 0.7, 0}, {}, darkwood),
                        })});
    // Hoops and body have the same 12 segments, so their flat sides line up and the hoop stands
    // out all round. With 8 segments the middle of a hoop's side would be only 0.335 * cos(22.5°)
    // = 0.31 from the axis, and the body's corners would poke through.
    out.push_back(
        {"level/barrel", model({
                             part("body", prim_cyl(0.32, 0.95, 12), {0, 0.475, 0}, {}, mat("#3f5a3a")),
                             part("hoop1", prim_cyl(0.335, 0.05, 12), {0, 0.2, 0}, {}, metal),
                             part("hoop2", prim_cyl(0.335, 0.05, 12), {0, 0.75, 0}, {}, metal),
                         })});
    // The pieces are stacked edge to edge: base 0 to 0.04, glass 0.04 to 0.2, cap 0.2 to 0.26. A
    // change to one height moves the centres of everything above it.
    out.push_back({"level/lantern", model({
                                        part("base", prim_cyl(0.08, 0.04, 8), {0, 0.02, 0}, {}, metal),
                                        part("glass", prim_cyl(0.06, 0.16, 8), {0, 0.12, 0}, {},
                                             mat_glow("#ffcf8a", {1.0, 0.72, 0.38})),
                                        part("cap", prim_cone(0.08, 0.06, 8), {0, 0.23, 0}, {}, metal),
                                    })});
    // The marker: a glowing beam with a chevron on top; faces the player (ArrowPoint), big at scale 1.
    {
        const J glow = mat_glow("#ffb347", {1.0, 0.62, 0.2});
        // Written out by hand because mat_glow has no setting for the blend mode. Additive
        // blending adds the beam's light to what is behind it rather than covering it.
        const J beam = {{"color", "#ffb34760"},
                        {"emission", J::array({0.6, 0.35, 0.1})},
                        {"lit", false},
                        {"blend", "additive"}};
        // The two bars lean outwards at the top and meet near x = 0 at a height of about 27.5 - 3
        // * cos(35°) = 25, just above the beam's end at 24, so they form a V pointing down.
        // Swapping the signs of their turns would make it a peak. The gem is a square turned by 45
        // degrees into a diamond above them.
        out.push_back(
            {"level/marker", model({
                                 part("beam", prim_cyl(0.28, 24.0, 8), {0, 12.0, 0}, {}, beam),
                                 part("left", prim_box({1.1, 6.0, 0.3}), {-1.6, 27.5, 0}, {0, 0, 35}, glow),
                                 part("right", prim_box({1.1, 6.0, 0.3}), {1.6, 27.5, 0}, {0, 0, -35}, glow),
                                 part("gem", prim_box({2.0, 2.0, 0.3}), {0, 32.8, 0}, {0, 0, 45}, glow),
                             })});
    }
    // The boat's hull, deck and console (bow towards +z).
    out.push_back(
        {"level/boat", model({
                           part("keel", prim_box({2.0, 0.5, 6.0}), {0, -0.2, 0}, {}, mat("#e0dccf")),
                           part("bow", prim_cone(1.0, 1.6, 4), {0, -0.15, 3.7}, {90, 45, 0}, mat("#d6d2c4")),
                           part("stripe", prim_box({2.04, 0.12, 6.02}), {0, 0.0, 0}, {}, mat("#1f3f6a")),
                           part("gunwaleL", prim_box({0.12, 0.35, 6.0}), {-1.0, 0.2, 0}, {}, mat("#cfcab9")),
                           part("gunwaleR", prim_box({0.12, 0.35, 6.0}), {1.0, 0.2, 0}, {}, mat("#cfcab9")),
                           part("deck", prim_box({1.9, 0.06, 5.9}), {0, 0.08, 0}, {}, mat("#6b5238")),
                           part("console", prim_box({0.9, 0.8, 0.6}), {-0.3, 0.5, 1.0}, {}, mat("#d8d4c6")),
                           part("windscreen", prim_box({0.9, 0.4, 0.04}), {-0.3, 1.1, 1.25}, {-15, 0, 0},
                                {{"color", "#9fb7c840"}, {"blend", "transparent"}}),
                           part("seat", prim_box({1.4, 0.35, 0.5}), {0, 0.28, -0.6}, {}, mat("#3b4a5a")),
                           part("motor", prim_box({0.45, 0.7, 0.45}), {0, 0.5, -3.1}, {}, mat("#222428")),
                           part("shaft", prim_box({0.12, 0.8, 0.12}), {0, -0.1, -3.2}, {}, mat("#222428")),
                       })});
    // The control room's switch panel.
    out.push_back({"level/switchpanel", model({
                                            part("plate", prim_box({0.5, 0.7, 0.05}), {}, {}, mat("#585d63")),
                                            part("label", prim_box({0.3, 0.06, 0.01}), {0, 0.25, -0.03}, {},
                                                 mat_glow("#e8e0a0", {0.5, 0.45, 0.2})),
                                        })});
    // Each entry becomes a file of its own, so names must differ: with a repeated name the later
    // model would overwrite the earlier one.
    return out;
}

}  // namespace lg
