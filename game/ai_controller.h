#pragma once
// "AI_Controller": the monster. It wanders between random waypoints at a slow walk, turns on the
// player who comes within its search range and is not hiding, walks at them for 3 s and then runs,
// gives up when the player gets out of range or hides, flees to a random waypoint when it is shot,
// and kills on contact (2.5 units): its attack, the death camera, 0.8 s later the hit sound and a
// camera shake, and 3 s after that the interface offers the run's one revive or shows game over.
//
// Where it walks is the target of the navigation follower on its object; the follower steers the
// agent and the character mover, whose two speed multipliers the monster sets.

#include "engine/anim/animator.h"
#include "engine/core/core.h"
#include "engine/nav/navcharacter.h"
#include "engine/nav/navfollower.h"
#include "engine/nav/navmeshagent.h"

class AI_Controller : public engine::Component {
public:
    static AI_Controller* instance;

    engine::NavMeshAgent* AI_Player = nullptr;
    engine::Animator* AIAnimator = nullptr;
    engine::NavFollower* Target = nullptr;          // found on the monster when it is created
    engine::Transform* WayPoint = nullptr;          // its children are the patrol waypoints
    engine::Transform* Player = nullptr;            // the object tagged "Player", found when created
    engine::Transform* DestinationPoint = nullptr;  // the current patrol waypoint
    int BadGuySearchRange = 0;                      // units
    engine::NavCharacter* TPS = nullptr;
    engine::GameObject* DeathCam = nullptr;
    engine::GameObject* HitSound = nullptr;  // its sound plays when it becomes active
    float dis = 0;                           // to DestinationPoint, this frame
    float disfromPlayer = 0;                 // to the player, this frame
    bool disfromPlayerCheck = false;         // chasing: the target is the player
    bool OneTimeAttackCheck = false;         // the chase has started and its run is scheduled
    bool PlayerDead = false;
    bool AttackHitRun = false;  // fleeing after a shot

    // Patrol: a random waypoint at a walk.
    void AssignTarget();
    // Shot: flee, running, to a random waypoint farther from the player than the monster is, whose
    // path keeps clear of the player.
    void GetHit();
    // A dialog opened: a chase ends and the monster walks off on its patrol, to a waypoint away from
    // the player.
    void BreakOffChase();
    // For `seconds` of game time (or until HoldOff(0)) the monster neither turns on the player nor kills.
    void HoldOff(float seconds);
    bool holding_off() const;
    // 3 s into a chase: run.
    void RunAttack();
    void WaitforAttack();
    void WaitForGameOver();
    // Brings the player back in the same scene.
    void OneMoreLife();

    void awake() override;
    void update() override;
    void on_destroy() override;

private:
    engine::Transform* RandomWayPoint() const;
    // A random waypoint farther from the player than the monster, reached without passing the
    // player; the farthest from the player when none is.
    engine::Transform* WayPointAwayFromPlayer() const;
    bool PathKeepsClearOfPlayer(engine::Transform* point) const;
    void SetDestination(engine::Transform* point);
    void SetSpeeds(float move, float anim);
    void SetAttack(bool on);
    void Trigger(const char* name);
    void EnableOwnAudio(bool on);

    double holdOffUntil_ = 0;  // game time
};
