// The monster, its animations and mind; the boat's departure and the light button's press.

#include "levelgen.h"

namespace lg {

namespace {

// Pale, sickly skin reads in the torch light; the darker parts give it its shape.
const J kSkin = mat("#5d5750");
const J kSkinDark = mat("#2b2623");
const J kBone = mat("#8a8072");
const J kEye = mat_glow("#ff2a12", {1.0, 0.15, 0.05});
// Equals the length of a leg, 0.68 + 0.67 in the Limb calls of Creature(), so the soles rest at
// the root's height. The clips also key Body's height from it, so a change to the legs has to be
// made here too.
constexpr double kHip = 1.35;  // height of the hip joint over the feet

// A long, thin limb hanging from its joint (the pivot the clips turn): a cylinder, a knobbly joint
// and a segment tapering to a point, then claws or a foot.
Node Limb(const std::string& name, V3 joint, double radius, double upper, double lower, bool hand) {
    // The node's origin is the joint itself and all parts hang from it along -y, so turning this
    // one node swings the whole limb.
    Node n(name);
    n.at(joint);
    Node top("Upper");
    top.at(0, -upper / 2, 0).add(mesh(prim_cyl(radius, upper, 8), kSkin));
    Node knot("Joint");
    knot.at(0, -upper, 0).add(mesh(prim_sphere(radius * 1.25, 8), kSkinDark));
    Node low("Lower");
    // Each segment is placed by its middle. For an arm (0.8 and 0.72) the lower one sits at -0.8 -
    // 0.36 = -1.16 and ends at -1.52. The half turn points the cone's tip downwards.
    low.at(0, -upper - lower / 2, 0).rot(180, 0, 0).add(mesh(prim_cone(radius * 0.95, lower, 8), kSkin));
    n.child(top).child(knot).child(low);
    const double end = upper + lower;
    if (hand) {
        // Three claws, Claw0 to Claw2, fanned by -8, 0 and 8 degrees. Each is 0.34 long with its
        // middle 0.12 below the limb's end, so it starts 0.05 inside the limb and no gap shows.
        for (int k = -1; k <= 1; ++k) {
            Node claw("Claw" + std::to_string(k + 1));
            claw.at(0.045 * k, -end - 0.12, 0.03)
                .rot(180, 0, 8.0 * k)
                .add(mesh(prim_cone(0.022, 0.34, 5), kBone));
            n.child(claw);
        }
    } else {
        Node foot("Foot");
        // The box is 0.06 high and raised by half of that, so its underside is level with the
        // limb's end.
        foot.at(0, -end + 0.03, 0.1).add(mesh(prim_box({0.12, 0.06, 0.32}), kSkinDark));
        n.child(foot);
    }
    return n;
}

// Rotation keys [t, x, y, z] for a joint swinging about x between +a and -a over `period`.
J Swing(double period, double a, double phase, double bias = 0) {
    J keys = J::array();
    for (int i = 0; i <= 4; ++i) {
        double t = period * i / 4.0;
        // Five keys run 0, 1, 0, -1, 0 times the swing. Swing(1.3, 26, 0) gives x = 0, 26, 0, -26,
        // 0 at t = 0, 0.325, 0.65, 0.975, 1.3; first and last agree, so the loop closes without a
        // jump.
        double s = (i % 4 == 0) ? 0 : (i == 1 ? 1 : (i == 2 ? 0 : -1));
        // The phase is a switch, not an angle: any value but 0 mirrors the swing, which is the
        // same as half a period's shift. The bias is not mirrored.
        if (phase != 0) s = -s;
        keys.push_back(J::array({r3(t), r3(bias + a * s), 0, 0}));
    }
    return keys;
}

// A null channel is left out of the track altogether. Rotation comes first, so a track with a
// position alone has to pass a null rotation.
J Track(const std::string& path, J rotation, J position = J()) {
    J t = {{"path", path}};
    if (!position.is_null()) t["position"] = std::move(position);
    if (!rotation.is_null()) t["rotation"] = std::move(rotation);
    return t;
}

J Clip(const std::string& name, double length, const std::string& wrap, J tracks) {
    return {{"name", name}, {"length", length}, {"wrap", wrap}, {"tracks", std::move(tracks)}};
}

// The body dips twice in a period, at the first and third quarter. Those are the moments when
// Swing() has the legs furthest apart, so the body is lowest at full stride. The lean has the same
// value in its three keys and stays constant.
J BodyBob(double period, double low, double high, double lean) {
    return Track("Body",
                 J::array({J::array({0, lean, 0, 0}), J::array({r3(period / 2), lean, 0, 0}),
                           J::array({r3(period), lean, 0, 0})}),
                 J::array({J::array({0, 0, high, 0}), J::array({r3(period / 4), 0, low, 0}),
                           J::array({r3(period / 2), 0, high, 0}), J::array({r3(3 * period / 4), 0, low, 0}),
                           J::array({r3(period), 0, high, 0})}));
}

// The left leg moves with the right arm and the right leg with the left arm, as in a natural gait.
// The arms swing about -10 degrees, so the walk's 18 takes them from 8 to -28. The track paths are
// node names from Creature() and must match them.
J Locomotion(const std::string& name, double period, double legs, double arms, double lean, double bob) {
    const double hip = kHip;
    return Clip(
        name, period, "loop",
        J::array({BodyBob(period, hip - bob, hip, lean), Track("Body/LegL", Swing(period, legs, 0)),
                  Track("Body/LegR", Swing(period, legs, 1)), Track("Body/ArmL", Swing(period, arms, 1, -10)),
                  Track("Body/ArmR", Swing(period, arms, 0, -10))}));
}

// Move mixes idle and walk by Forward, and the Attack flag switches between Move and Run. The
// triggers ActualAttack and GetHit lead to Kill and Hit from any state. Kill goes back to Move on
// givelive, while Hit plays to its end and then goes to Run if Attack is set, with an
// unconditional way to Move listed after it. Clip names have to match the entries Anims() writes.
J CreatureController() {
    return {
        {"parameters", J::array({{{"name", "Attack"}, {"type", "bool"}, {"default", false}},
                                 {{"name", "Forward"}, {"type", "float"}, {"default", 0}},
                                 {{"name", "ActualAttack"}, {"type", "trigger"}},
                                 {{"name", "GetHit"}, {"type", "trigger"}},
                                 {{"name", "givelive"}, {"type", "trigger"}}})},
        {"default", "Move"},
        {"states", J::array({{{"name", "Move"},
                              {"blend",
                               {{"parameter", "Forward"},
                                {"clips", J::array({{{"clip", "level/creature_idle"}, {"threshold", 0}},
                                                    {{"clip", "level/creature_walk"}, {"threshold", 1}}})}}}},
                             {{"name", "Run"}, {"clip", "level/creature_run"}},
                             {{"name", "Kill"}, {"clip", "level/creature_attack"}},
                             {{"name", "Hit"}, {"clip", "level/creature_hit"}}})},
        {"transitions",
         J::array({{{"from", "any"},
                    {"to", "Kill"},
                    {"duration", 0.1},
                    {"conditions", J::array({{{"parameter", "ActualAttack"}}})}},
                   {{"from", "any"},
                    {"to", "Hit"},
                    {"duration", 0.08},
                    {"conditions", J::array({{{"parameter", "GetHit"}}})}},
                   {{"from", "Kill"},
                    {"to", "Move"},
                    {"duration", 0.3},
                    {"conditions", J::array({{{"parameter", "givelive"}}})}},
                   {{"from", "Hit"},
                    {"to", "Run"},
                    {"duration", 0.2},
                    {"exit_time", 1},
                    {"conditions", J::array({{{"parameter", "Attack"}, {"equals", true}}})}},
                   {{"from", "Hit"}, {"to", "Move"}, {"duration", 0.2}, {"exit_time", 1}},
                   {{"from", "Move"},
                    {"to", "Run"},
                    {"duration", 0.25},
                    {"conditions", J::array({{{"parameter", "Attack"}, {"equals", true}}})}},
                   {{"from", "Run"},
                    {"to", "Move"},
                    {"duration", 0.3},
                    {"conditions", J::array({{{"parameter", "Attack"}, {"equals", false}}})}}})}};
}

// A single state without parameters or transitions, for the figure that is built with alive set to
// false.
J IdleController() {
    return {{"states", J::array({{{"name", "Idle"}, {"clip", "level/creature_stand"}}})}};
}

}  // namespace

// A tall, gaunt figure (2.7 units), hunched, with a long skull and an open maw, spines down its back
// and arms that reach below its knees: no part of its outline is a plain capsule.
Node Creature(const std::string& name, bool alive) {
    // Both variants share the same body, so any change to the shape shows in each. The parts hang
    // from Body, which stands at hip height, and their positions are measured from the hip.
    Node root(name);
    Node body("Body");
    body.at(0, kHip, 0);
    // Centred on the hip at 1.35 with a height of 2.7, the capsule reaches from the ground to
    // about the top of the skull. It sits on Body, so it moves and leans with the clips.
    if (alive) body.tag("flesh").add(capsule_collider(0.38, 2.7, {0, 0, 0}));
    Node pelvis("Pelvis");
    pelvis.at(0, 0.04, 0).add(mesh(prim_box({0.36, 0.16, 0.2}), kSkinDark));
    Node waist("Waist");
    waist.at(0, 0.34, 0.04).rot(10, 0, 0).add(mesh(prim_cyl(0.09, 0.5, 8), kSkin));
    Node torso("Torso");
    torso.at(0, 0.78, 0.12).rot(18, 0, 0).add(mesh(prim_box({0.44, 0.56, 0.22}), kSkin));
    body.child(pelvis).child(waist).child(torso);
    // Each rib is 0.13 higher and 0.04 further forward than the last, a slope of about 17 degrees,
    // which keeps the bars on the front of the torso leaning at 18. Change the lean and these
    // steps together.
    for (int k = 0; k < 3; ++k) {
        Node rib("Rib" + std::to_string(k));
        rib.at(0, 0.64 + 0.13 * k, 0.2 + 0.04 * k)
            .rot(18, 0, 0)
            .add(mesh(prim_box({0.46, 0.035, 0.05}), kBone));
        body.child(rib);
    }
    // The spines follow the hunched back upwards and grow from 0.22 to 0.34 in length, tipped
    // backwards by their negative turn.
    for (int k = 0; k < 5; ++k) {
        Node spine("Spine" + std::to_string(k));
        spine.at(0, 0.42 + 0.14 * k, -0.08 + 0.04 * k)
            .rot(-55, 0, 0)
            .add(mesh(prim_cone(0.045, 0.22 + 0.03 * k, 5), kBone));
        body.child(spine);
    }
    Node neck("Neck");
    neck.at(0, 1.12, 0.26).rot(40, 0, 0).add(mesh(prim_cyl(0.05, 0.3, 8), kSkin));
    body.child(neck);
    Node head("Head");
    head.at(0, 1.27, 0.38);
    Node skull("Skull");
    // The stretch is on Skull and not on Head, because children inherit scale: on Head it would
    // also pull the jaw, teeth and eyes out of shape.
    skull.scale(0.85, 0.9, 1.7).add(mesh(prim_sphere(0.15, 12), kSkin));
    Node jaw("Jaw");
    jaw.at(0, -0.13, 0.12).rot(22, 0, 0).add(mesh(prim_box({0.15, 0.04, 0.26}), kSkinDark));
    head.child(skull).child(jaw);
    // The step of 2 skips the middle, so the teeth are named Tooth0 and Tooth2.
    for (int k = -1; k <= 1; k += 2) {
        Node tooth("Tooth" + std::to_string(k + 1));
        tooth.at(0.04 * k, -0.1, 0.2).rot(180, 0, 0).add(mesh(prim_cone(0.012, 0.07, 4), kBone));
        head.child(tooth);
    }
    for (int side : {-1, 1}) {
        Node eye(side < 0 ? "EyeL" : "EyeR");
        eye.at(0.06 * side, 0.035, 0.2).add(mesh(prim_sphere(0.022, 8), kEye));
        head.child(eye);
    }
    body.child(head);
    // The shoulders are 1.0 above the hip and an arm is 1.52 long, so it ends 0.52 below the hip
    // and its claws 0.81 below, past the knees at 0.68. The clips address the limbs by these four
    // names.
    body.child(Limb("ArmL", {-0.3, 1.0, 0.16}, 0.05, 0.8, 0.72, true));
    body.child(Limb("ArmR", {0.3, 1.0, 0.16}, 0.05, 0.8, 0.72, true));
    body.child(Limb("LegL", {-0.15, 0, 0}, 0.075, 0.68, 0.67, false));
    body.child(Limb("LegR", {0.15, 0, 0}, 0.075, 0.68, 0.67, false));
    root.child(body);

    // The figure that is not alive ends here with its idle animator: no collider, tag, mind,
    // navigation or sound.
    if (!alive) {
        root.add(comp("Animator", {{"controller", IdleController()}}));
        return root;
    }
    root.tag("Enemy");
    // Objects are referred to by name, and the paths built from the root's name have to match the
    // DeathCam and HitSound children added further down. MonsterVoice does the same with Steps and
    // Roar.
    root.add(comp("AI_Controller", {{"AI_Player", name},
                                    {"AIAnimator", name},
                                    {"WayPoint", "WayPoint"},
                                    {"BadGuySearchRange", 14},
                                    {"TPS", name},
                                    {"DeathCam", name + "/DeathCam"},
                                    {"HitSound", name + "/HitSound"}}));
    root.add(comp("NavMeshAgent", {{"speed", 5.5},
                                   {"angular_speed", 300},
                                   {"acceleration", 14},
                                   {"stopping_distance", 0},
                                   {"radius", 0.7},
                                   {"height", 2.4}}));
    root.add(comp("NavFollower"));
    root.add(
        comp("NavCharacter", {{"reference_speed", 2.75}, {"turn_speed", 360}, {"forward_damp_time", 0.15}}));
    root.add(comp("Animator", {{"controller", CreatureController()}}));
    // Heard before it is seen: the growl and the steps are 3D sources, louder as it comes closer.
    root.add(audio("monster/growl_loop", true, 0.9, true, 1.0, 2.0, 28.0));
    root.add(comp("MonsterVoice", {{"Steps", name + "/Steps"},
                                   {"StepClips", J::array({"monster/step_1", "monster/step_2"})},
                                   {"Roar", name + "/Roar"}}));
    Node steps("Steps");
    steps.at(0, 0.1, 0).add(audio("monster/step_1", false, 1.0, false, 1.0, 2.0, 32.0));
    root.child(steps);

    Node cam("DeathCam");
    // Stands 3.4 in front of the figure and looks back at it, slightly upwards. At the end of the
    // attack clip the head has come forward to about z = 1.4 and down to a height of about 2.1,
    // which is where this view points. It starts inactive, so its camera and listener do not
    // compete with the player's.
    cam.active(false).at(0.25, 1.75, 3.4).rot(-10, 186, 0);
    cam.add(comp("Camera", {{"field_of_view", 55}, {"near_clip", 0.05}, {"far_clip", 200}, {"depth", 5}}));
    cam.add(comp("AudioListener")).add(comp("CameraShake"));
    Node glare("Glare");
    // Sits behind the camera in its own space, so the red light falls on what the camera faces.
    glare.at(0, 0.1, -0.6).add(point_light("#ff3a22", 1.4, 4.5));
    cam.child(glare);
    root.child(cam);
    Node hit("HitSound");
    // Like Roar below, this object starts inactive and its source stays silent until the object is
    // switched on.
    hit.active(false).at(0, 1.6, 0.5).add(audio("monster/kill_hit", false, 1.0, true));
    root.child(hit);
    Node roar("Roar");
    roar.active(false).at(0, 2.5, 0.3).add(audio("monster/roar", false, 1.0, true, 1.0, 3.0, 60.0));
    root.child(roar);
    return root;
}

// Pairs each asset name with its clip. Track paths start at the animated object, and an empty path
// is that object itself, as in the boat's clip, whose position keys therefore set where the boat
// stands.
Files Anims() {
    Files out;
    // The numbers after the name are period, leg swing, arm swing, lean and bob. From idle to run
    // the period shortens while the other four grow.
    out.push_back({"level/creature_idle", Locomotion("idle", 2.4, 3, 6, 6, 0.03)});
    out.push_back({"level/creature_walk", Locomotion("walk", 1.3, 26, 18, 14, 0.07)});
    out.push_back({"level/creature_run", Locomotion("run", 0.72, 42, 38, 30, 0.12)});
    // Moves just the head and the left arm. The keys at 0 and 3.0 are equal, so the loop has no
    // seam.
    out.push_back(
        {"level/creature_stand",
         Clip("stand", 3.0, "loop",
              J::array({Track("Body/Head", J::array({J::array({0, 0, -10, 0}), J::array({1.5, 8, 14, 0}),
                                                     J::array({3.0, 0, -10, 0})})),
                        Track("Body/ArmL", J::array({J::array({0, -6, 0, 0}), J::array({1.5, -12, 0, 4}),
                                                     J::array({3.0, -6, 0, 0})}))}))});
    // The body draws back and the arms rise until about 0.25, then it lunges 0.5 forward by 0.5.
    // The right arm trails the left by 0.05 s so that the blow does not look mirrored. The clamp
    // holds the last pose while the controller waits in Kill for givelive.
    out.push_back(
        {"level/creature_attack",
         Clip("attack", 1.2, "clamp",
              J::array(
                  {Track("Body",
                         J::array({J::array({0, 10, 0, 0}), J::array({0.25, -12, 0, 0}),
                                   J::array({0.5, 38, 0, 0}), J::array({1.2, 30, 0, 0})}),
                         J::array({J::array({0, 0, kHip, 0}), J::array({0.25, 0, kHip + 0.1, -0.2}),
                                   J::array({0.5, 0, kHip - 0.15, 0.5}),
                                   J::array({1.2, 0, kHip - 0.2, 0.45})})),
                   Track("Body/ArmL", J::array({J::array({0, -10, 0, 0}), J::array({0.25, -160, 0, -20}),
                                                J::array({0.55, -60, 0, 10}), J::array({1.2, -70, 0, 10})})),
                   Track("Body/ArmR", J::array({J::array({0, -10, 0, 0}), J::array({0.3, -165, 0, 20}),
                                                J::array({0.6, -55, 0, -10}), J::array({1.2, -65, 0, -10})})),
                   Track("Body/Head", J::array({J::array({0, 0, 0, 0}), J::array({0.25, -25, 0, 0}),
                                                J::array({0.6, 20, 0, 0}), J::array({1.2, 15, 0, 0})}))}))});
    // Snaps back within 0.12 s and takes the other 0.48 s to recover. The controller leaves Hit at
    // exit time 1, so the length set here is also how long the monster staggers.
    out.push_back(
        {"level/creature_hit",
         Clip("hit", 0.6, "once",
              J::array({Track("Body", J::array({J::array({0, 10, 0, 0}), J::array({0.12, -25, 0, 8}),
                                                J::array({0.6, 12, 0, 0})})),
                        Track("Body/Head", J::array({J::array({0, 0, 0, 0}), J::array({0.12, -30, 20, 0}),
                                                     J::array({0.6, 0, 0, 0})}))}))});
    // The boat leaves the dock northwards and away over the lake.
    out.push_back(
        {"level/boat_leave",
         Clip("leave", 8.0, "clamp",
              J::array({{{"path", ""},
                         {"position", J::array({J::array({0, 3.6, 0, 30}), J::array({1.2, 3.7, 0, 30.6}),
                                                J::array({3.0, 4.6, 0, 35.5}), J::array({5.5, 7.5, 0, 46}),
                                                J::array({8.0, 11.5, 0, 60})})},
                         {"rotation", J::array({J::array({0, 0, 0, 0}), J::array({1.2, -2, 2, 0}),
                                                J::array({3.0, -4, 10, 0}), J::array({8.0, -3, 16, 0})})}},
                        {{"path", "EngineSound"}, {"active", J::array({J::array({0, true})})}},
                        {{"path", "Wake"},
                         {"active", J::array({J::array({0, false}), J::array({0.8, true})})}}}))});
    // The knob goes in from 0.06 to 0.02 and settles at 0.03, and the clamp keeps it pressed. The
    // lamp lights at 0.12, when the knob is deepest, while the click is switched on at the very
    // start.
    out.push_back(
        {"level/lightbtn_press",
         Clip("press", 0.35, "clamp",
              J::array(
                  {{{"path", "Knob"},
                    {"position", J::array({J::array({0, 0, 0, 0.06}), J::array({0.12, 0, 0, 0.02}),
                                           J::array({0.35, 0, 0, 0.03})})}},
                   {{"path", "Lamp"}, {"active", J::array({J::array({0, false}), J::array({0.12, true})})}},
                   {{"path", "Click"}, {"active", J::array({J::array({0, true})})}}}))});
    return out;
}

}  // namespace lg
