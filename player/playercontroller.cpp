/*
 * Runs the player's body once a frame. update() reads the controls and the view's yaw, lets either
 * climb() or walk() build moveDirection, and hands that to the mover near the end. Grounded state
 * is read before the move to choose the behaviour and again after it to detect take-off and
 * landing. moveDirection lives on between frames because its y carries the vertical speed, while
 * walking rewrites x and z. Health is changed by Damage() and regeneration, but death is decided
 * only in update().
 */
#include "player/playercontroller.h"

#include <cmath>
#include <string>

#include "common/playerlinks.h"
#include "common/shared.h"
#include "engine/anim/animator.h"
#include "engine/audio/audiosource.h"
#include "engine/input/input.h"
#include "engine/physics/charactercontroller.h"
#include "engine/physics/physics.h"
#include "engine/ui/rawimage.h"
#include "engine/ui/text.h"
#include "player/playerrotate.h"

using engine::math::Vec3;

// Binds the members to names, with Damage and crouchcheck as callable operations. The links that
// awake() looks up are not in this table.
NS_REGISTER(playercontroller) {
    c.field("jumpHeight", &playercontroller::jumpHeight);
    c.field("jumpinterval", &playercontroller::jumpinterval);
    c.field("nextjump", &playercontroller::nextjump);
    c.field("maxhitpoints", &playercontroller::maxhitpoints);
    c.field("hitpoints", &playercontroller::hitpoints);
    c.field("regen", &playercontroller::regen);
    c.field("gravity", &playercontroller::gravity);
    c.field("normalspeed", &playercontroller::normalspeed);
    c.field("runspeed", &playercontroller::runspeed);
    c.field("crouchspeed", &playercontroller::crouchspeed);
    c.field("crouchHeight", &playercontroller::crouchHeight);
    c.field("normalHeight", &playercontroller::normalHeight);
    c.field("camerahighposition", &playercontroller::camerahighposition);
    c.field("cameralowposition", &playercontroller::cameralowposition);
    c.field("dampTime", &playercontroller::dampTime);
    c.field("climbspeed", &playercontroller::climbspeed);
    c.field("falldamage", &playercontroller::falldamage);
    c.field("falltreshold", &playercontroller::falltreshold);
    c.field("respondstoInput", &playercontroller::respondstoInput);
    c.field("canclimb", &playercontroller::canclimb);
    c.field("canrun", &playercontroller::canrun);
    c.field("canrun2", &playercontroller::canrun2);
    c.field("mask", &playercontroller::mask);
    c.field("mycamera", &playercontroller::mycamera);
    c.field("recoilCamera", &playercontroller::recoilCamera);
    c.field("weaponroot", &playercontroller::weaponroot);
    c.field("head", &playercontroller::head);
    c.field("Deadplayer", &playercontroller::Deadplayer);
    c.field("healthtext", &playercontroller::healthtext);
    c.field("painflashtexture", &playercontroller::painflashtexture);
    c.field("hurtsounds", &playercontroller::hurtsounds);
    c.field("myAudioSource", &playercontroller::myAudioSource);
    c.field("myAudioSource2", &playercontroller::myAudioSource2);
    c.field("walkloop", &playercontroller::walkloop);
    c.field("runloop", &playercontroller::runloop);
    c.field("walkwoodloop", &playercontroller::walkwoodloop);
    c.field("runwoodloop", &playercontroller::runwoodloop);
    c.field("crouchloop", &playercontroller::crouchloop);
    c.field("climbloop", &playercontroller::climbloop);
    c.field("jumpclip", &playercontroller::jumpclip);
    c.field("landclip", &playercontroller::landclip);
    c.field("speed", &playercontroller::speed);
    c.field("crouching", &playercontroller::crouching);
    c.field("running", &playercontroller::running);
    c.field("forward", &playercontroller::forward);
    c.field("right", &playercontroller::right);
    c.field("targetDirection", &playercontroller::targetDirection);
    c.field("targetVelocity", &playercontroller::targetVelocity);
    c.field("moveDirection", &playercontroller::moveDirection);
    c.field("localvelocity", &playercontroller::localvelocity);
    c.field("addVector", &playercontroller::addVector);
    c.field("cameranextposition", &playercontroller::cameranextposition);
    c.field("cameranewpositionY", &playercontroller::cameranewpositionY);
    c.field("cameranewposition", &playercontroller::cameranewposition);
    c.field("airTime", &playercontroller::airTime);
    c.field("prevGrounded", &playercontroller::prevGrounded);
    c.field("nextcheck", &playercontroller::nextcheck);
    c.field("climbladder", &playercontroller::climbladder);
    c.field("ladderposition", &playercontroller::ladderposition);
    c.field("ladderforward", &playercontroller::ladderforward);
    c.field("climbdirection", &playercontroller::climbdirection);
    c.op("Damage", &playercontroller::Damage);
    c.op("crouchcheck", &playercontroller::crouchcheck);
}

