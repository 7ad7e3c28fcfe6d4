/*
 * Keeps the settings as whole numbers in the stored preferences and pushes them into the engine. A
 * table gives each setting's key, range and step; get and set both clamp to it, and set ends in
 * apply, which sends the audio, look and quality values out again. The music volume is also tied
 * to the menu's mute key, which music_heard takes into account.
 */
#include "game/gamesettings.h"

#include <algorithm>

#include "engine/audio/audiolistener.h"
#include "engine/input/inputsystem.h"
#include "engine/render/renderworld.h"
#include "engine/storage/prefs.h"
#include "game/storedkeys.h"

namespace {

using Id = GameSettings::Id;

// Entries must stand in the order of the Id enum, because spec uses the id as an index. A changed
// key spelling would lose the values players have stored.
constexpr std::array<GameSettings::Spec, GameSettings::kCount> kSpecs = {{
    {Id::MusicVolume, "MusicVolume", 0, 100, 10},
    {Id::EffectsVolume, "EffectsVolume", 0, 100, 10},
    {Id::LookSensitivity, "LookSensitivity", 25, 400, 25},
    {Id::TouchSensitivity, "TouchSensitivity", 25, 400, 25},
    {Id::InvertLook, "InvertLook", 0, 1, 1},
    {Id::Vibration, "Vibration", 0, 1, 1},
    {Id::Quality, "Quality", 0, 2, 1},
}};

}  // namespace

const std::array<GameSettings::Spec, GameSettings::kCount>& GameSettings::specs() {
    return kSpecs;
}

const GameSettings::Spec& GameSettings::spec(Id id) {
    return kSpecs[static_cast<size_t>(id)];
}

bool GameSettings::phone() {
#if defined(__ANDROID__)
    return true;
#else
    return false;
#endif
}

// These values are returned without clamping, so each must lie within its setting's range.
int GameSettings::fallback(Id id) {
    switch (id) {
        case Id::InvertLook:
            return 0;
        case Id::Vibration:
            return 1;
        case Id::Quality:
            return phone() ? 1 : 2;
        default:
            return 100;
    }
}

int GameSettings::get(Id id) {
    const Spec& s = spec(id);
    // Tells a key never written from a stored 0, which is a valid value such as a silent volume.
    if (!engine::Prefs::has_key(s.key)) return fallback(id);
    return std::clamp(static_cast<int>(engine::Prefs::get_int(s.key)), s.min, s.max);
}

void GameSettings::set(Id id, int value) {
    const Spec& s = spec(id);
    value = std::clamp(value, s.min, s.max);
    engine::Prefs::set_int(s.key, value);
    if (id == Id::MusicVolume) engine::Prefs::set_int(keys::MenuSound, value == 0 ? 1 : 0);
    apply();
}

void GameSettings::change(Id id, int steps) {
    const Spec& s = spec(id);
    const int span = s.max - s.min + 1;
    // Starts from what is heard: with 70 stored but muted, one press of + gives 10, not 80, and
    // set then unmutes.
    int v = id == Id::MusicVolume ? music_heard() : get(id);
    // The second remainder keeps the result from going negative: quality 0 with one step down
    // gives (-1 + 3) % 3 = 2.
    if (span <= 3) {
        // A choice of two or three: every press goes round them.
        v = s.min + (((v - s.min + steps) % span) + span) % span;
    } else {
        // Stops at the ends: 390 plus a step of 25 gives 400, not 415.
        v = std::clamp(v + steps * s.step, s.min, s.max);
    }
    set(id, v);
}

int GameSettings::music_heard() {
    return engine::Prefs::get_int(keys::MenuSound) == 1 ? 0 : get(Id::MusicVolume);
}

engine::RenderQuality GameSettings::quality(int level) {
    engine::RenderQuality q;
    switch (std::clamp(level, 0, 2)) {
        case 0:
            q.render_scale = 0.5f;
            q.pixel_lights = 2;
            q.particle_budget = 0.35f;
            break;
        case 1:
            q.render_scale = 0.75f;
            q.pixel_lights = 4;
            q.particle_budget = 0.65f;
            break;
        default:
            break;  // full scale, every light, every particle
    }
    return q;
}

// The input system and the render world may not exist yet. Their settings are then skipped, and a
// later call must apply them.
void GameSettings::apply() {
    engine::AudioListener::set_music_volume(static_cast<float>(music_heard()) / 100.0f);
    engine::AudioListener::set_effects_volume(static_cast<float>(get(Id::EffectsVolume)) / 100.0f);
    if (engine::InputSystem* in = engine::InputSystem::find()) {
        const float device = static_cast<float>(get(Id::LookSensitivity)) / 100.0f;
        const float touch = static_cast<float>(get(Id::TouchSensitivity)) / 100.0f;
        // The sign goes on both vertical scales, so inverting affects touch as well as mouse and
        // gamepad.
        const float vertical = get(Id::InvertLook) ? -1.0f : 1.0f;
        in->set_axis_scale("Mouse X", device, touch);
        in->set_axis_scale("Mouse Y", device * vertical, touch * vertical);
    }
    if (engine::RenderWorld* world = engine::RenderWorld::current())
        world->set_quality(quality(get(Id::Quality)));
}

std::string GameSettings::describe(Id id, int value) {
    switch (id) {
        case Id::InvertLook:
        case Id::Vibration:
            return value ? "ON" : "OFF";
        case Id::Quality:
            // Levels outside 0 to 2 read as the nearest one, matching the clamp in quality.
            return value <= 0 ? "LOW" : (value == 1 ? "MEDIUM" : "HIGH");
        default:
            return std::to_string(value) + " %";
    }
}
