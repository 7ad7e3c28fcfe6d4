// The lakeside at night: ground, water, the dock and the boat, the control room and the tower, the
// boathouse, the cabin, the generator shed, the hiding sheds, the markers and volumes of the quest,
// the monster's waypoints, trees, rocks and lights.

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "levelgen.h"

namespace lg {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kIgnoreRays = 2;  // trigger volumes: the crosshair's ray passes through them

// Static materials shared by the builders below. weaponicons.cpp has its own kWood, kMetal and kPi
// of other types or uses; the unnamed namespace keeps each file's set to itself, so these must
// stay inside it.
const J kGround = mat("#27301f");
const J kDirt = mat("#3a3226");
const J kWood = mat("#4a3826");
const J kDarkWood = mat("#30241a");
const J kPlank = mat("#5a4530");
const J kConcrete = mat("#545653");
const J kRoof = mat("#2a2624");
const J kMetal = mat("#4a4f55");

// A solid box: drawn and collided.
Node Solid(const std::string& name, V3 centre, V3 size, const J& material) {
    // Mesh and collider take the same size and both sit on the node's origin, so what the player
    // sees is exactly what stops them. Pieces whose collision must differ from their look, such as
    // the tower's legs, are put together by hand instead.
    Node n(name);
    n.at(centre).add(mesh_box(size, material)).add(box_collider(size));
    return n;
}

// An invisible wall.
Node Wall(const std::string& name, V3 centre, V3 size) {
    Node n(name);
    n.at(centre).add(box_collider(size));
    return n;
}

// A volume that is not drawn. The tag tells one kind of volume from another, and the layer keeps
// the crosshair's ray from stopping on it. With active = false it is written to the scene switched
// off, as the later objective volumes are.
Node Trigger(const std::string& name, const std::string& tag, V3 centre, V3 size, bool active = true) {
    Node n(name);
    n.tag(tag).layer(kIgnoreRays).at(centre).add(box_collider(size, {}, true));
    if (!active) n.active(false);
    return n;
}

// A strip of dirt path on the ground from a to b.
Node PathStrip(const std::string& name, V3 a, V3 b, double width) {
    // Only x and z of the two points count; the strip always lies flat at a fixed height.
    const double dx = b.x - a.x, dz = b.z - a.z;
    const double len = std::sqrt(dx * dx + dz * dz);
    Node n(name);
    // The strip is laid at the midpoint and turned so that its length runs from a to b: the yaw is
    // measured from +z towards +x, so kStart to kV0 (dx 14, dz -7) gives about 116.6 degrees. The
    // 0.012 lifts it off the shore's top at y = 0, where two surfaces at one height would flicker.
    // The extra 0.6 of the width adds 0.72 at each end of a 2.4 wide path, which closes the notch
    // where two strips meet at an angle.
    n.at((a.x + b.x) / 2, 0.012, (a.z + b.z) / 2)
        .yaw(std::atan2(dx, dz) * 180 / kPi)
        .add(mesh(prim_plane(width, len + width * 0.6), kDirt));
    return n;
}

// A place to be left free, as seen from above; y is ignored. distance() measures to the segment
// itself and leaves the radius to the caller, so clear_at can add a margin to it and CheckLayout
// can use a Keepout of radius 0 as a plain ruler.
struct Keepout {
    V3 a, b;  // a segment (a point when a == b)
    double radius;
    double distance(double x, double z) const {
        const double dx = b.x - a.x, dz = b.z - a.z;
        const double l2 = dx * dx + dz * dz;
        // t is the foot of the perpendicular as a fraction of the segment; the test on l2 avoids
        // dividing by zero for a point. Clamping makes the nearest end count beyond the ends: for
        // a segment from (0, 0) to (10, 0) and the point (13, 4), t is 1.3, becomes 1, and the
        // distance is 5.
        double t = l2 > 0 ? ((x - a.x) * dx + (z - a.z) * dz) / l2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double px = a.x + t * dx - x, pz = a.z + t * dz - z;
        return std::sqrt(px * px + pz * pz);
    }
};

// The places of the route (ground level).
const V3 kStart{-46, 0, 13};
// kV0, kV1, kV3 and kV4 each serve as a path corner, a marker and the centre of an objective
// volume, so moving one moves them together. Places written as plain numbers, such as the control
// room's door and its marker, do not follow.
const V3 kV0{-32, 0, 6};
const V3 kV1{-14, 0, 15};
// In the middle of the control room's doorway (x from -7.2 to -4.8) and 1.55 in front of the
// wall's outer face at z = -14.75. ControlRoom() has its own numbers, so the two must be moved
// together.
const V3 kDoor{-6, 0, -13.2};
const V3 kTower{16, 0, -16};
// The paths meet beside the tower, not between its legs.
const V3 kTowerFoot{19.5, 0, -14.5};
const V3 kV3{21, 0, -3};
const V3 kV4{34, 0, 6};
// The middle of the room that Boathouse() builds from its own numbers (x 40 to 46, z 8 to 16).
// kCabin is tied to Cabin() in the same way: change one and the other has to follow, or trees may
// grow through the walls.
const V3 kBoathouse{43, 0, 12};
const V3 kJettyRoot{0, 0, 17};
const V3 kCabin{-40, 0, -34};
const V3 kFuelShed{28, 0, -33};
const V3 kMonsterStart{4, 0, -44};

// One list serves the drawn strips, the tree-free corridors and the shed check, so a path added
// here is drawn, kept clear and tested without further work. The strips are named by their index,
// so inserting in the middle renames those after it.
const std::vector<std::pair<V3, V3>>& Paths() {
    static const std::vector<std::pair<V3, V3>> p = {
        {kStart, kV0},
        {kV0, kV1},
        {kV1, kJettyRoot},
        {kV1, {-8, 0, 2}},
        {{-8, 0, 2}, kDoor},
        {kDoor, {4, 0, -10}},
        {{4, 0, -10}, kTowerFoot},
        {kTowerFoot, kV3},
        {kV3, kV4},
        {kV4, kBoathouse},
        {kV4, {18, 0, 14}},
        {{18, 0, 14}, kJettyRoot},
        {kDoor, {-22, 0, -22}},
        {{-22, 0, -22}, {-36, 0, -33}},
        {kTowerFoot, {24, 0, -28}},
        {{24, 0, -28}, kFuelShed},
    };
    return p;
}

// The monster's search range (units), as the monster's scene data has it.
constexpr double kSearchRange = 14;

// Where the monster patrols: open ground clear of trees and walls, at least 10 units from the places the
// quest sends the player to, so that it crosses the route rather than waits on it, and out of sight of
// the shore where the player wakes: none within its search range (and a margin) of the wake point,
// the first marker or the campfire, so a player who stands there reading the radio is left alone.
const std::vector<V3>& WayPointPlaces() {
    // CheckLayout tests these points against the start only; the 10 units to the quest's places
    // have to be kept by hand. The tightest is the first, 19.3 units from the campfire where 18
    // are required.
    static const std::vector<V3> pts = {{-36, 0, -14}, {-12, 0, -4},  {-2, 0, 6},    {10, 0, 6},
                                        {36, 0, -8},   {44, 0, -24},  {18, 0, -44},  {0, 0, -32},
                                        {-18, 0, -44}, {-50, 0, -18}, {-52, 0, -32}, {52, 0, -12},
                                        {8, 0, -6},    {24, 0, 16},   {-22, 0, -20}};
    return pts;
}

// What must stay free of trees, rocks and bushes. The radii are measured to the middle of the
// planted thing, so they include room for its width: a path is drawn 1.2 to each side of its line
// and kept clear to 3.2. The campfire needs no entry, being about 2.1 from kV0 and so well inside
// its 6 units. The hiding sheds are not in this list; clear_at tests them separately.
std::vector<Keepout> Keepouts() {
    std::vector<Keepout> k;
    for (auto& [a, b] : Paths()) k.push_back({a, b, 3.2});
    for (V3 p : {kStart, kV0, kV1, kV3, kV4, kTower, kFuelShed, kMonsterStart}) k.push_back({p, p, 6.0});
    for (V3 p : WayPointPlaces()) k.push_back({p, p, 3.0});
    k.push_back({{-6, 0, -18}, {-6, 0, -18}, 8.5});  // control room
    k.push_back({kBoathouse, kBoathouse, 7.5});
    k.push_back({kCabin, kCabin, 6.5});
    k.push_back({{-12, 0, 17}, {14, 0, 17}, 4.0});  // the dock's shore
    return k;
}

// The hiding sheds: where, and which way their doors face.
struct ShedPlace {
    V3 at;
    double yaw;
};
// Each stands off the paths (kShedClearance from a path's middle line to the shed's middle), with its
// door towards the nearest path.
constexpr double kShedClearance = 6.5;
const std::vector<ShedPlace>& Sheds() {
    static const std::vector<ShedPlace> s = {
        {{-24, 0, -5}, 0}, {{7, 0, -28}, 180}, {{31, 0, -15}, 270}, {{-33, 0, -22}, 180}, {{50, 0, -3}, 270}};
    return s;
}

// Builds the terrain, the limits of the walkable area and the planting under one node that stays
// at the origin, so the positions below are world coordinates.
Node Scenery() {
    Node env("Environment");
    Node moon("Moon");
    moon.rot(38, -150, 0)
        .add(comp("Light", {{"type", "directional"}, {"color", "#8da3d6"}, {"intensity", 0.3}}));
    env.child(moon);
    Node amb("Ambience");
    amb.add(audio("ambience/night_loop", true, 0.35, true));
    env.child(amb);
    Node lake("LakeSound");
    lake.at(0, 1, 22).add(audio("ambience/lake_loop", true, 0.5, true, 1.0, 6, 45));
    env.child(lake);

    // Ground: the shore slab, the shallows a little lower, the lake bed far below the water.
    Node ground("Ground");
    // The heights depend on each other. The shore's top is at y = 0, the shallows' at -0.1 and the
    // lake bed's at -2.5, with the water at -0.03: just under the shore, so it never covers it,
    // and 0.07 over the shallows. In z the shore ends at 20, where the shallows begin, and they
    // run on to 24.4.
    ground.child(Solid("Shore", {0, -0.5, -22}, {134, 1, 84}, kGround));
    ground.child(Solid("Shallows", {0, -0.6, 22.2}, {134, 1, 4.4}, mat("#2a2a22")));
    ground.child(Solid("LakeBed", {0, -3.0, 70}, {300, 1, 92}, mat("#141a1c")));
    Node water("Water");
    // The surface has no collider; what holds the player up near the shore is the shallows slab
    // beneath it.
    water.at(0, -0.03, 70)
        .add(mesh(
            prim_plane(320, 100),
            {{"color", "#0b1822d8"}, {"emission", J::array({0.01, 0.02, 0.035})}, {"blend", "transparent"}}));
    ground.child(water);
    int i = 0;
    for (auto& [a, b] : Paths()) ground.child(PathStrip("Path" + std::to_string(i++), a, b, 2.4));
    env.child(ground);

    // The edges: the lake (with a gap for the jetty), the woods all round.
    Node bounds("Bounds");
    // This wall ends at x = -1.6 and its twin starts at 1.6, leaving a gap of 3.2 for the jetty's
    // deck, which is 3 wide. Beyond the gap the jetty's rails take over, so the gap and the rails
    // have to change together.
    bounds.child(Wall("LakeWallWest", {-33.8, 1.5, 24.6}, {64.4, 4, 0.6}));
    bounds.child(Wall("LakeWallEast", {33.8, 1.5, 24.6}, {64.4, 4, 0.6}));
    bounds.child(Wall("WestEdge", {-63, 2, -20}, {1, 4, 90}));
    bounds.child(Wall("EastEdge", {63, 2, -20}, {1, 4, 90}));
    bounds.child(Wall("SouthEdge", {0, 2, -63}, {128, 4, 1}));
    env.child(bounds);

    // The shallows: wading writes a line to the log, nothing more.
    Node waters("Waters");
    // The two volumes cover z from 20.35 to 24.25, the shallows up to the lake wall, and leave x
    // from -2 to 2 free, so walking out along the jetty does not count as wading.
    waters.child(Trigger("WatersWest", "Waters", {-34, 1, 22.3}, {64, 2, 3.9}));
    waters.child(Trigger("WatersEast", "Waters", {34, 1, 22.3}, {64, 2, 3.9}));
    env.child(waters);

    // Trees and rocks: a belt of woods along the edges, scattered ones inside, none on the paths.
    Rng rng(20260601);
    // The generator above has a fixed seed and serves trees, rocks and bushes in turn, so the same
    // code gives the same woods on each run. A draw added, removed or moved changes whatever is
    // planted after it, not just the item it belongs to.
    const auto keep = Keepouts();
    // The margin widens each forbidden area, or narrows it when negative. Trees inside the map ask
    // for 1.0 more, so they stay 4.2 from a path's middle line; bushes pass -1.5 and may come as
    // near as 1.7, still off the 1.2 half width of the drawn strip.
    auto clear_at = [&](double x, double z, double margin) {
        for (const Keepout& k : keep)
            if (k.distance(x, z) < k.radius + margin) return false;
        for (const ShedPlace& s : Sheds())
            if (std::hypot(x - s.at.x, z - s.at.z) < 7.0 + margin) return false;
        return true;
    };
    Node trees("Trees");
    // Holds trees first and then rocks, and is read by the tests that follow. The order of the
    // loops matters for that reason: rocks avoid trees, and bushes avoid both.
    std::vector<V3> placed;
    auto far_from_others = [&](double x, double z, double d) {
        for (const V3& p : placed)
            if (std::hypot(p.x - x, p.z - z) < d) return false;
        return true;
    };
    int n = 0;
    // Plants without testing, so callers check clear_at and far_from_others first. The counter n
    // runs on through both tree loops, which keeps the names unique and makes the second loop's
    // limit of 200 a total that includes the belt.
    auto plant = [&](double x, double z) {
        const bool dead = rng.uniform() < 0.18;
        Node t = Node::Instance(dead ? "level/deadtree" : "level/pine", "Tree" + std::to_string(n++));
        const double s = rng.range(0.85, 1.45);
        t.at(x, 0, z).yaw(r3(rng.range(0, 360))).scale(s);
        trees.child(t);
        placed.push_back({x, 0, z});
    };
    // The belt.
    for (int k = 0; k < 420 && n < 120; ++k) {
        // One draw picks the edge: below 0.35 the south, up to 0.67 the west, otherwise the east,
        // so 0.5 lands in the west. The north side gets no belt because the lake is there. The
        // ranges end at 61, inside the edge walls at 63. The loop's 420 tries bound the work: when
        // good spots run out, the belt is simply thinner.
        const double side = rng.uniform();
        double x, z;
        if (side < 0.35) {
            x = rng.range(-61, 61);
            z = rng.range(-61, -52);
        } else if (side < 0.67) {
            x = rng.range(-61, -53);
            z = rng.range(-60, 18);
        } else {
            x = rng.range(53, 61);
            z = rng.range(-60, 18);
        }
        if (clear_at(x, z, 0) && far_from_others(x, z, 3.2)) plant(x, z);
    }
    // Inside.
    for (int k = 0; k < 900 && n < 200; ++k) {
        // x and z are separate declarators, so x is drawn before z for certain. As two arguments
        // of one call their order would be left to the compiler, and the same seed could give
        // another layout. The wider spacing of 5.0 keeps the inside more open than the belt.
        const double x = rng.range(-52, 52), z = rng.range(-52, 16);
        if (clear_at(x, z, 1.0) && far_from_others(x, z, 5.0)) plant(x, z);
    }
    env.child(trees);

    Node rocks("Rocks");
    for (int k = 0, m = 0; k < 400 && m < 26; ++k) {
        const double x = rng.range(-56, 56), z = rng.range(-56, 18);
        // A rejected spot costs a try but no rock, and m counts only those placed, so the names
        // stay consecutive. If the 400 tries run out there are fewer than 26 rocks and no error.
        if (!clear_at(x, z, 0.5) || !far_from_others(x, z, 3.5)) continue;
        Node r = Node::Instance("level/rock", "Rock" + std::to_string(m++));
        // The one size applies to both ground axes, while the height gets a further factor of 0.6
        // to 1.1, so rocks from a single model come out flat or tall without looking stretched
        // sideways.
        const double s = rng.range(0.6, 1.4);
        r.at(x, 0, z).yaw(r3(rng.range(0, 360))).scale(s, s * rng.range(0.6, 1.1), s);
        rocks.child(r);
        placed.push_back({x, 0, z});
    }
    env.child(rocks);
    Node bushes("Bushes");
    for (int k = 0, m = 0; k < 400 && m < 40; ++k) {
        const double x = rng.range(-56, 56), z = rng.range(-56, 18);
        // Bushes may stand closer to paths and to other plants than trees may, since their
        // template has no collider and cannot block the way. They are not added to placed, so they
        // may also grow into one another.
        if (!clear_at(x, z, -1.5) || !far_from_others(x, z, 2.0)) continue;
        Node b = Node::Instance("level/bush", "Bush" + std::to_string(m++));
        b.at(x, 0, z).yaw(r3(rng.range(0, 360))).scale(rng.range(0.7, 1.3));
        bushes.child(b);
    }
    env.child(bushes);
    return env;
}

// Where the player wakes: the radio, the cold water.
Node StartPlace() {
    // This node stays at the origin and its children use world coordinates, as in Dock,
    // ControlRoom, Boathouse, Cabin and FuelShed. Campfire, LampPost, Boat, Tower and OldPier move
    // their own node instead and place children relative to it. Check which kind you are in before
    // copying a position.
    Node n("WakePlace");
    Node radio("Radio");
    // About 1.2 units to the side of kStart, so that the radio is beside the player, who is placed
    // exactly there. The glow below repeats the same offsets and has to move with it.
    radio.at(kStart.x + 0.8, 0, kStart.z + 0.9).yaw(-30).add(mesh_model("level/radio"));
    Node hiss("RadioHiss");
    hiss.add(audio("ambience/night_loop", true, 0.0, false));
    n.child(radio);
    Node glow("RadioGlow");
    glow.at(kStart.x + 0.8, 0.35, kStart.z + 0.9).add(point_light("#ff5a30", 0.6, 3));
    n.child(glow);
    return n;
}

Node Campfire() {
    Node n("Campfire");
    // CheckLayout repeats this offset from kV0 to keep waypoints away from the fire; change both
    // together.
    n.at(kV0.x + 1.5, 0, kV0.z - 1.5);
    for (int k = 0; k < 3; ++k) {
        Node log("Log" + std::to_string(k));
        // Each log lies on its side, and the yaws of 0, 60 and 120 degrees cross the three at
        // their middles into a star with six even arms.
        log.at(0, 0.1, 0).rot(0, k * 60.0, 90).add(mesh(prim_cyl(0.09, 1.0, 7), mat("#2d1d12")));
        n.child(log);
    }
    for (int k = 0; k < 8; ++k) {
        // Eight stones, 45 degrees apart, on a circle of radius 0.75.
        const double a = k * 2 * kPi / 8;
        Node stone("Stone" + std::to_string(k));
        stone.at(0.75 * std::cos(a), 0.08, 0.75 * std::sin(a))
            .scale(1, 0.6, 1)
            .add(mesh(prim_sphere(0.15, 6), mat("#3c3f42")));
        n.child(stone);
    }
    Node light("FireLight");
    // The flicker runs from 1.2 to 2.4, evenly around the light's own 1.8; move the three together
    // to keep the fire's average brightness.
    light.at(0, 0.7, 0)
        .add(point_light("#ff7a2e", 1.8, 9))
        .add(comp("Lightflicker", {{"minFlickerIntensity", 1.2}, {"maxFlickerIntensity", 2.4}}));
    n.child(light);
    Node flames("Flames");
    // At 26 particles a second living 0.9 seconds at most, about 23 are alive at once, well under
    // the cap of 40. A rate above about 44 would reach the cap and make the flames stutter. The
    // end colour has zero alpha, so particles fade out instead of vanishing.
    flames.at(0, 0.12, 0)
        .rot(-90, 0, 0)
        .add(comp("ParticleSystem", {{"emission_rate", 26},
                                     {"start_lifetime", J::array({0.5, 0.9})},
                                     {"start_speed", J::array({0.6, 1.3})},
                                     {"start_size", J::array({0.22, 0.4})},
                                     {"start_color", "#ffa040"},
                                     {"color_over_lifetime", true},
                                     {"end_color", "#ff200000"},
                                     {"end_size", 0.25},
                                     {"max_particles", 40},
                                     {"shape", "cone"},
                                     {"shape_angle", 12},
                                     {"shape_radius", 0.2},
                                     {"simulation_space", "world"},
                                     {"material", {{"blend", "additive"}, {"lit", false}}}}));
    n.child(flames);
    Node seat("SeatLog");
    // The capsule repeats the cylinder's radius and length and sits on the same turned node, so it
    // lies along the log. A new size has to be written in both.
    seat.at(-1.6, 0.2, 0.6)
        .rot(0, 70, 90)
        .add(mesh(prim_cyl(0.2, 1.8, 8), kDarkWood))
        .add(comp("CapsuleCollider", {{"radius", 0.2}, {"height", 1.8}, {"direction", 1}}));
    n.child(seat);
    return n;
}

Node LampPost(const std::string& name, V3 at, const std::string& color = "#ffc07a") {
    Node n(name);
    // `at` is the foot of the post, so on the jetty its y must be the deck's top. The arm, the
    // lantern and the light reach out towards +z, and there is no yaw parameter, so posts all face
    // that way.
    n.at(at);
    Node pole("Pole");
    pole.at(0, 1.4, 0).add(mesh(prim_cyl(0.06, 2.8, 8), mat("#262626"))).add(capsule_collider(0.1, 2.8));
    Node lamp("Lantern");
    lamp.at(0, 2.75, 0.25).add(mesh_model("level/lantern"));
    Node arm("Arm");
    arm.at(0, 2.95, 0.12).add(mesh(prim_box({0.04, 0.04, 0.3}), mat("#262626")));
    Node light("Light");
    light.at(0, 2.7, 0.6)
        .add(point_light(color, 1.2, 9))
        .add(comp("Lightflicker", {{"minFlickerIntensity", 1.0}, {"maxFlickerIntensity", 1.4}}));
    n.child(pole).child(arm).child(lamp).child(light);
    return n;
}

// The jetty and the boat moored at its east side.
Node Dock() {
    Node n("Dock");
    Node deck("JettyDeck");
    // The deck's top is at 0.25, a step low enough for the navigation's agent_max_climb of 0.4. It
    // covers z from 17, on the shore, to 35, over the lake.
    deck.at(0, 0.1, 26).add(mesh_box({3, 0.3, 18}, kPlank)).add(box_collider({3, 0.3, 18}));
    n.child(deck);
    for (int k = 0; k < 7; ++k) {
        for (int side : {-1, 1}) {
            Node post("Post" + std::to_string(k) + (side < 0 ? "W" : "E"));
            post.at(1.45 * side, 0.1, 18 + k * 2.8).add(mesh(prim_cyl(0.11, 2.4, 8), kDarkWood));
            n.child(post);
        }
    }
    // Rails keep the player on the planks beyond the shore.
    for (int side : {-1, 1}) {
        Node rail(side < 0 ? "RailWest" : "RailEast");
        // The rails run from z = 21.3 to 35.1, so the first 4.3 units of the deck can be entered
        // from the sides, and RailEnd closes the far end. The collider reaches from the deck's top
        // to 1.45, although only a thin beam is drawn.
        rail.at(1.55 * side, 0.85, 28.2).add(box_collider({0.1, 1.2, 13.8}));
        Node beam("RailBeam");
        beam.at(0, 0.15, 0).add(mesh(prim_box({0.08, 0.08, 13.8}), kWood));
        rail.child(beam);
        n.child(rail);
    }
    Node end("RailEnd");
    end.at(0, 0.85, 35.1).add(box_collider({3.2, 1.2, 0.1})).add(mesh(prim_box({3.1, 0.08, 0.08}), kWood));
    n.child(end);
    // y = 0.25 is the top of the deck; the shore lamp below stands on the ground at 0.
    n.child(LampPost("JettyLamp", {-1.2, 0.25, 33.5}));
    n.child(LampPost("ShoreLamp", {-2.4, 0, 16.8}));
    for (int k = 0; k < 3; ++k) {
        Node crate = Node::Instance("level/crate", "Crate" + std::to_string(k));
        crate.at(3.2 + k * 1.05, 0, 15.6 + (k % 2) * 0.4).yaw(k * 17.0);
        n.child(crate);
    }
    Node barrel = Node::Instance("level/barrel", "Barrel0");
    barrel.at(-3.6, 0, 15.2);
    n.child(barrel);
    Node barrel2 = Node::Instance("level/barrel", "Barrel1");
    barrel2.at(-4.3, 0, 14.6);
    n.child(barrel2);
    return n;
}

Node Boat() {
    Node boat("Boat");
    // The hull lies outside the east rail, so the player works on the boat from the jetty. The
    // steering place is at world x = 3.05, about 1.55 beyond the rail's inner face, and the
    // crosshair reaches 3 units. Mooring the boat further out could put the parts out of reach.
    // Whatever belongs to the boat is a child of it, so it moves along when the boat does.
    boat.at(3.6, 0, 30);
    // Written disabled, so the boat lies still until the component is enabled.
    boat.add(disabled(
        comp("Animator",
             {{"controller", {{"states", J::array({{{"name", "Leave"}, {"clip", "level/boat_leave"}}})}}}})));
    Node hull("Hull");
    hull.add(mesh_model("level/boat")).add(box_collider({2.2, 0.8, 6.4}, {0, -0.1, 0}));
    boat.child(hull);
    // The places where the parts go, each the child of the marker that its step hides.
    const J ghost = {{"color", "#9fd8ff30"},
                     {"emission", J::array({0.12, 0.3, 0.42})},
                     {"lit", false},
                     {"blend", "additive"}};
    // The wheel and the keys each use three nodes: the spot with its see-through shape, a tagged
    // collider under it for the crosshair, and the real part, inactive, at nearly the same place.
    // The fuel has only the first two. ProbsObj and GameManager refer to several of these by path,
    // so their names and nesting must match the strings there.
    Node steerSpot("SteeringSpot");
    steerSpot.at(-0.55, 1.05, 1.22).rot(70, 0, 0).add(mesh(prim_cyl(0.24, 0.03, 16), ghost));
    Node steerPlace("SteeringPlace");
    steerPlace.tag("SteeringPlace").add(box_collider({0.6, 0.25, 0.6}));
    steerSpot.child(steerPlace);
    boat.child(steerSpot);
    Node wheel("SteeringObjBoat");
    wheel.active(false).at(-0.55, 1.05, 1.22).rot(-20, 0, 0).add(mesh_model("level/steeringwheel"));
    boat.child(wheel);
    Node keySpot("KeySpot");
    keySpot.at(-0.72, 0.8, 0.72).add(mesh(prim_box({0.18, 0.1, 0.05}), ghost));
    Node keyPlace("KeyPlace");
    keyPlace.tag("KeyPlace").add(box_collider({0.4, 0.35, 0.3}));
    keySpot.child(keyPlace);
    boat.child(keySpot);
    Node keys("KeysObjBoat");
    keys.active(false).at(-0.72, 0.8, 0.7).rot(90, 0, 0).add(mesh_model("level/keys"));
    boat.child(keys);
    Node fuelSpot("FuelSpot");
    fuelSpot.at(-0.45, 0.35, -2.3).add(mesh(prim_box({0.44, 0.52, 0.22}), ghost));
    Node fuelPlace("FuelTankPlace");
    fuelPlace.tag("FuelTankPlace").at(0, 0.25, 0).add(box_collider({0.6, 0.7, 0.5}));
    fuelSpot.child(fuelPlace);
    boat.child(fuelSpot);
    Node engine("EngineSound");
    engine.active(false).at(0, 0.5, -3.1).add(audio("world/boat_engine", true, 1.0, true, 0.6, 4, 80));
    boat.child(engine);
    Node wake("Wake");
    // Simulated in world space, so foam already born stays on the water behind the boat instead of
    // travelling with it. 40 a second for at most 1.4 seconds makes 56 alive, under the cap of 80.
    wake.active(false)
        .at(0, -0.05, -3.4)
        .rot(-90, 0, 0)
        .add(comp("ParticleSystem", {{"emission_rate", 40},
                                     {"start_lifetime", J::array({0.8, 1.4})},
                                     {"start_speed", J::array({0.5, 1.2})},
                                     {"start_size", J::array({0.3, 0.6})},
                                     {"start_color", "#c8d8e080"},
                                     {"color_over_lifetime", true},
                                     {"end_color", "#c8d8e000"},
                                     {"end_size", 1.2},
                                     {"max_particles", 80},
                                     {"shape", "cone"},
                                     {"shape_angle", 25},
                                     {"shape_radius", 0.3},
                                     {"simulation_space", "world"},
                                     {"material", {{"blend", "transparent"}, {"lit", false}}}}));
    boat.child(wake);
    Node light("BowLight");
    light.at(0, 0.9, 2.6).add(mesh(prim_sphere(0.05, 6), mat_glow("#aaffaa", {0.3, 1.0, 0.3})));
    boat.child(light);
    return boat;
}

// A building of walls: four sides with an opening in one of them, a roof.
struct Room {
    // x0 < x1 and z0 < z1 are expected. The walls are added outside these edges, so the room's
    // free floor is exactly this rectangle whatever the thickness.
    double x0, x1, z0, z1;  // inside edges
    double height;
    double thick = 0.25;
    char door_side = 'n';               // 'n' (z1), 's', 'e' (x1), 'w', or 0 for none
    // World x for a north or south door and world z for an east or west one, smaller value first.
    // Both are ignored when door_side is 0.
    double door_from = 0, door_to = 0;  // along the side, world units
    double door_height = 2.3;
    J wall = kConcrete;
    J roof = kRoof;
};

// Adds the walls and roof to n in world coordinates, so n itself has to stay at the origin. It
// lays no floor: the ground shows unless the caller adds one, as ControlRoom does.
void AddRoom(Node& n, const Room& r) {
    const double h = r.height, t = r.thick;
    // `fixed` is the wall's middle line on the axis it does not run along; `from` and `to` are its
    // ends on the other axis.
    auto side = [&](const std::string& name, bool along_x, double fixed, double from, double to, bool door) {
        auto piece = [&](const std::string& pname, double a, double b, double y0, double y1) {
            // Drops slivers, and stretches of no length where a door reaches the wall's end. Only
            // the horizontal length is tested, so door_height must stay below the room's height
            // for the lintel to be a real box.
            if (b - a < 0.01) return;
            V3 c = along_x ? V3{(a + b) / 2, (y0 + y1) / 2, fixed} : V3{fixed, (y0 + y1) / 2, (a + b) / 2};
            V3 s = along_x ? V3{b - a, y1 - y0, t} : V3{t, y1 - y0, b - a};
            n.child(Solid(pname, c, s, r.wall));
        };
        if (!door) {
            piece(name, from, to, 0, h);
            return;
        }
        // A wall with a door becomes two full-height pieces and a lintel. The control room's north
        // wall runs from x = -10.25 to -1.75: A ends at -7.2, B starts at -4.8, each 3.05 wide,
        // and the lintel fills the 2.4 between them from y = 2.3 up to 3.
        piece(name + "A", from, r.door_from, 0, h);
        piece(name + "B", r.door_to, to, 0, h);
        piece(name + "Lintel", r.door_from, r.door_to, r.door_height, h);
    };
    // The north and south walls run one thickness past the inside edges and so fill the corners;
    // the east and west walls fit between them. No two walls overlap, which would flicker where
    // their faces coincide.
    side("WallNorth", true, r.z1 + t / 2, r.x0 - t, r.x1 + t, r.door_side == 'n');
    side("WallSouth", true, r.z0 - t / 2, r.x0 - t, r.x1 + t, r.door_side == 's');
    side("WallEast", false, r.x1 + t / 2, r.z0, r.z1, r.door_side == 'e');
    side("WallWest", false, r.x0 - t / 2, r.z0, r.z1, r.door_side == 'w');
    // Rests on the wall tops and stands out 0.3 beyond their outer faces on each side: 9.1 by 7.1
    // for the control room's 8 by 6.
    n.child(Solid("Roof", {(r.x0 + r.x1) / 2, h + 0.15, (r.z0 + r.z1) / 2},
                  {r.x1 - r.x0 + 2 * t + 0.6, 0.3, r.z1 - r.z0 + 2 * t + 0.6}, r.roof));
}

Node ControlRoom() {
    Node n("ControlRoom");
    Room r{-10, -2, -21, -15, 3.0};
    r.door_side = 'n';
    r.door_from = -7.2;
    r.door_to = -4.8;
    AddRoom(n, r);
    Node floor("Floor");
    // A thin drawn plane just above the ground, without a collider; the shore slab carries the
    // player.
    floor.at(-6, 0.015, -18).add(mesh(prim_plane(8, 6), mat("#3b3c3a")));
    n.child(floor);
    n.child(Solid("Table", {-8.5, 0.45, -19.6}, {1.6, 0.9, 0.8}, kWood));
    n.child(Solid("Desk", {-3.4, 0.45, -20.3}, {2.4, 0.9, 0.9}, mat("#3d4248")));
    Node screen("Screens");
    screen.at(-3.4, 1.25, -20.55)
        .add(mesh(prim_box({2.0, 0.7, 0.1}), mat_glow("#10262b", {0.03, 0.1, 0.12})));
    n.child(screen);
    Node panel("SwitchPanel");
    panel.at(-6, 1.4, -20.85).add(mesh_model("level/switchpanel"));
    n.child(panel);
    // The light button: its collider is what the crosshair looks for; the press animates it.
    Node btn("LightBtn");
    btn.tag("LightBtn").at(-6, 1.35, -20.8).add(box_collider({0.3, 0.3, 0.16}, {0, 0, 0.04}));
    btn.add(disabled(comp(
        "Animator",
        {{"controller", {{"states", J::array({{{"name", "Press"}, {"clip", "level/lightbtn_press"}}})}}}})));
    Node knob("Knob");
    knob.at(0, 0, 0.06)
        .add(mesh(prim_box({0.18, 0.18, 0.08}), mat_glow("#b02020", {0.45, 0.05, 0.03}, true)));
    Node lamp("Lamp");
    // The lit lamp and the click are written inactive, so the button starts dark and silent. The
    // knob is a child of its own because the button's node carries the collider and the Animator.
    lamp.active(false)
        .at(0, 0.22, 0.03)
        .add(mesh(prim_sphere(0.03, 6), mat_glow("#40ff60", {0.2, 1.0, 0.3})));
    Node click("Click");
    click.active(false).add(audio("world/light_switch", false, 1.0, true));
    btn.child(knob).child(lamp).child(click);
    n.child(btn);
    // The shotgun on the table.
    Node gun("ShotGun");
    // Lies just above the table's top at 0.9. The tag and the path "ControlRoom/ShotGun" in
    // ProbsObj both refer to this node.
    gun.tag("ShotGun")
        .at(-8.5, 0.95, -19.55)
        .yaw(12)
        .add(mesh_model("level/shotgun"))
        .add(box_collider({1.1, 0.14, 0.2}));
    n.child(gun);
    Node light("ControlRoomLight");
    // Off at the start, and listed in GameManager by its path. The glowing bulb is a child, so one
    // switch shows or hides both the light and its source. The tower's light is built the same
    // way.
    light.active(false).at(-6, 2.75, -18).add(point_light("#ffe2b0", 2.2, 11));
    Node bulb("Bulb");
    bulb.add(mesh(prim_sphere(0.12, 8), mat_glow("#fff0c8", {1.0, 0.92, 0.7})));
    light.child(bulb);
    n.child(light);
    Node hum("Generator");
    hum.at(-0.6, 0, -19.5).add(mesh_model("level/generator")).add(box_collider({1.2, 1.2, 0.8}, {0, 0.6, 0}));
    n.child(hum);
    n.child(LampPost("DoorLamp", {-2.6, 0, -12.8}, "#ffd9a8"));
    return n;
}

Node Tower() {
    Node n("Tower");
    n.at(kTower);
    for (int sx : {-1, 1})
        for (int sz : {-1, 1}) {
            Node leg("Leg" + std::string(sx < 0 ? "W" : "E") + (sz < 0 ? "S" : "N"));
            // The legs are 12 high with their middle at 6, so they stand on the ground and meet
            // the platform's underside at 12. The colliders are a little thicker than the drawn
            // legs.
            leg.at(1.2 * sx, 6, 1.2 * sz)
                .add(mesh_box({0.22, 12, 0.22}, kMetal))
                .add(box_collider({0.3, 12, 0.3}));
            n.child(leg);
        }
    for (int k = 1; k <= 4; ++k) {
        Node brace("Brace" + std::to_string(k));
        // Braces on the north face sit at 2.6, 5.2, 7.8 and 10.4, and those on the east face half
        // a step higher, up to 11.7, which still clears the platform. They are drawn only, without
        // colliders.
        brace.at(0, k * 2.6, 1.2).add(mesh(prim_box({2.4, 0.08, 0.08}), kMetal));
        n.child(brace);
        Node brace2("BraceSide" + std::to_string(k));
        brace2.at(1.2, k * 2.6 + 1.3, 0).add(mesh(prim_box({0.08, 0.08, 2.4}), kMetal));
        n.child(brace2);
    }
    Node deck("Platform");
    deck.at(0, 12.1, 0).add(mesh(prim_box({3.2, 0.2, 3.2}), kMetal));
    n.child(deck);
    Node light("TowerLight");
    light.active(false)
        .at(0, 12.8, 0.6)
        .rot(55, 0, 0)
        .add(spot_light("#f2f4ff", 3.2, 34, 70))
        .add(comp("Lightflicker", {{"minFlickerIntensity", 2.6}, {"maxFlickerIntensity", 3.4}}));
    Node bulb("Beacon");
    bulb.add(mesh(prim_sphere(0.3, 10), mat_glow("#ffffff", {1, 1, 1})));
    light.child(bulb);
    n.child(light);
    Node head("LampHousing");
    head.at(0, 12.8, 0.3).add(mesh(prim_box({0.8, 0.7, 0.6}), mat("#2c3036")));
    n.child(head);
    return n;
}

Node Boathouse() {
    Node n("Boathouse");
    Room r{40, 46, 8, 16, 3.2};
    r.door_side = 'w';
    // An opening nearly as wide and as high as the west wall: 0.6 of wall remains at each end and
    // a lintel of 0.3 above.
    r.door_from = 8.6;
    r.door_to = 15.4;
    r.door_height = 2.9;
    r.wall = mat("#4a3a2c");
    AddRoom(n, r);
    n.child(Solid("Workbench", {45.2, 0.45, 12}, {1.2, 0.9, 3.2}, kWood));
    Node wheel("SteeringWheel");
    wheel.tag("Steering")
        .at(45.0, 1.14, 12.4)
        .rot(-70, 0, 0)
        .add(mesh_model("level/steeringwheel"))
        .add(box_collider({0.5, 0.5, 0.12}));
    n.child(wheel);
    Node lantern("Lantern");
    lantern.at(45.3, 0.9, 13.6).add(mesh_model("level/lantern"));
    Node light("LanternLight");
    light.at(45.3, 1.2, 13.6).add(point_light("#ffb060", 1.3, 6));
    n.child(lantern).child(light);
    n.child(LampPost("BoathouseLamp", {38.6, 0, 8.4}));
    return n;
}

Node Cabin() {
    Node n("Cabin");
    Room r{-43, -37, -36.5, -31.5, 2.8};
    r.door_side = 'e';
    r.door_from = -35.2;
    r.door_to = -32.8;
    r.wall = mat("#3e3024");
    AddRoom(n, r);
    n.child(Solid("CabinTable", {-41.5, 0.45, -34}, {1.4, 0.9, 0.9}, kWood));
    Node keys("EnvKey");
    // The keys are visible from the start, but their collider is disabled, so the crosshair's ray
    // cannot find them until it is enabled. The fuel can in FuelShed works the same way, and
    // GameManager lists both.
    keys.tag("Keys")
        .at(-41.4, 0.92, -34)
        .add(mesh_model("level/keys"))
        .add(disabled(box_collider({0.3, 0.12, 0.3})));
    n.child(keys);
    Node hint("HintKeyobj");
    hint.active(false).at(-41.9, 0.9, -33.8).add(mesh_model("level/lantern"));
    Node hintLight("Light");
    hintLight.at(0, 0.4, 0).add(point_light("#ffd27a", 1.6, 7));
    hint.child(hintLight);
    n.child(hint);
    n.child(LampPost("CabinLamp", {-35.6, 0, -31.2}));
    return n;
}

Node FuelShed() {
    Node n("FuelShed");
    // Only the back is walled; two posts carry the front of the roof, whose underside at 2.6 meets
    // their tops. Positions derive from kFuelShed, so unlike the cabin this shed moves with its
    // constant, and so does its marker.
    n.child(Solid("BackWall", {kFuelShed.x, 1.3, kFuelShed.z - 1.6}, {5, 2.6, 0.2}, mat("#4a3a2c")));
    for (int sx : {-1, 1}) {
        Node post("Post" + std::string(sx < 0 ? "W" : "E"));
        post.at(kFuelShed.x + 2.4 * sx, 1.3, kFuelShed.z + 1.4)
            .add(mesh_box({0.2, 2.6, 0.2}, kDarkWood))
            .add(box_collider({0.2, 2.6, 0.2}));
        n.child(post);
    }
    n.child(Solid("Roof", {kFuelShed.x, 2.7, kFuelShed.z}, {5.4, 0.2, 3.6}, kRoof));
    Node gen("Generator");
    gen.at(kFuelShed.x + 1.4, 0, kFuelShed.z - 0.8)
        .add(mesh_model("level/generator"))
        .add(box_collider({1.2, 1.2, 0.8}, {0, 0.6, 0}));
    n.child(gen);
    Node tank("EnvFuelTank");
    tank.tag("FuelTank")
        .at(kFuelShed.x - 0.8, 0, kFuelShed.z - 0.6)
        .yaw(15)
        .add(mesh_model("level/fuelcan"))
        .add(disabled(box_collider({0.46, 0.6, 0.26}, {0, 0.3, 0})));
    n.child(tank);
    Node hint("HintFuelobj");
    hint.active(false).at(kFuelShed.x - 1.3, 0, kFuelShed.z - 0.3).add(mesh_model("level/lantern"));
    Node hintLight("Light");
    hintLight.at(0, 0.4, 0).add(point_light("#ffd27a", 1.6, 7));
    hint.child(hintLight);
    n.child(hint);
    return n;
}

Node OldPier() {
    Node n("OldPier");
    // Scenery only: neither planks nor posts have colliders, so nobody can walk out on it. It
    // starts in the shallows and runs on past the lake wall.
    n.at(kV1.x, 0, 20.5);
    for (int k = 0; k < 6; ++k) {
        Node plank("Plank" + std::to_string(k));
        // Each plank is 0.02 higher and 3 degrees further round than the last, and its tilt goes
        // from 4 to -6 degrees, which gives a broken look without random draws.
        plank.at(0.2 * (k % 2), 0.05 + 0.02 * k, k * 1.1)
            .rot(0, 3.0 * k, 4.0 - 2.0 * k)
            .add(mesh(prim_box({2.2, 0.08, 0.9}), kDarkWood));
        n.child(plank);
    }
    for (int k = 0; k < 3; ++k)
        for (int side : {-1, 1}) {
            Node post("Post" + std::to_string(k) + (side < 0 ? "W" : "E"));
            post.at(1.0 * side, 0.3, 0.5 + k * 2.2)
                .rot(0, 0, 6.0 * side)
                .add(mesh(prim_cyl(0.1, 1.4, 7), kDarkWood));
            n.child(post);
        }
    return n;
}

Node HidingSheds() {
    Node n("HidingSheds");
    int k = 0;
    for (const ShedPlace& s : Sheds()) {
        Node shed = Node::Instance("level/hiding_shed", "Shed" + std::to_string(k++));
        shed.at(s.at).yaw(s.yaw);
        n.child(shed);
    }
    return n;
}

// Marker k stands where the player goes while it shows.
const std::vector<V3>& MarkerPlaces() {
    // The order is the quest's: the campfire corner, the shore, the control room, two corners,
    // then the boathouse, cabin and fuel shed, each followed by a return to the jetty beside the
    // boat (6, 8 and 10). GameManager receives the markers in this order, so inserting one shifts
    // the numbers of those after it.
    static const std::vector<V3> m = {kV0,
                                      kV1,
                                      {-6, 0, -14.4},
                                      kV3,
                                      kV4,
                                      {43.6, 0, 12.2},
                                      {2.2, 0, 29.5},
                                      {-40.5, 0, -34},
                                      {2.2, 0, 29.5},
                                      {kFuelShed.x - 0.8, 0, kFuelShed.z - 0.4},
                                      {2.2, 0, 29.5}};
    return m;
}

Node CheckPoints() {
    Node n("CheckPoints");
    for (size_t k = 0; k < MarkerPlaces().size(); ++k) {
        Node m = Node::Instance("level/checkpoint", "CheckPoints" + std::to_string(k));
        m.at(MarkerPlaces()[k]);
        // Only the first marker shows at the start; the rest are in the scene but switched off.
        if (k != 0) m.active(false);
        n.child(m);
    }
    return n;
}

Node Objectives() {
    Node n("Objectives");
    const std::vector<std::pair<std::string, V3>> vols = {{"ObjectiveClear", kV0},
                                                          {"ObjectiveClear1", kV1},
                                                          {"ObjectiveClear2", {-6, 0, -12.2}},
                                                          {"ObjectiveClear3", kV3},
                                                          {"ObjectiveClear4", kV4}};
    for (size_t k = 0; k < vols.size(); ++k) {
        V3 c = vols[k].second;
        // Half of the 2.5 height, so that the volumes stand on the ground.
        c.y = 1.25;
        // The control room's volume is smaller: it covers z from -13.4 to -11, the ground before
        // the door, where the usual 6 by 6 would reach through the wall into the room.
        V3 size = k == 2 ? V3{4.4, 2.5, 2.4} : V3{6, 2.5, 6};
        n.child(Trigger("ObjectiveCollider" + std::to_string(k), vols[k].first, c, size, k == 0));
    }
    return n;
}

Node WayPoints() {
    Node n("WayPoint");
    const std::vector<V3>& pts = WayPointPlaces();
    for (size_t k = 0; k < pts.size(); ++k) {
        Node p("WayPoint" + std::to_string(k));
        p.at(pts[k]);
        n.child(p);
    }
    return n;
}

J ProbsObj() {
    // Paths from the scene's root, which must match the node names and nesting built above.
    // Renaming a node there means changing it here, and in GameManager if it is listed there too.
    return J::array({"ControlRoom/ShotGun", "ControlRoom/LightBtn", "Boathouse/SteeringWheel",
                     "Boat/SteeringSpot/SteeringPlace", "Cabin/EnvKey", "Boat/KeySpot/KeyPlace",
                     "FuelShed/EnvFuelTank"});
}

Node Player() {
    // The instance's name is what GameManager's "Player" entry refers to.
    Node p = Node::Instance("player/player", "playerController");
    // Close to the first path's bearing of 116.6 degrees, so the player wakes looking along it
    // towards the campfire.
    p.at(kStart).yaw(118);
    // The overrides add to the player template without changing it: "." is the template's root,
    // and the other paths name nodes inside it.
    p.override_({{"path", "."}, {"add", {{"type", "_Player"}}}});
    p.override_({{"path", "mycamera/recoilCamera/head/Main Camera"},
                 {"add", comp("CrossHairRayCast", {{"interactionDistance", 3},
                                                   {"HandBtn", "Canvas/ControlPanel/HandBtn"},
                                                   {"ProbsObj", ProbsObj()}})}});
    // The level counts the shotgun's shells with its cartridge icons; the framework's ammunition
    // and grenade counters stay hidden.
    p.override_({{"path", "HUD/WeaponHud/ammotext"}, {"active", false}});
    p.override_({{"path", "HUD/WeaponHud/grenadetext"}, {"active", false}});
    return p;
}

J GameManager() {
    J cps = J::array(), vols = J::array();
    for (size_t k = 0; k < MarkerPlaces().size(); ++k)
        cps.push_back("CheckPoints/CheckPoints" + std::to_string(k));
    // The count is written out here and has to equal the number of volumes in Objectives(),
    // whereas the markers above take theirs from MarkerPlaces().
    for (int k = 0; k < 5; ++k) vols.push_back("Objectives/ObjectiveCollider" + std::to_string(k));
    // References are plain path strings, so the compiler cannot catch a misspelt one; each has to
    // match a node that Scene() adds.
    return comp("_GameManager", {{"SteeringObjBoat", "Boat/SteeringObjBoat"},
                                 {"KeysObjBoat", "Boat/KeysObjBoat"},
                                 {"HintKeyobj", "Cabin/HintKeyobj"},
                                 {"HintFuelobj", "FuelShed/HintFuelobj"},
                                 {"Player", "playerController"},
                                 {"Enemy", "Enemy"},
                                 {"CheckPoints", cps},
                                 {"ControlRoomLight", "ControlRoom/ControlRoomLight"},
                                 {"TowerLight", "Tower/TowerLight"},
                                 {"ObjectiveCollider", vols},
                                 {"EnvFuelTank", "FuelShed/EnvFuelTank"},
                                 {"EnvKey", "Cabin/EnvKey"},
                                 {"Boat", "Boat"},
                                 {"BoatEndingCam", "BoatEndingCam"},
                                 {"GauntcallEnding", "GauntcallEnding"},
                                 {"WolfSound", "WolfSound"}});
}

// The rules the layout keeps; a layout that breaks one is not written.
void CheckLayout() {
    const V3 campfire{kV0.x + 1.5, 0, kV0.z - 1.5};
    // Compares each waypoint with three points at the start; the search range of 14 plus a margin
    // of 4 makes 18 the least distance allowed. Raising kSearchRange by more than about 1.3 makes
    // the first waypoint fail.
    for (const V3& w : WayPointPlaces())
        for (const V3& p : {kStart, kV0, campfire})
            if (std::hypot(w.x - p.x, w.z - p.z) < kSearchRange + 4)
                throw std::runtime_error("a waypoint lies within the monster's sight of the start");
    // Measured to the shed's middle. Its walls reach about 4.5 from there at the corners and a
    // path is 1.2 wide on each side of its line, so 6.5 leaves nearly a unit free however the shed
    // is turned.
    for (const ShedPlace& shed : Sheds())
        for (auto& [a, b] : Paths())
            if (Keepout{a, b, 0}.distance(shed.at.x, shed.at.z) < kShedClearance)
                throw std::runtime_error("a shed stands on a path");
}

}  // namespace

