/*
 * Loads a six-chamber cylinder one cartridge at a time and shows the loaded ones. setreload opens
 * the cylinder, loops once per cartridge and closes it, while after_rotation_step keeps redrawing
 * the cylinder from bulletactivator. That field is the number shown and currentammo the number
 * that counts; during a loading step the first runs one ahead.
 */
#include "weapons/family/revolver.h"

#include <algorithm>
#include <string>

NS_REGISTER(revolver) {
    RegisterFirearm(c);
    RegisterMagazine(c, {"reloadSound", "reloadAnim", "clipShell"});
    c.field("toreloadSound", &revolver::toreloadSound);
    c.field("reloadonceSound", &revolver::reloadonceSound);
    c.field("reloadlastSound", &revolver::reloadlastSound);
    c.field("bullet1", &revolver::bullet1);
    c.field("bullet2", &revolver::bullet2);
    c.field("bullet3", &revolver::bullet3);
    c.field("bullet4", &revolver::bullet4);
    c.field("bullet5", &revolver::bullet5);
    c.field("bullet6", &revolver::bullet6);
    c.field("bulletactivator", &revolver::bulletactivator);
    c.field("toreloadAnim", &revolver::toreloadAnim);
    c.field("reloadonceAnim", &revolver::reloadonceAnim);
    c.field("reloadlastAnim", &revolver::reloadlastAnim);
    c.field("reloadB1Anim", &revolver::reloadB1Anim);
    c.field("reloadB2Anim", &revolver::reloadB2Anim);
    c.field("reloadB3Anim", &revolver::reloadB3Anim);
    c.field("reloadB4Anim", &revolver::reloadB4Anim);
    c.field("reloadB5Anim", &revolver::reloadB5Anim);
    c.field("reloadB6Anim", &revolver::reloadB6Anim);
}

namespace {
// The chamber each loading step fills, in loading order (1-based), and so the cartridges shown when
// `n` are loaded: the first n of this order.
constexpr int kLoadOrder[revolver::kChambers] = {5, 6, 3, 4, 2, 1};
}  // namespace

void revolver::start() {
    if (currentammo > kChambers) {
        // More cartridges than chambers: the surplus goes back to the reserve, and the cylinder holds six.
        engine::Log::warning(game_object().name() + ": revolver with " + std::to_string(currentammo) +
                             " cartridges; the cylinder holds " + std::to_string(kChambers));
        // With 8 loaded and 10 in reserve, this leaves 6 and 12. It runs before Firearm::start, so
        // the base begins with the corrected counts.
        ammo += currentammo - kChambers;
        currentammo = kChambers;
    }
    Firearm::start();
}

void revolver::show_cylinder(int loaded) {
    engine::Transform* const chambers[kChambers] = {bullet1, bullet2, bullet3, bullet4, bullet5, bullet6};
    for (int i = 0; i < kChambers; ++i) {
        // The order is 1-based, hence the minus one. For loaded = 2, bullet5 and bullet6 show and
        // the other four are hidden.
        engine::Transform* b = chambers[kLoadOrder[i] - 1];
        if (b) b->game_object().set_active(i < loaded);
    }
}

void revolver::after_rotation_step() {
    // A value outside 0 to 6 leaves the cartridges as they are.
    if (bulletactivator >= 0 && bulletactivator <= kChambers) show_cylinder(bulletactivator);
}

void revolver::reload() {
    if (animating() || !canreload || isreloading) return;
    start_routine("setreload", setreload());
}

engine::Routine revolver::setreload() {
    begin_reload_flags();
    play_on(myAudioSource, toreloadSound);
    play_clip(toreloadAnim);
    const float opening = clip_length(toreloadAnim);
    co_await engine::wait_seconds(0.6f * opening);
    // The cylinder swings out and drops its cases; what is still loaded stays shown.
    start_routine("ejectshell", ejectshell(shellejectdelay));
    bulletactivator = currentammo;
    co_await engine::wait_seconds(0.4f * opening);
    // Listed in the same sequence as kLoadOrder, so the animation matches the cartridge that
    // appears. With 4 loaded, index 4 gives reloadB2Anim and bullet2 is the next one shown.
    const engine::AnimationClip* const clips[kChambers] = {reloadB5Anim, reloadB6Anim, reloadB3Anim,
                                                           reloadB4Anim, reloadB2Anim, reloadB1Anim};
    while (currentammo != clipSize && ammo > 0) {
        const engine::AnimationClip* clip = clips[std::clamp(bulletactivator, 0, kChambers - 1)];
        play_clip(clip);
        play_on(myAudioSource, reloadonceSound);
        // Raised before the wait so the cartridge is visible while it is pushed in. The counts
        // change only after the wait, so a step cut short costs the reserve nothing.
        bulletactivator += 1;
        co_await engine::wait_seconds(clip_length(clip));
        ammo -= 1;
        currentammo += 1;
        store_reserve();
    }
    // Closing runs whether the cylinder was filled or the reserve ran out first.
    play_on(myAudioSource, reloadlastSound);
    play_clip(reloadlastAnim);
    co_await engine::wait_seconds(clip_length(reloadlastAnim));
    end_reload_flags();
}
