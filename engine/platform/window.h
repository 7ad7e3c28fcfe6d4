#pragma once
// The desktop build's window with its OpenGL context (SDL2). The context is OpenGL 3.3 core, or
// OpenGL ES 3.0 where only that is offered; it is current on the calling thread while the window
// lives. With `offscreen` the window is hidden and, unless SDL_VIDEODRIVER names a driver, SDL's
// offscreen one (EGL, no display needed); the same in every other way.

#include <memory>
#include <string>

#include "engine/core/status.h"

namespace engine {

struct WindowOptions {
    std::string title = "Nightshore";
    int width = 1280, height = 720;  // the window's size (screen coordinates)
    bool fullscreen = false;         // desktop-sized full screen
    bool resizable = true;
    bool vsync = true;
    bool offscreen = false;
};

class Window {
public:
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Whether a window can be opened here: there is a display, or SDL_VIDEODRIVER names a driver
    // (the offscreen one in tests). A fault tells what is missing.
    static Status available();
    // Opens the window and makes its context current; fails with the reason when either cannot be made.
    static Result<std::unique_ptr<Window>> open(const WindowOptions& options);

    // Shows the frame drawn into the back buffer (waiting for the display with vsync).
    void swap();
    // Pixels of the drawable (larger than the window on high-density screens).
    void drawable_size(int* width, int* height) const;
    // Screen coordinates of the window, in which mouse events come.
    void size(int* width, int* height) const;
    void set_fullscreen(bool on);
    bool fullscreen() const;
    bool minimized() const;
    // What SDL's event records call the window.
    unsigned id() const;
    // "x11", "wayland", "offscreen", ...
    std::string video_driver() const;
    // "OpenGL 3.3 core" or "OpenGL ES 3.0".
    const std::string& context_kind() const;
    // The SDL_Window, for the event pump and the platform handler (never SDL in headers).
    void* native() const;

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
