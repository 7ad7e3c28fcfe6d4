#include "engine/platform/window.h"

#include "engine/platform/sdllibrary.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/platform/assetfiles.h"
#include "engine/ui/sprite.h"

namespace engine {

namespace {
constexpr const char* kIconAsset = "icons/nightshore.png";
}  // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string kind;
    bool fullscreen = false;

    ~Impl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

namespace {

// Drivers that show nothing on a screen, used only when asked for by name.
bool invisible_driver(const char* name) {
    return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 ||
                    std::strcmp(name, "evdev") == 0);
}

bool driver_requested() {
    const char* v = std::getenv("SDL_VIDEODRIVER");
    return v && *v;
}

void set_context_attributes(bool es) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The renderer draws straight into the window's buffer, which needs depth but no alpha.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
}

}  // namespace

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

Status Window::available() {
    if (!SdlLibrary::get()) return Status::fail("no video: " + SdlLibrary::why());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return Status::fail(std::string("no video: ") + SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool ok = !invisible_driver(driver) || driver_requested();
    Status found = ok ? Status::ok()
                      : Status::fail("no display (SDL found only its '" + std::string(driver ? driver : "?") +
                                     "' driver)");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return found;
}

namespace {
// NS_GL=es asks for OpenGL ES 3.0 only (as a phone has it), NS_GL=gl for OpenGL 3.3 core only;
// otherwise desktop GL first, then ES.
std::vector<bool> context_kinds() {
    const char* v = std::getenv("NS_GL");
    if (v && std::strcmp(v, "es") == 0) return {true};
    if (v && std::strcmp(v, "gl") == 0) return {false};
    return {false, true};
}

// The program's icon from the package, when there is one.
void set_icon(SDL_Window* window) {
    std::string bytes;
    if (!AssetFiles::exists(kIconAsset) || !AssetFiles::read(kIconAsset, &bytes)) return;
    const Result<std::unique_ptr<Sprite>> icon = Sprite::decode(kIconAsset, bytes);
    if (!icon) return;
    const Sprite& picture = **icon;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(picture.pixels().data()), picture.width(),
                                           picture.height(), 32, picture.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return;
    SDL_SetWindowIcon(window, s);
    SDL_FreeSurface(s);
}
}  // namespace

Result<std::unique_ptr<Window>> Window::open(const WindowOptions& o) {
    if (!SdlLibrary::get()) return Status::fail("cannot start the video system: " + SdlLibrary::why());
    // Offscreen means SDL's offscreen driver, unless SDL_VIDEODRIVER names another one (a test under
    // an X server), where the window is merely hidden.
    if (o.offscreen && !SDL_WasInit(SDL_INIT_VIDEO) && !driver_requested())
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Touches are handled as touches; the mouse is never made up from them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return Status::fail(std::string("cannot start the video system: ") + SDL_GetError());
    }
    // The OpenGL driver is loaded once and stays for the run: windows come and go (a test's, a
    // headless run's screenshot) without loading it again, and nothing it keeps is torn down
    // under it. SDL counts the loads; this one is never undone.
    static bool driver_loaded = false;
    if (!driver_loaded) driver_loaded = SDL_GL_LoadLibrary(nullptr) == 0;
    auto impl = std::make_unique<Impl>();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.offscreen) flags |= SDL_WINDOW_HIDDEN;
    if (o.fullscreen && !o.offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    impl->fullscreen = o.fullscreen && !o.offscreen;

    std::string failure;
    for (bool es : context_kinds()) {
        set_context_attributes(es);
        impl->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        o.width, o.height, flags);
        if (!impl->window) {
            failure = std::string("cannot open a window: ") + SDL_GetError();
            continue;
        }
        impl->context = SDL_GL_CreateContext(impl->window);
        if (impl->context) {
            impl->kind = es ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
            break;
        }
        failure = std::string("cannot make an OpenGL 3.3 or ES 3.0 context: ") + SDL_GetError();
        SDL_DestroyWindow(impl->window);
        impl->window = nullptr;
    }
    if (!impl->context) return Status::fail(failure);
    SDL_GL_MakeCurrent(impl->window, impl->context);
    if (!o.offscreen) set_icon(impl->window);
    // Adaptive vsync where the driver has it, else plain vsync.
    if (o.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    return {std::unique_ptr<Window>(new Window(std::move(impl)))};
}

void Window::swap() {
    SDL_GL_SwapWindow(impl_->window);
}

void Window::drawable_size(int* width, int* height) const {
    SDL_GL_GetDrawableSize(impl_->window, width, height);
}

void Window::size(int* width, int* height) const {
    SDL_GetWindowSize(impl_->window, width, height);
}

void Window::set_fullscreen(bool on) {
    if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        impl_->fullscreen = on;
}

bool Window::fullscreen() const {
    return impl_->fullscreen;
}

bool Window::minimized() const {
    return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_MINIMIZED) != 0;
}

unsigned Window::id() const {
    return SDL_GetWindowID(impl_->window);
}

std::string Window::video_driver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

const std::string& Window::context_kind() const {
    return impl_->kind;
}

void* Window::native() const {
    return impl_->window;
}

}  // namespace engine
