/*
 * Runs a small state machine once a frame: update measures the distances to the current waypoint
 * and to the player, then patrols, chases or lets a flight finish. Movement is ordered indirectly,
 * by giving the navigation follower a target and setting two speed multipliers. A few flags carry
 * the state from frame to frame, and GetHit and BreakOffChase change the same flags from outside
 * update. A kill starts a timed chain, from update to WaitforAttack to WaitForGameOver, and
 * OneMoreLife undoes its effects.
 */
#include "game/ai_controller.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/audio/audiosource.h"
#include "engine/nav/navmeshsystem.h"
#include "game/_gamemanager.h"
#include "game/camerashake.h"
#include "game/ui_manager.h"

AI_Controller* AI_Controller::instance = nullptr;

// The strings given to invoke and cancel_invoke below are operation names from this list, so a
// renamed operation must change in both places.
NS_REGISTER(AI_Controller) {
    c.field("AI_Player", &AI_Controller::AI_Player);
    c.field("AIAnimator", &AI_Controller::AIAnimator);
    c.field("Target", &AI_Controller::Target);
    c.field("WayPoint", &AI_Controller::WayPoint);
    c.field("Player", &AI_Controller::Player);
    c.field("DestinationPoint", &AI_Controller::DestinationPoint);
    c.field("BadGuySearchRange", &AI_Controller::BadGuySearchRange);
    c.field("TPS", &AI_Controller::TPS);
    c.field("DeathCam", &AI_Controller::DeathCam);
    c.field("HitSound", &AI_Controller::HitSound);
    c.field("dis", &AI_Controller::dis);
    c.field("disfromPlayer", &AI_Controller::disfromPlayer);
    c.field("disfromPlayerCheck", &AI_Controller::disfromPlayerCheck);
    c.field("OneTimeAttackCheck", &AI_Controller::OneTimeAttackCheck);
    c.field("PlayerDead", &AI_Controller::PlayerDead);
    c.field("AttackHitRun", &AI_Controller::AttackHitRun);
    c.op("AssignTarget", &AI_Controller::AssignTarget);
    c.op("GetHit", &AI_Controller::GetHit);
    c.op("RunAttack", &AI_Controller::RunAttack);
    c.op("WaitforAttack", &AI_Controller::WaitforAttack);
    c.op("WaitForGameOver", &AI_Controller::WaitForGameOver);
    c.op("OneMoreLife", &AI_Controller::OneMoreLife);
}

namespace {
constexpr float kPatrolMove = 0.5f;
constexpr float kPatrolAnim = 0.7f;
constexpr float kRunMove = 0.7f;
constexpr float kRunAnim = 0.7f;
constexpr float kRunAfter = 3.0f;      // a chase walks this long before it runs
constexpr float kArrived = 0.5f;       // closer than this to its waypoint, the monster draws another
constexpr float kKillDistance = 2.5f;  // at this distance or closer the monster kills
constexpr float kHitSoundAfter = 0.8f;
// Counted from the hit sound, not from the kill: the panel comes 0.8 + 3.0 = 3.8 s after the kill.
constexpr float kPanelAfterHit = 3.0f;
// A fleeing monster's path keeps at least this far from the player (units, on the ground).
constexpr float kFleeClearance = kKillDistance + 1.5f;

// Leaves out height, so a slope between two points does not count. The distances in update do
// include height.
float GroundDistance(engine::math::Vec3 a, engine::math::Vec3 b) {
    return engine::math::distance(engine::math::Vec3(a.x, 0, a.z), engine::math::Vec3(b.x, 0, b.z));
}

// Distance on the ground from `p` to the segment from `a` to `b`.
float SegmentDistance(engine::math::Vec3 p, engine::math::Vec3 a, engine::math::Vec3 b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float l2 = dx * dx + dz * dz;
    // Projects p on the segment as a share t of its length. On the ground, with p (3, 4), a (0, 0)
    // and b (10, 0), t is 30 / 100 = 0.3, the nearest point is (3, 0) and the distance 4. A
    // segment of no length takes t = 0, which avoids a division by zero.
    float t = l2 > 0 ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / l2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return GroundDistance(p, engine::math::Vec3(a.x + t * dx, 0, a.z + t * dz));
}

engine::Transform* FindPlayer() {
    engine::GameObject* o = engine::find_with_tag("Player");
    return o ? &o->transform() : nullptr;
}
}  // namespace

void AI_Controller::awake() {
    instance = this;
    // Only drawing reads the monster's limbs: a headless run need not pose them every frame.
    if (engine::alive(AIAnimator)) AIAnimator->defer_mesh_pose = true;
    // The follower must be found before AssignTarget, which hands it the first waypoint.
    Target = get_component<engine::NavFollower>();
    Player = FindPlayer();
    AssignTarget();
}

void AI_Controller::on_destroy() {
    // Another monster may have woken since and taken the pointer; it must not be cleared then.
    if (instance == this) instance = nullptr;
}

