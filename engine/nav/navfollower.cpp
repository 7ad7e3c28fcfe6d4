/*
 * Steers once per frame: the destination goes to the agent first, because that call may plan a new
 * path, and the path and distance checks then read the result.
 */
#include "engine/nav/navfollower.h"

#include "engine/core/core.h"
#include "engine/nav/navcharacter.h"
#include "engine/nav/navmeshagent.h"

namespace engine {

void NavFollower::awake() {
    if (!agent) agent = get_component<NavMeshAgent>();
    if (!character) character = get_component<NavCharacter>();
}

void NavFollower::update() {
    if (!alive(agent)) return;
    if (alive(target)) agent->set_destination(target->position());
    if (!alive(character)) return;
    // Standing still goes through move() with zero velocity, so gravity and the animator keep
    // running.
    if (agent->has_path() && agent->remaining_exceeds(agent->stopping_distance))
        character->move(agent->desired_velocity());
    else
        character->stand();
}

NS_REGISTER_AS(engine::NavFollower, "NavFollower") {
    c.field("target", &NavFollower::target);
    c.field("agent", &NavFollower::agent);
    c.field("character", &NavFollower::character);
}

}  // namespace engine