namespace {
// The headroom that crouching down and standing up both need above the feet.
constexpr float kHeadroom = 2.2f;
// Downward speed that keeps a body put on the ground pressed to it.
constexpr float kGroundPress = 1.0f;
}  // namespace

void playercontroller::awake() {
    reference = &engine::create_object("reference", &transform())->transform();
    if (weaponroot) weaponanimator = weaponroot->get_component<engine::Animator>();
    if (head) headanimator = head->get_component<engine::Animator>();
    controller = get_component<engine::CharacterController>();
    rotatescript = get_component<playerrotate>();
    find_inventory();
}

// Prefers the "weaponselector" if it can hide weapons itself; otherwise the last component that
// can is kept, since each match overwrites the one before. hider_ and hider_owner_ point to the
// same object: one takes the call, the other is what the liveness test needs.
void playercontroller::find_inventory() {
    inventory = game_object().get_component("weaponselector");
    hider_ = nullptr;
    hider_owner_ = nullptr;
    for (engine::Component* c : game_object().components()) {
        if (auto* h = dynamic_cast<WeaponHider*>(c)) {
            hider_ = h;
            hider_owner_ = c;
            if (c == inventory) break;  // the selector itself, when it takes the call
        }
    }
}

void playercontroller::start() {
    // A second try, for a hider that was not on the body yet when awake() ran.
    if (!hider_) find_inventory();
    speed = normalspeed;
    if (painflashtexture) painflashtexture->cross_fade_alpha(0, 0, true);
    cameranextposition = camerahighposition;
}

void playercontroller::set_hideweapons(bool hide) {
    // The hider may be destroyed before the body, so its owner is tested before each call.
    if (engine::alive(hider_owner_)) hider_->set_hideweapons(hide);
}

void playercontroller::set_animators_bool(const char* name, bool value) {
    if (weaponanimator) weaponanimator->set_bool(name, value);
    if (headanimator) headanimator->set_bool(name, value);
}

// The last measured velocity as a share of the intended speed: 2 units per second at `speed` 4
// gives 0.5. Callers take less than 0.1 as standing still. A `speed` of 0 gives 0 instead of a
// division by zero.
float playercontroller::moving_ratio() const {
    return speed > 0 ? glm::length(localvelocity) / speed : 0.0f;
}

// Only subtracts, without a lower limit. The death check sits earlier in update() than the landing
// code, so a hit taken on landing is seen by it in the next frame at the earliest. The recoil
// grows with the hit: 30 points send a kick of 10.
void playercontroller::Damage(float damage) {
    if (recoilCamera) recoilCamera->send_message("dorecoil", damage / 3.0f, false);
    if (myAudioSource && !myAudioSource->is_playing() && hitpoints >= 0 && myAudioSource2 &&
        !hurtsounds.empty()) {
        // No hurt sound twice in a row: slot 0 holds the last one and is never picked.
        if (const engine::AudioClip* clip = PickWithoutRepeat(hurtsounds)) {
            myAudioSource2->set_clip(clip);
            myAudioSource2->pitch = RandomPitch();
            myAudioSource2->play();
        }
    }
    hitpoints -= damage;
}