// Returns each prefab with the name it is stored under. The names must equal those passed to
// Node::Instance in the scene code, or the instances have nothing to refer to.
Files Templates() {
    Files out;
    auto tree = [](const std::string& model, double radius, double height) {
        Node t("Tree");
        // The capsule is raised by half its height, so it starts at the foot of the trunk.
        // Instances are scaled from 0.85 to 1.45, which makes the pine's radius of 0.3 anything
        // from about 0.26 to 0.44.
        t.add(mesh_model(model)).add(capsule_collider(radius, height, {0, height / 2, 0}));
        return J{{"root", t.json()}};
    };
    out.push_back({"level/pine", tree("level/pine", 0.3, 5.0)});
    out.push_back({"level/deadtree", tree("level/deadtree", 0.28, 5.0)});
    Node rock("Rock");
    rock.add(mesh_model("level/rock")).add(box_collider({1.9, 1.1, 1.6}, {0.2, 0.35, 0.1}));
    out.push_back({"level/rock", {{"root", rock.json()}}});
    Node bush("Bush");
    // No collider on purpose of the planting rules: bushes are allowed close to paths because they
    // can be walked through.
    bush.add(mesh_model("level/bush"));
    out.push_back({"level/bush", {{"root", bush.json()}}});
    Node crate("Crate");
    crate.add(mesh_model("level/crate")).add(box_collider({0.9, 0.9, 0.9}, {0, 0.45, 0}));
    out.push_back({"level/crate", {{"root", crate.json()}}});
    Node barrel("Barrel");
    barrel.add(mesh_model("level/barrel")).add(box_collider({0.64, 0.95, 0.64}, {0, 0.475, 0}));
    out.push_back({"level/barrel", {{"root", barrel.json()}}});

    // A marker: turns to the player and keeps about the same size on screen.
    Node marker("CheckPoint");
    marker.add(mesh_model("level/marker")).add(comp("ArrowPoint", {{"HideDistance", 6}}));
    out.push_back({"level/checkpoint", {{"root", marker.json()}}});

    // A hiding shed: the door is too narrow for the monster, and the middle of the back half is more
    // than its reach (2.5) from anywhere outside that it can stand on.
    Node shed("HidingShed");
    const J boards = mat("#3d3127");
    auto wall = [&](const std::string& name, V3 c, V3 s) { shed.child(Solid(name, c, s, boards)); };
    // The outside is 5.9 by 6.7. The side walls are 6.4 long and fit exactly between the back and
    // the front, so no faces overlap.
    wall("Back", {0, 1.2, -3.275}, {5.9, 2.4, 0.15});
    wall("Left", {-2.875, 1.2, 0}, {0.15, 2.4, 6.4});
    wall("Right", {2.875, 1.2, 0}, {0.15, 2.4, 6.4});
    // The front pieces leave x from -0.6 to 0.6 open. The door is therefore 1.2 wide, less than
    // the 1.4 that the navigation's agent_radius of 0.7 needs; widening it, or lowering that
    // radius in Scene(), could let the monster in.
    wall("FrontLeft", {-1.775, 1.2, 3.275}, {2.35, 2.4, 0.15});
    wall("FrontRight", {1.775, 1.2, 3.275}, {2.35, 2.4, 0.15});
    wall("Lintel", {0, 2.3, 3.275}, {1.2, 0.2, 0.15});
    shed.child(Solid("Roof", {0, 2.5, 0}, {6.4, 0.2, 7.2}, kRoof));
    // Covers z from -3.1 to 1.1 only, so a player who has just stepped through the door, at z near
    // 3.2, is not yet in the hiding place.
    shed.child(Trigger("HidePlace", "HidePlace", {0, 1, -1.0}, {5.2, 2, 4.2}));
    Node lamp("Candle");
    lamp.at(0.8, 0, -2.6).add(mesh_model("level/lantern"));
    Node glow("Glow");
    glow.at(0.8, 0.3, -2.6).add(point_light("#ff9a50", 0.5, 3.5));
    shed.child(lamp).child(glow);
    Node sign("Sign");
    sign.at(0, 2.05, 3.37)
        .add(mesh(prim_box({0.7, 0.18, 0.02}), mat_glow("#5a7a5a", {0.05, 0.12, 0.05}, true)));
    shed.child(sign);
    out.push_back({"level/hiding_shed", {{"root", shed.json()}}});
    return out;
}

