#pragma once
// Sources of input. A source reports the raw axis values it drives and the buttons it holds; the
// input system combines every source (largest absolute axis value; a button is held when any
// source holds it). Scripts and on-screen controls are sources now; keyboard, mouse and gamepad
// join them in the desktop build.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class InputSystem;

// What a source hands over when the sources are combined.
class InputReport {
public:
    virtual ~InputReport() = default;
    virtual void axis(std::string_view name, float value) = 0;
    virtual void button(std::string_view name) = 0;
};

class InputSource {
public:
    InputSource() = default;
    virtual ~InputSource();
    InputSource(const InputSource&) = delete;
    InputSource& operator=(const InputSource&) = delete;

    // Start of a frame, before the sources are combined: a source that gathers movement between
    // frames (a drag) publishes it here.
    virtual void begin_frame() {}
    virtual void report(InputReport& out) const = 0;
    // Whether a finger on the screen drives it (the look pad); the input system may scale the axes
    // of touch sources and of the others (keyboard, mouse, gamepad, scripts) differently.
    virtual bool touch() const { return false; }

protected:
    // Tells the input system that this source's values changed, so that the next read combines the
    // sources again. Call after every change.
    void changed();

private:
    friend class InputSystem;
    InputSystem* system_ = nullptr;
};

// A source whose values code sets: scripts and on-screen controls.
class InputChannel : public InputSource {
public:
    // Raw value of an axis, held until set again.
    void set_axis(std::string_view name, float value);
    // Holds or releases a button. A button released in the frame it was pressed in (or before the
    // frame that follows the press has begun) stays held until the next frame begins, so that every
    // press is held for at least one frame.
    void set_button(std::string_view name, bool held);
    // Held for exactly one frame: held and down in this frame, released when the next one begins.
    void tap(std::string_view name);
    // Releases every button at once and sets every axis to 0.
    void clear();

    float axis(std::string_view name) const;
    bool button(std::string_view name) const;

    void begin_frame() override;
    void report(InputReport& out) const override;

private:
    struct Button {
        bool held = false;
        bool release_pending = false;
        int64_t pressed_frame = 0;  // the frame the press counts for
    };
    std::map<std::string, float, std::less<>> axes_;
    std::map<std::string, Button, std::less<>> buttons_;
};

}  // namespace engine