// Toggles, and does nothing when the ray meets something on `mask`. Under a ceiling 2 units up, a
// crouching player stays down and a standing one stays up.
void playercontroller::crouchcheck() {
    if (!engine::Physics::raycast(transform().position(), engine::math::up(), kHeadroom, nullptr, mask))
        crouching = !crouching;
}

// prevGrounded is set to match the new place, so land_and_take_off() sees no change there and
// plays no sound and deals no fall damage. In the air the vertical speed restarts from 0.
void playercontroller::placed(bool grounded) {
    airTime = 0;
    prevGrounded = grounded;
    moveDirection = Vec3(0, grounded ? -kGroundPress : 0.0f, 0);
}

// The sign of `v` picks up or down along the ladder. The whole velocity is replaced, so gravity
// plays no part while climbing.
void playercontroller::climb(float v) {
    set_hideweapons(true);
    // Time on the ladder does not count as falling, so letting go starts a new fall.
    airTime = 0;
    crouching = false;
    if (myAudioSource) {
        // climb() does not set `speed`, so the ratio uses the value left by the last walking
        // frame: after walking at 4, moving slower than 0.4 units per second is silent.
        if (moving_ratio() >= 0.1f) {
            myAudioSource->set_clip(climbloop);
            if (!myAudioSource->is_playing()) {
                myAudioSource->loop = true;
                myAudioSource->play();
            }
        } else {
            myAudioSource->stop();
        }
    }
    // The pull has unit length however far the line is. At climbspeed 2, a frame of 1/60 s moves
    // about 0.033 units, so the 0.05 dead zone stops the pull before the body swings back and
    // forth across the line.
    const Vec3 d = ladderposition - transform().position();
    addVector = glm::length(d) > 0.05f ? glm::normalize(d) : Vec3(0.0f);
    if (rotatescript) {
        rotatescript->climbing = true;
        rotatescript->ladderforward = ladderforward;
    }
    // Climbing straight up with the line off to the +x side gives (0, 1, 0) + (1, 0, 0), which at
    // climbspeed 2 becomes (2, 2, 0).
    targetDirection = engine::math::normalized(climbdirection * v) + addVector;
    moveDirection = targetDirection * climbspeed;
}

void playercontroller::footsteps() {
    if (!myAudioSource) return;
    if (moving_ratio() < 0.1f) {
        myAudioSource->pause();
        return;
    }
    // `speed` is still last frame's: it tells the gait the player is in. The ground under the player
    // picks the surface the steps sound of.
    const bool wood = on_wood();
    const engine::AudioClip* walk = wood && walkwoodloop ? walkwoodloop : walkloop;
    const engine::AudioClip* run = wood && runwoodloop ? runwoodloop : runloop;
    const engine::AudioClip* clip = myAudioSource->clip();
    // Both surfaces count as one gait, so running from planks onto soil swaps the wood loop for
    // the plain one.
    const bool walking = clip == walkloop || (walkwoodloop && clip == walkwoodloop);
    const bool runs = clip == runloop || (runwoodloop && clip == runwoodloop);
    // Exact comparison works because walk() copies `speed` from these same fields. The last branch
    // sets its clip whatever was there, which is how climbloop gives way to walking.
    if (speed == runspeed) {
        if (walking || runs || clip == crouchloop) myAudioSource->set_clip(run);
    } else if (speed == crouchspeed) {
        if (walking || runs) myAudioSource->set_clip(crouchloop);
    } else {
        myAudioSource->set_clip(walk);
    }
    // A loop paused by a stop goes on where it was; only a new clip starts from its beginning.
    if (myAudioSource->is_paused() && myAudioSource->clip() == clip) {
        myAudioSource->unpause();
    } else if (!myAudioSource->is_playing()) {
        myAudioSource->loop = true;
        myAudioSource->play();
    }
}

