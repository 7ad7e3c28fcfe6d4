#pragma once
// "SdlLibrary": SDL2, loaded when a window, a gamepad or the system's folder for preferences is
// first needed rather than with the program. SDL and the forty-odd libraries it needs (X11,
// Wayland, the sound servers) were most of the dynamic linker's work at every start, and a
// headless run uses none of it. The package still depends on libsdl2: the library is looked up by
// its soname, libSDL2-2.0.so.0.
//
// A file that calls SDL includes this header instead of <SDL.h>; its SDL_Foo(...) calls then go
// through the loaded library. Code that can run before any window asks first:
//
//   if (!SdlLibrary::get()) return Status::fail(SdlLibrary::why());
//   SDL_InitSubSystem(SDL_INIT_VIDEO);     // the library's, now loaded
//
// The rest (events, gamepads) runs only while a window is open, so the library is there.

#include <SDL.h>

#include <string>

#include "engine/core/status.h"

// Every SDL function the engine calls.
#define NS_SDL_FUNCTIONS(X)              \
    X(CreateRGBSurfaceWithFormatFrom)    \
    X(CreateWindow)                      \
    X(DestroyWindow)                     \
    X(FreeSurface)                       \
    X(GL_CreateContext)                  \
    X(GL_DeleteContext)                  \
    X(GL_GetDrawableSize)                \
    X(GL_LoadLibrary)                    \
    X(GL_MakeCurrent)                    \
    X(GL_ResetAttributes)                \
    X(GL_SetAttribute)                   \
    X(GL_SetSwapInterval)                \
    X(GL_SwapWindow)                     \
    X(GameControllerClose)               \
    X(GameControllerFromInstanceID)      \
    X(GameControllerGetAxis)             \
    X(GameControllerGetAxisFromString)   \
    X(GameControllerGetButtonFromString) \
    X(GameControllerGetJoystick)         \
    X(GameControllerName)                \
    X(GameControllerOpen)                \
    X(GameControllerRumble)              \
    X(GetBasePath)                       \
    X(GetCurrentVideoDriver)             \
    X(GetError)                          \
    X(GetKeyFromName)                    \
    X(GetKeyName)                        \
    X(GetPrefPath)                       \
    X(GetScancodeFromKey)                \
    X(GetScancodeName)                   \
    X(GetTicks)                          \
    X(GetWindowFlags)                    \
    X(GetWindowID)                       \
    X(GetWindowSize)                     \
    X(InitSubSystem)                     \
    X(JoystickAttachVirtualEx)           \
    X(JoystickClose)                     \
    X(JoystickDetachVirtual)             \
    X(JoystickInstanceID)                \
    X(JoystickOpen)                      \
    X(JoystickSetVirtualAxis)            \
    X(JoystickSetVirtualButton)          \
    X(OpenURL)                           \
    X(PollEvent)                         \
    X(PushEvent)                         \
    X(QuitSubSystem)                     \
    X(SetHint)                           \
    X(SetRelativeMouseMode)              \
    X(SetWindowFullscreen)               \
    X(SetWindowGrab)                     \
    X(SetWindowIcon)                     \
    X(ShowCursor)                        \
    X(WasInit)                           \
    X(free)

namespace engine {

class SdlLibrary {
public:
    // Loads the library and its functions, once, from any thread; null when it cannot be loaded.
    static const SdlLibrary* get();
    // Why get() gave null (empty while it has not).
    static const std::string& why();

    // The library's functions, named without their SDL_ prefix, with their own types.
#define NS_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
    NS_SDL_FUNCTIONS(NS_SDL_MEMBER)
#undef NS_SDL_MEMBER

private:
    SdlLibrary() = default;
    Status load();
};

// The loaded library, for code that runs once it is known to be there.
inline const SdlLibrary& sdl() {
    return *SdlLibrary::get();
}

}  // namespace engine

