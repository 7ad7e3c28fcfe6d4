#pragma once
// The player's settings: stored keys of whole numbers, each with its range and the value a key never
// written stands for, and how each one changes the running game (the music and effects volumes, the
// look speed of the mouse and gamepad and of the touch look pad, the vertical look's direction, the
// graphics quality's render scale, lights and particles).
//
//   GameSettings::set(GameSettings::Id::EffectsVolume, 40);  // stores 40 and applies it at once
//   int q = GameSettings::get(GameSettings::Id::Quality);   // 2 until written, on the desktop

#include <array>
#include <string>

#include "engine/render/renderquality.h"

class GameSettings {
public:
    enum class Id {
        MusicVolume,
        EffectsVolume,
        LookSensitivity,
        TouchSensitivity,
        InvertLook,
        Vibration,
        Quality
    };
    static constexpr int kCount = 7;

    struct Spec {
        Id id;
        const char* key;  // the stored key's spelling
        int min, max;
        int step;  // one press of - or +
    };
    static const std::array<Spec, kCount>& specs();
    static const Spec& spec(Id id);

    // The value a key never written stands for: volumes and sensitivities 100, InvertLook 0,
    // Vibration 1, Quality 2 on the desktop and 1 on a phone.
    static int fallback(Id id);
    // The stored value brought into its range, or the fallback when the key was never written.
    static int get(Id id);
    // Stores `value` brought into its range and applies the settings.
    static void set(Id id, int value);
    // Moves a setting by `steps` of its step (wrapping for the quality's three levels and the
    // two-valued ones).
    static void change(Id id, int steps);

    // The music volume as heard: 0 while the menu's music toggle ("MenuSound" = 1) mutes it.
    // Writing MusicVolume keeps the toggle in agreement: 0 mutes, any other value unmutes.
    static int music_heard();

    // Applies every stored setting to the running engine: safe to repeat.
    static void apply();
    // What a quality level (0 low, 1 medium, 2 high) asks of the renderer.
    static engine::RenderQuality quality(int level);
    // "75 %", "ON", "HIGH": a value as the settings panel shows it.
    static std::string describe(Id id, int value);

private:
    static bool phone();
};