// The ray starts 0.3 above the feet and ends 0.3 below them, so the start stays clear of the
// surface and small gaps are bridged. With no wood loops set, no ray is cast.
bool playercontroller::on_wood() const {
    if (!walkwoodloop && !runwoodloop) return false;
    engine::RaycastHit hit;
    const Vec3 from = transform().position() + engine::math::up() * 0.3f;
    return engine::Physics::raycast(from, -engine::math::up(), 0.6f, &hit, mask) && hit.collider &&
           hit.collider->game_object().compare_tag("wood");
}

// The crouch toggle comes first, so the capsule, the camera height and the permissions below all
// follow this frame's posture.
void playercontroller::grounded_step() {
    airTime = 0;
    jumped = false;
    if (engine::Input::get_button_down("Crouch")) crouchcheck();

    const bool low = crouching;
    // Airborne frames leave these alone: a player who left the ground crouching cannot grab a
    // ladder before standing on the ground again.
    canrun = canrun2 = canclimb = !low;
    const float height = low ? crouchHeight : normalHeight;
    controller->set_height(height);
    // The centre at half the height keeps the capsule's bottom at the body's origin: height 2
    // gives centre 1, height 1 gives 0.5.
    controller->set_center(Vec3(0, height / 2, 0));
    cameranextposition = low ? cameralowposition : camerahighposition;

    const float now = engine::Time::time();
    if (engine::Input::get_button("Jump") && now > nextjump) {
        nextjump = now + jumpinterval;
        // This is a speed, not a height: 2 units per second against a gravity of 20 lasts 0.1 s
        // and rises about 0.1 units.
        moveDirection.y = jumpHeight;
        jumped = true;
        if (myAudioSource && jumpclip) myAudioSource->play_one_shot(jumpclip);
        set_animators_bool("jump", true);
        // A jump also stands the player up if there is headroom. The capsule was already sized
        // above, so it grows in the next grounded step.
        if (crouching) crouchcheck();
    } else {
        set_animators_bool("jump", false);
    }
    footsteps();
}

void playercontroller::walk(float h, float v, bool grounded) {
    set_hideweapons(false);
    if (rotatescript) rotatescript->climbing = false;
    // Any deflection walks at full speed, and diagonals are no faster.
    targetDirection = engine::math::normalized(right * h + forward * v);
    targetVelocity = targetDirection;
    // Gravity is added only in the air. On the ground, y keeps the last falling speed until a jump
    // replaces it, which goes on pressing the body down.
    if (grounded) {
        grounded_step();
    } else {
        const float dt = engine::Time::delta_time();
        airTime += dt;
        moveDirection.y -= gravity * dt;
        // Pushed forward on each airborne frame, so the wait counts from the end of the flight:
        // last in the air at 10.4 with an interval of 1.5, the next jump comes after 11.9.
        nextjump = engine::Time::time() + jumpinterval;
        if (myAudioSource) myAudioSource->pause();
    }
    // Tests the measured forward speed rather than the key, so a player walking backwards or held
    // by a wall does not run.
    running = engine::Input::get_button("Fire2") && canrun && canrun2 && localvelocity.z > 0.5f;
    speed = running ? runspeed : crouching ? crouchspeed : normalspeed;
    // With input off the body stops sideways, but the vertical speed set above still applies.
    if (respondstoInput) {
        targetVelocity *= speed;
        moveDirection.x = targetVelocity.x;
        moveDirection.z = targetVelocity.z;
    } else {
        moveDirection.x = 0;
        moveDirection.z = 0;
    }
}

