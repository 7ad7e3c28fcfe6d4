/*
 * Checks and traces the requests game code makes of the device, then passes them to the single
 * installed handler, which the process shares. The trace event comes before the handler call and
 * is written even with no handler installed. An accepted address therefore returns true whether or
 * not anything opened it.
 */
#include "engine/platform/platformservices.h"

#include <array>
#include <cctype>

#include "engine/automation/trace.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

namespace {

std::unique_ptr<PlatformHandler>& current_handler() {
    static std::unique_ptr<PlatformHandler> h;
    return h;
}

// Only s is lowered, so the prefix must already be in lower case.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

bool Platform::is_openable_url(std::string_view url) {
    static constexpr std::array<std::string_view, 3> kSchemes = {"http://", "https://", "market://"};
    size_t rest = 0;
    for (std::string_view scheme : kSchemes)
        if (starts_with_nocase(url, scheme)) rest = scheme.size();
    if (rest == 0 || url.size() == rest) return false;
    for (char ch : url) {
        // Unsigned, so that UTF-8 bytes from 0x80 up don't compare as negative and fail the
        // control character test.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool Platform::open_url(std::string_view url) {
    if (!is_openable_url(url)) {
        // Cut to 200 bytes and stripped of control characters, so that a refused address stays on
        // one log line.
        std::string shown(url.substr(0, 200));
        for (char& ch : shown)
            if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = '?';
        Log::warning("open_url: refused '" + shown + "' (only http, https and market addresses open)");
        return false;
    }
    OrderedJson j;
    j["url"] = std::string(url);
    Trace::event("url", j);
    if (PlatformHandler* h = handler()) h->open_url(std::string(url));
    return true;
}

void Platform::quit() {
    Engine* e = Engine::current();
    if (e && e->quit_requested()) return;  // quitting once is enough
    Trace::event("quit");
    if (PlatformHandler* h = handler()) h->quit();
    if (e) e->request_quit();
}

void Platform::vibrate() {
    Trace::event("vibrate");
    if (PlatformHandler* h = handler()) h->vibrate();
}

std::unique_ptr<PlatformHandler> Platform::set_handler(std::unique_ptr<PlatformHandler> handler) {
    // After the swap the parameter holds the previous handler, whose ownership goes to the caller.
    std::swap(current_handler(), handler);
    return handler;
}

PlatformHandler* Platform::handler() {
    return current_handler().get();
}

}  // namespace engine