// Null when there are no waypoints. SetDestination ignores a null, so the monster then keeps the
// destination it had.
engine::Transform* AI_Controller::RandomWayPoint() const {
    if (!engine::alive(WayPoint) || WayPoint->child_count() == 0) return nullptr;
    const int n = static_cast<int>(WayPoint->child_count());
    // The upper bound must be one the draw leaves out: with 4 children the valid indices are 0 to
    // 3.
    return WayPoint->child(static_cast<size_t>(engine::Random::range(0, n)));
}

void AI_Controller::SetSpeeds(float move, float anim) {
    if (!engine::alive(TPS)) return;
    TPS->move_speed_multiplier = move;
    TPS->anim_speed_multiplier = anim;
}

void AI_Controller::SetAttack(bool on) {
    if (engine::alive(AIAnimator)) AIAnimator->set_bool("Attack", on);
}

void AI_Controller::Trigger(const char* name) {
    if (engine::alive(AIAnimator)) AIAnimator->set_trigger(name);
}

void AI_Controller::EnableOwnAudio(bool on) {
    if (auto* source = get_component<engine::AudioSource>()) source->set_enabled(on);
}

// Sets the waypoint and the follower's target together. A chase changes only the follower, so
// DestinationPoint, and with it dis, still refers to the last waypoint while the monster follows
// the player.
void AI_Controller::SetDestination(engine::Transform* point) {
    if (!point) return;
    DestinationPoint = point;
    if (engine::alive(Target)) Target->set_target(point);
}

// Player must be alive here; WayPointAwayFromPlayer checks that before it calls.
bool AI_Controller::PathKeepsClearOfPlayer(engine::Transform* point) const {
    const engine::math::Vec3 player = Player->position();
    std::vector<engine::math::Vec3> corners;
    const engine::NavMeshSystem* nav = engine::NavMeshSystem::current();
    // Without a navigation mesh or a path, the straight line to the waypoint is tested instead.
    if (!nav || !nav->calculate_path(transform().position(), point->position(), &corners) || corners.empty())
        corners = {transform().position(), point->position()};
    for (size_t i = 0; i + 1 < corners.size(); ++i)
        if (SegmentDistance(player, corners[i], corners[i + 1]) < kFleeClearance) return false;
    // A path of a single corner has no segment for the loop to test, so the last corner is tested
    // as a point.
    return SegmentDistance(player, corners.back(), corners.back()) >= kFleeClearance;
}

engine::Transform* AI_Controller::WayPointAwayFromPlayer() const {
    if (!engine::alive(Player)) return RandomWayPoint();
    if (!engine::alive(WayPoint) || WayPoint->child_count() == 0) return nullptr;
    const engine::math::Vec3 player = Player->position();
    const float now = GroundDistance(transform().position(), player);
    std::vector<engine::Transform*> away;
    engine::Transform* farthest = nullptr;
    // Below any distance, so the first waypoint is taken as farthest even if the player stands on
    // it.
    float best = -1;
    for (size_t i = 0; i < WayPoint->child_count(); ++i) {
        engine::Transform* p = WayPoint->child(i);
        const float d = GroundDistance(p->position(), player);
        if (d > best) best = d, farthest = p;
        // The path is computed only for waypoints that pass the cheap distance test. With the
        // monster 6 units from the player and waypoints at 4, 9 and 20, only the last two are
        // tried. A monster closer than 4 units fails on any path that starts where it stands, and
        // the farthest waypoint is returned.
        if (d > now && PathKeepsClearOfPlayer(p)) away.push_back(p);
    }
    if (away.empty()) return farthest;
    return away[static_cast<size_t>(engine::Random::range(0, static_cast<int>(away.size())))];
}

void AI_Controller::AssignTarget() {
    SetAttack(false);
    SetSpeeds(kPatrolMove, kPatrolAnim);
    SetDestination(RandomWayPoint());
}

void AI_Controller::GetHit() {
    Trigger("GetHit");
    SetDestination(WayPointAwayFromPlayer());
    // The "Attack" flag goes with the run speeds, in flight as in a chase; patrolling clears it.
    SetAttack(true);
    SetSpeeds(kRunMove, kRunAnim);
    // Keeps update from replacing the flight with a patrol when the player is out of range;
    // cleared on arrival.
    AttackHitRun = true;
}

void AI_Controller::BreakOffChase() {
    // Does nothing unless a chase is on, and leaves the kill sequence alone once it has begun.
    if (!disfromPlayerCheck || PlayerDead) return;
    // A run still pending would otherwise fire in a new chase begun within the 3 s and make it run
    // too early.
    cancel_invoke("RunAttack");
    SetAttack(false);
    SetSpeeds(kPatrolMove, kPatrolAnim);
    SetDestination(WayPointAwayFromPlayer());
    disfromPlayerCheck = false;
    OneTimeAttackCheck = false;
    AttackHitRun = false;
}