void playercontroller::land_and_take_off(bool grounded) {
    const float now = engine::Time::time();
    if (prevGrounded && !grounded) {
        // A jump has played its sound at the press; walking off an edge plays it here. One jump, one
        // sound.
        if (!jumped && myAudioSource2 && jumpclip) myAudioSource2->play_one_shot(jumpclip);
    } else if (!prevGrounded && grounded) {
        // airTime still holds the whole flight, as grounded_step() clears it only in the next
        // frame. The threshold is a gate and is not subtracted: 3 s in the air with falldamage 10
        // costs 60 points.
        if (airTime > falltreshold) Damage(airTime * falldamage * 2.0f);
        if (myAudioSource && !myAudioSource->is_playing() && now > nextcheck && myAudioSource2 && landclip)
            myAudioSource2->play_one_shot(landclip);
        // Set on every landing, heard or not, so quick hops stay quiet: landings at 5.0 and 5.5 s
        // keep the sound off until 6.3 s.
        nextcheck = now + 0.8f;
    }
}

void playercontroller::update() {
    if (!controller) return;
    const float dt = engine::Time::delta_time();
    engine::Transform& self = transform();

    // Walking follows the view's yaw only.
    if (engine::alive(mycamera)) reference->set_euler_angles(Vec3(0, mycamera->euler_angles().y, 0));
    forward = reference->forward();
    // A quarter turn of the level forward vector: (0, 0, 1) gives (1, 0, 0).
    right = Vec3(forward.z, 0, -forward.x);

    const float h = engine::Input::get_axis_raw("Horizontal");
    const float v = engine::Input::get_axis_raw("Vertical");
    // The velocity in the body's own axes, so z is the forward speed that walk() tests for
    // running.
    localvelocity = self.inverse_transform_direction(controller->velocity());

    const bool grounded = controller->is_grounded();
    // On the ground the walking path is taken even inside a ladder volume, so the player can step
    // away at its foot.
    if (climbladder && !grounded && canclimb)
        climb(v);
    else
        walk(h, v, grounded);

    // The rest of this frame still runs after destroy(); dead_ keeps a second Deadplayer from
    // being created.
    if (hitpoints <= 0 && !dead_) {
        // The body gives way to the dead player; it goes at the end of the frame.
        dead_ = true;
        if (Deadplayer) engine::instantiate(Deadplayer, self.position(), self.rotation());
        engine::destroy(&game_object());
    }

    if (engine::alive(mycamera)) {
        cameranewposition = mycamera->local_position();
        // Closes a share of the gap each frame: at 1/60 s that is 1/15, so going from 1.75 to 0.9
        // the first step reaches about 1.69.
        cameranewpositionY = engine::math::lerp(cameranewposition.y, cameranextposition, 4.0f * dt);
    }

    const float ground_speed = glm::length(localvelocity);
    for (engine::Animator* a : {weaponanimator, headanimator}) {
        if (!a) continue;
        a->set_bool("grounded", grounded);
        a->set_float("speed", ground_speed, dampTime, 0.1f);
    }

    if (engine::alive(mycamera) && cameranewposition.y != cameranewpositionY) {
        cameranewposition.y = cameranewpositionY;
        mycamera->set_local_position(cameranewposition);
    }

    controller->move(moveDirection * dt);
    const bool now_grounded = controller->is_grounded();
    land_and_take_off(now_grounded);
    prevGrounded = now_grounded;

    if (hitpoints < maxhitpoints) hitpoints += regen * dt;

    if (healthtext) {
        // Shows tenths of the hit points, with halves going to the even number: 25 shows 2 and 35
        // shows 4. lround() only converts a value that is already whole.
        const long shown = std::lround(engine::math::round_half_even(hitpoints / 10.0f));
        healthtext->set_text(std::to_string(shown));
    }
    // The flash grows as health drops: 1000 points give alpha 0, 250 give 0.75.
    if (painflashtexture) painflashtexture->cross_fade_alpha(1.0f - hitpoints / 1000.0f, 0.5f, false);
}