// From here on SDL_Foo names the loaded library's function.
#define SDL_CreateRGBSurfaceWithFormatFrom (::engine::sdl().CreateRGBSurfaceWithFormatFrom)
#define SDL_CreateWindow (::engine::sdl().CreateWindow)
#define SDL_DestroyWindow (::engine::sdl().DestroyWindow)
#define SDL_FreeSurface (::engine::sdl().FreeSurface)
#define SDL_GL_CreateContext (::engine::sdl().GL_CreateContext)
#define SDL_GL_DeleteContext (::engine::sdl().GL_DeleteContext)
#define SDL_GL_GetDrawableSize (::engine::sdl().GL_GetDrawableSize)
#define SDL_GL_LoadLibrary (::engine::sdl().GL_LoadLibrary)
#define SDL_GL_MakeCurrent (::engine::sdl().GL_MakeCurrent)
#define SDL_GL_ResetAttributes (::engine::sdl().GL_ResetAttributes)
#define SDL_GL_SetAttribute (::engine::sdl().GL_SetAttribute)
#define SDL_GL_SetSwapInterval (::engine::sdl().GL_SetSwapInterval)
#define SDL_GL_SwapWindow (::engine::sdl().GL_SwapWindow)
#define SDL_GameControllerClose (::engine::sdl().GameControllerClose)
#define SDL_GameControllerFromInstanceID (::engine::sdl().GameControllerFromInstanceID)
#define SDL_GameControllerGetAxis (::engine::sdl().GameControllerGetAxis)
#define SDL_GameControllerGetAxisFromString (::engine::sdl().GameControllerGetAxisFromString)
#define SDL_GameControllerGetButtonFromString (::engine::sdl().GameControllerGetButtonFromString)
#define SDL_GameControllerGetJoystick (::engine::sdl().GameControllerGetJoystick)
#define SDL_GameControllerName (::engine::sdl().GameControllerName)
#define SDL_GameControllerOpen (::engine::sdl().GameControllerOpen)
#define SDL_GameControllerRumble (::engine::sdl().GameControllerRumble)
#define SDL_GetBasePath (::engine::sdl().GetBasePath)
#define SDL_GetCurrentVideoDriver (::engine::sdl().GetCurrentVideoDriver)
#define SDL_GetError (::engine::sdl().GetError)
#define SDL_GetKeyFromName (::engine::sdl().GetKeyFromName)
#define SDL_GetKeyName (::engine::sdl().GetKeyName)
#define SDL_GetPrefPath (::engine::sdl().GetPrefPath)
#define SDL_GetScancodeFromKey (::engine::sdl().GetScancodeFromKey)
#define SDL_GetScancodeName (::engine::sdl().GetScancodeName)
#define SDL_GetTicks (::engine::sdl().GetTicks)
#define SDL_GetWindowFlags (::engine::sdl().GetWindowFlags)
#define SDL_GetWindowID (::engine::sdl().GetWindowID)
#define SDL_GetWindowSize (::engine::sdl().GetWindowSize)
#define SDL_InitSubSystem (::engine::sdl().InitSubSystem)
#define SDL_JoystickAttachVirtualEx (::engine::sdl().JoystickAttachVirtualEx)
#define SDL_JoystickClose (::engine::sdl().JoystickClose)
#define SDL_JoystickDetachVirtual (::engine::sdl().JoystickDetachVirtual)
#define SDL_JoystickInstanceID (::engine::sdl().JoystickInstanceID)
#define SDL_JoystickOpen (::engine::sdl().JoystickOpen)
#define SDL_JoystickSetVirtualAxis (::engine::sdl().JoystickSetVirtualAxis)
#define SDL_JoystickSetVirtualButton (::engine::sdl().JoystickSetVirtualButton)
#define SDL_OpenURL (::engine::sdl().OpenURL)
#define SDL_PollEvent (::engine::sdl().PollEvent)
#define SDL_PushEvent (::engine::sdl().PushEvent)
#define SDL_QuitSubSystem (::engine::sdl().QuitSubSystem)
#define SDL_SetHint (::engine::sdl().SetHint)
#define SDL_SetRelativeMouseMode (::engine::sdl().SetRelativeMouseMode)
#define SDL_SetWindowFullscreen (::engine::sdl().SetWindowFullscreen)
#define SDL_SetWindowGrab (::engine::sdl().SetWindowGrab)
#define SDL_SetWindowIcon (::engine::sdl().SetWindowIcon)
#define SDL_ShowCursor (::engine::sdl().ShowCursor)
#define SDL_WasInit (::engine::sdl().WasInit)
#define SDL_free (::engine::sdl().free)