void AI_Controller::HoldOff(float seconds) {
    // The latest call wins, even when it ends sooner. With 0 the end is the present moment, and
    // the strict comparison in holding_off makes that false at once.
    holdOffUntil_ = engine::Time::time_precise() + static_cast<double>(seconds);
}

bool AI_Controller::holding_off() const {
    return engine::Time::time_precise() < holdOffUntil_;
}

void AI_Controller::RunAttack() {
    // The chase may have ended since the call was scheduled; the flag is then clear and the
    // monster keeps walking.
    if (!OneTimeAttackCheck) return;
    SetAttack(true);
    SetSpeeds(kRunMove, kRunAnim);
}

void AI_Controller::update() {
    // Time stands still (a full-screen advertisement, an end panel): so does the monster.
    if (engine::Time::time_scale() == 0.0f) return;
    // A player replaced by its dead copy is gone; the monster then goes on without one.
    if (!engine::alive(Player)) Player = FindPlayer();
    const engine::math::Vec3 here = transform().position();
    // Without a destination this is 0, which counts as arrived, so the patrol branches draw a
    // waypoint. A missing player is infinitely far, so neither the search range nor the kill
    // distance can match.
    dis = engine::alive(DestinationPoint) ? engine::math::distance(here, DestinationPoint->position()) : 0.0f;
    disfromPlayer = engine::alive(Player) ? engine::math::distance(here, Player->position())
                                          : std::numeric_limits<float>::infinity();

    _GameManager* gm = _GameManager::instance;
    const bool hiding = gm && gm->PlayerHide;
    // Held off (a dialog is open, or was just answered), the monster behaves as if the player were
    // out of its sight and reach.
    const bool held = holding_off();
    if (hiding) {
        // True only in the first frame after a chase, so the patrol is assigned once and not
        // redrawn each frame.
        if (disfromPlayerCheck) {
            SetAttack(false);
            AssignTarget();
            disfromPlayerCheck = false;
            OneTimeAttackCheck = false;
        }
        if (dis < kArrived) AssignTarget();
    } else if (!held && disfromPlayer < static_cast<float>(BadGuySearchRange)) {
        // Chase start: the follower turns to the player at once, at the speed already set, and
        // RunAttack raises it later.
        if (!OneTimeAttackCheck) {
            if (engine::alive(Target)) Target->set_target(Player);
            disfromPlayerCheck = true;
            OneTimeAttackCheck = true;
            invoke("RunAttack", kRunAfter);
        } else if (dis < kArrived) {
            // After a shot in mid-chase the follower heads for the flight's waypoint while this
            // flag stays set, which keeps the player from being targeted again. Arriving there
            // clears it, and the next frame in range starts a new chase.
            OneTimeAttackCheck = false;
        }
    } else {
        // A flight keeps its waypoint and speed until it arrives. If a shot had interrupted a
        // chase, the chase flags are cleared here in the frame after the arrival.
        if (disfromPlayerCheck && !AttackHitRun) {
            SetAttack(false);
            AssignTarget();
            disfromPlayerCheck = false;
            OneTimeAttackCheck = false;
        }
        if (dis < kArrived) {
            AssignTarget();
            AttackHitRun = false;
        }
    }

    // PlayerDead lets the sequence start once, although the player stays within reach in the
    // following frames.
    if (!held && disfromPlayer <= kKillDistance && !PlayerDead) {
        Ui_manager* ui = Ui_manager::instance;
        if (ui) ui->HideControls();
        if (engine::alive(AI_Player)) AI_Player->set_stopped(true);
        Trigger("ActualAttack");
        SetShown(DeathCam, true);
        if (gm) SetShown(gm->Player, false);
        if (ui) ui->CancelInovke();
        invoke("WaitforAttack", kHitSoundAfter);
        PlayerDead = true;
    }
}

void AI_Controller::WaitforAttack() {
    SetShown(HitSound, true);
    // The pointer is null until a shake component has woken.
    if (CameraShake::instance) CameraShake::instance->DoShake();
    invoke("WaitForGameOver", kPanelAfterHit);
}

void AI_Controller::WaitForGameOver() {
    if (Ui_manager* ui = Ui_manager::instance) {
        // Chooses between the final game over and the offer of another life.
        if (ui->onelifeCheck)
            ui->GameOverDialog();
        else
            SetShown(ui->Extralife, true);
    }
    EnableOwnAudio(false);
}

void AI_Controller::OneMoreLife() {
    if (Ui_manager* ui = Ui_manager::instance) ui->ShowControls();
    if (engine::alive(AI_Player)) AI_Player->set_stopped(false);
    if (_GameManager* gm = _GameManager::instance) SetShown(gm->Player, true);
    SetShown(DeathCam, false);
    PlayerDead = false;
    // Hidden again so that the next kill can make it active, which is what plays the sound.
    SetShown(HitSound, false);
    EnableOwnAudio(true);
    Trigger("givelive");
    AssignTarget();
}
