/*
 * Splits a strike into an immediate part and a delayed one. melee() starts the sound and a random
 * clip, then hands over to firedelayed(), which asks the ray firer for the hit once the delay is
 * over. A playing animation blocks a new strike, so strikes do not overlap.
 */
#include "weapons/family/meleeweapon.h"

#include "common/shared.h"

NS_REGISTER(meleeWeapon) {
    c.field("attackSound", &meleeWeapon::attackSound);
    c.field("myAudioSource", &meleeWeapon::myAudioSource);
    c.field("attackAnims", &meleeWeapon::attackAnims);
    c.field("rayfirer", &meleeWeapon::rayfirer);
    c.field("weaponfirer", &meleeWeapon::weaponfirer);
    c.field("myanimation", &meleeWeapon::myanimation);
    c.field("firedelay", &meleeWeapon::firedelay);
    c.op("melee", &meleeWeapon::melee);
}

void meleeWeapon::awake() {
    myanimation = get_component<engine::Animation>();
    if (rayfirer) weaponfirer = rayfirer->game_object().get_component<raycastfire>();
}

void meleeWeapon::melee() {
    if (myanimation && myanimation->is_playing()) return;
    const int i = engine::Random::range(0, static_cast<int>(attackAnims.size()));
    if (myAudioSource) {
        myAudioSource->set_clip(attackSound);
        myAudioSource->pitch = RandomPitch();
        myAudioSource->play();
    }
    // No index is valid in an empty list, and an entry may be null; in both cases the strike goes
    // on with its sound and hit but no clip.
    if (myanimation && i < static_cast<int>(attackAnims.size()) && attackAnims[i])
        myanimation->play(attackAnims[i]);
    start_routine("firedelayed", firedelayed(firedelay));
}

engine::Routine meleeWeapon::firedelayed(float waitTime) {
    co_await engine::wait_seconds(waitTime);
    // Covers a `rayfirer` that was set, or gained its component, after awake() had looked.
    if (!weaponfirer && rayfirer) weaponfirer = rayfirer->game_object().get_component<raycastfire>();
    if (weaponfirer) weaponfirer->fireMelee();
}
