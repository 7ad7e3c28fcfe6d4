/*
 * Adds a visible eight-cartridge belt and a second reload animation to the firearm base. After the
 * rotation step the belt is matched to the ammunition count and nextbullet is chosen; fire() then
 * hides or shows that cartridge as shots alternate with their animation.
 */
#include "weapons/family/machinegun.h"

#include <algorithm>

NS_REGISTER(machinegun) {
    RegisterFirearm(c);
    RegisterMagazine(c, {"clipShell"});
    c.field("reload2Sound", &machinegun::reload2Sound);
    c.field("reload2Anim", &machinegun::reload2Anim);
    c.field("bullet1", &machinegun::bullet1);
    c.field("bullet2", &machinegun::bullet2);
    c.field("bullet3", &machinegun::bullet3);
    c.field("bullet4", &machinegun::bullet4);
    c.field("bullet5", &machinegun::bullet5);
    c.field("bullet6", &machinegun::bullet6);
    c.field("bullet7", &machinegun::bullet7);
    c.field("bullet8", &machinegun::bullet8);
    c.field("nextbullet", &machinegun::nextbullet);
}

namespace {
void show(engine::Transform* t, bool on) {
    if (t) t->game_object().set_active(on);
}
}  // namespace

machinegun::machinegun() {
    recoil = 5;
    ready_crosshair_ = false;
}

// Positions count from 1; any other number gives null, which show() ignores.
engine::Transform* machinegun::belt(int i) const {
    engine::Transform* const all[] = {bullet1, bullet2, bullet3, bullet4, bullet5, bullet6, bullet7, bullet8};
    return i >= 1 && i <= 8 ? all[i - 1] : nullptr;
}

// A fixed 5 units a second, independent of the weapon's speed field.
float machinegun::retract_step() const {
    return 5 * engine::Time::delta_time();
}

void machinegun::after_rotation_step() {
    // The belt shows what is left: all eight from eight up; below seven, the cartridges past the count
    // go and the one at the count's end is the next to fire. Seven leaves the belt as it is.
    if (currentammo >= 8) {
        for (int i = 1; i <= 8; ++i) show(belt(i), true);
        nextbullet = nullptr;
        return;
    }
    if (currentammo == 7) return;
    // With 3 rounds left kept is 4: cartridges 5 to 8 are hidden and the fourth becomes
    // nextbullet. At 0 kept is 1, so the first needs its own line below.
    const int kept = std::max(currentammo, 0) + 1;  // cartridges 1 .. kept stay as they are
    for (int i = kept + 1; i <= 8; ++i) show(belt(i), false);
    if (currentammo <= 0) show(bullet1, false);
    nextbullet = belt(kept);
}

void machinegun::fire() {
    // A call during an animation fires nothing and only puts the cartridge back, so the animation
    // sets the rate of fire.
    if (animating()) {
        show(nextbullet, true);
        return;
    }
    show(nextbullet, false);
    start_routine("flashthemuzzle", flashthemuzzle());
    kick(-0.05f, 0.05f);
    shoot_rays();
    play_shot_sound(fireAudioSource, 0.9f + 0.2f * engine::Random::value());
    play_fire_anim(fireAnim);
    currentammo -= 1;
    eject_case();
    if (currentammo <= 0) reload();
}

void machinegun::reload() {
    if (animating() || !canreload || isreloading) return;
    // An empty gun with 50 in reserve uses the full reload; 3 rounds loaded, or a reserve of 5,
    // selects the short one.
    const bool short_belt = (currentammo >= 1 && currentammo <= 6) || ammo < 6;
    const engine::AnimationClip* clip = short_belt ? reload2Anim : reloadAnim;
    const float t = clip_length(clip);
    start_routine("setreload", setreload(t, 0.35f));
    play_on(myAudioSource, short_belt ? reload2Sound : reloadSound);
    play_clip(clip);
}
