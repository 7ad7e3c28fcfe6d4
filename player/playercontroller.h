#pragma once
// "playercontroller": the player's body. Turns the controls into movement of the capsule mover
// (walking, running, crouching, jumping, falling, climbing ladders), owns the hit points (damage,
// regeneration, fall damage, the health text and the pain flash, death), plays the body's sounds
// and drives the weapon holder's and the head's animators ("jump", "grounded", "speed").

#include <string>
#include <vector>

#include "engine/audio/audioclip.h"
#include "engine/core/core.h"

namespace engine {
class Animator;
class AudioSource;
class CharacterController;
class RawImage;
class Text;
}  // namespace engine

class playerrotate;
class WeaponHider;

class playercontroller : public engine::Component {
public:
    // Tuning.
    float jumpHeight = 2;      // upward speed at a jump, units per second
    float jumpinterval = 1.5;  // seconds after a jump, and after the last airborne frame
    float nextjump = 1.2;      // game time from which the next jump is allowed
    float maxhitpoints = 1000;
    float hitpoints = 1000;
    float regen = 100;  // hit points per second while below maxhitpoints
    float gravity = 20;
    float normalspeed = 4;
    float runspeed = 8;
    float crouchspeed = 1;
    float crouchHeight = 1;
    float normalHeight = 2;
    float camerahighposition = 1.75;
    float cameralowposition = 0.9;
    float dampTime = 2;
    float climbspeed = 2;
    float falldamage = 0;    // per second of air time; 0: no fall damage
    float falltreshold = 2;  // seconds of air time above which landing hurts
    bool respondstoInput = true;
    bool canclimb = true;
    bool canrun = true;
    bool canrun2 = true;
    engine::LayerMask mask;  // what counts as a ceiling for crouching and standing up

    // Set in the scene.
    engine::Transform* mycamera = nullptr;       // its height is eased; its world yaw steers walking
    engine::GameObject* recoilCamera = nullptr;  // carries camerarotate
    engine::GameObject* weaponroot = nullptr;
    engine::GameObject* head = nullptr;
    const engine::Template* Deadplayer = nullptr;
    engine::Text* healthtext = nullptr;
    engine::RawImage* painflashtexture = nullptr;
    std::vector<const engine::AudioClip*> hurtsounds;  // slot 0 holds the last one played
    engine::AudioSource* myAudioSource = nullptr;      // loops: steps, climbing
    engine::AudioSource* myAudioSource2 = nullptr;     // one-shots: hurt, take-off, landing
    const engine::AudioClip* walkloop = nullptr;
    const engine::AudioClip* runloop = nullptr;
    const engine::AudioClip* crouchloop = nullptr;
    const engine::AudioClip* climbloop = nullptr;
    const engine::AudioClip* jumpclip = nullptr;
    const engine::AudioClip* landclip = nullptr;
    // On ground tagged "wood" (planks, decks), the walking and running loops are these when set.
    const engine::AudioClip* walkwoodloop = nullptr;
    const engine::AudioClip* runwoodloop = nullptr;

    // Found when created.
    engine::Transform* reference = nullptr;  // an empty object that carries the walking yaw
    engine::Animator* weaponanimator = nullptr;
    engine::Animator* headanimator = nullptr;
    engine::CharacterController* controller = nullptr;
    playerrotate* rotatescript = nullptr;
    engine::Component* inventory = nullptr;  // the body's "weaponselector", when there is one

    // Run-time state.
    float speed = 0;
    bool crouching = false;
    bool running = false;
    engine::math::Vec3 forward{0, 0, 1};
    engine::math::Vec3 right{1, 0, 0};
    engine::math::Vec3 targetDirection{0.0f};
    engine::math::Vec3 targetVelocity{0.0f};
    engine::math::Vec3 moveDirection{0.0f};  // units per second handed to the mover
    engine::math::Vec3 localvelocity{0.0f};
    engine::math::Vec3 addVector{0.0f};  // pull towards the ladder's line
    float cameranextposition = 0;
    float cameranewpositionY = 0;
    engine::math::Vec3 cameranewposition{0.0f};
    float airTime = 0;
    bool prevGrounded = false;
    bool jumped = false;  // this frame's grounded step started a jump
    float nextcheck = 0;  // no landing sound before this game time
    // Written by the ladder volume.
    bool climbladder = false;
    engine::math::Vec3 ladderposition{0.0f};
    engine::math::Vec3 ladderforward{0.0f};
    engine::math::Vec3 climbdirection{0.0f};

    void Damage(float damage);
    void crouchcheck();

    // The body was put somewhere by code (a teleport): the fall so far is forgotten, and a body put
    // on the ground stays on it.
    void placed(bool grounded);

    void awake() override;
    void start() override;
    void update() override;

private:
    void find_inventory();
    void set_hideweapons(bool hide);
    void set_animators_bool(const char* name, bool value);
    void climb(float v);
    void walk(float h, float v, bool grounded);
    bool on_wood() const;
    void grounded_step();
    void footsteps();
    void land_and_take_off(bool grounded);
    float moving_ratio() const;

    WeaponHider* hider_ = nullptr;  // the component of the body that hides the weapon
    engine::Component* hider_owner_ = nullptr;
    bool dead_ = false;
};