J Scene() {
    // Runs before anything is built, so a layout that breaks a rule ends in an exception and no
    // scene is returned.
    CheckLayout();
    J objects = J::array();
    Node gm("GameManager");
    gm.add(GameManager());
    objects.push_back(gm.json());
    Node ui("UiManager");
    ui.add(UiManagerComponent());
    objects.push_back(ui.json());
    Node analytics("Analytics");
    analytics.add(comp("analytics_custom"));
    objects.push_back(analytics.json());
    Node click("ClickBtnSound");
    click.add(audio("ui/click", false, 0.8, false));
    objects.push_back(click.json());
    Node wolf("WolfSound");
    wolf.active(false).at(-40, 3, -50).add(audio("monster/wolf_howl", false, 0.9, true, 0.5, 20, 200));
    objects.push_back(wolf.json());

    objects.push_back(Scenery().json());
    objects.push_back(StartPlace().json());
    objects.push_back(Campfire().json());
    objects.push_back(OldPier().json());
    objects.push_back(Dock().json());
    objects.push_back(Boat().json());
    objects.push_back(ControlRoom().json());
    objects.push_back(Tower().json());
    objects.push_back(Boathouse().json());
    objects.push_back(Cabin().json());
    objects.push_back(FuelShed().json());
    objects.push_back(HidingSheds().json());
    objects.push_back(CheckPoints().json());
    objects.push_back(Objectives().json());
    objects.push_back(WayPoints().json());

    Node monster = Creature("Enemy", true);
    // Keepouts() clears 6 units around this point, so the monster does not begin among trees.
    monster.at(kMonsterStart);
    objects.push_back(monster.json());

    Node endcam("BoatEndingCam");
    // Stands on the shore west of the jetty and looks out over the lake. From here the moored boat
    // lies at a bearing of about 37 degrees and the figure on the jetty at about 46, both to the
    // right of the view's middle at 24.
    endcam.active(false).at(-6.5, 2.4, 16.5).rot(6, 24, 0);
    endcam.add(comp("Camera", {{"field_of_view", 50}, {"near_clip", 0.1}, {"far_clip", 250}, {"depth", 6}}))
        .add(comp("AudioListener"));
    objects.push_back(endcam.json());
    Node figure = Creature("GauntcallEnding", false);
    // On the jetty, with y at the deck's top. Inactive like the camera, so neither is there during
    // play until switched on.
    figure.active(false).at(-0.3, 0.25, 22.5).yaw(10);
    objects.push_back(figure.json());

    objects.push_back(Player().json());
    objects.push_back(Hud());

    // With squared exponential fog, a density of 0.032 leaves about 40% of a thing's own colour at
    // 30 units and under 3% at 60, which hides the map's edges. The navigation values are tied to
    // the geometry: the radius to the hiding sheds' doors, the climb to the step onto the jetty.
    J settings = {
        {"fog", true},
        {"fog_mode", "exponential_squared"},
        {"fog_density", 0.032},
        {"fog_color", "#0a0f18"},
        {"ambient_light", "#161c2a"},
        {"sky_color", "#03050c"},
        {"navigation",
         {{"agent_radius", 0.7}, {"agent_height", 2.0}, {"agent_max_climb", 0.4}, {"cell_size", 0.3}}}};
    return {{"settings", settings}, {"objects", objects}};
}

}  // namespace lg
