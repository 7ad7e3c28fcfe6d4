/*
 * Loads libcurl when it is first asked for and hands out a table of its functions. get runs load
 * once per process and gives every caller the same pointer, or null; load opens the library, looks
 * up each function by name and starts libcurl. A failure text is stored in g_why, so why has
 * something to tell only after get has run.
 */
#include "engine/sdk/curllibrary.h"

#include <mutex>

#include "engine/core/sharedlibrary.h"

namespace engine {

namespace {

constexpr const char* kSoname = "libcurl.so.4";

std::string g_why;

}  // namespace

const CurlLibrary* CurlLibrary::get() {
    static std::once_flag once;
    static CurlLibrary* loaded = nullptr;
    // Threads that arrive during the first load wait for it. A failure is remembered as well:
    // later calls return null without another try.
    std::call_once(once, [] {
        static CurlLibrary lib;
        if (Status s = lib.load(); s)
            loaded = &lib;
        else
            g_why = s.message();
    });
    return loaded;
}

const std::string& CurlLibrary::why() {
    return g_why;
}

Status CurlLibrary::load() {
    // Kept loaded to the end of the process: worker threads may still be inside it at exit.
    const std::string name = std::string("the network library ") + kSoname;
    SharedLibrary lib;
    if (Status s = lib.open(kSoname, "the network library"); !s) return s;
    // Held locally, since only load calls it.
    decltype(&::curl_global_init) global_init = nullptr;
    lib.bind(global_init, "curl_global_init");
    lib.bind(easy_init, "curl_easy_init");
    lib.bind(easy_cleanup, "curl_easy_cleanup");
    lib.bind(easy_setopt, "curl_easy_setopt");
    lib.bind(easy_perform, "curl_easy_perform");
    lib.bind(easy_getinfo, "curl_easy_getinfo");
    lib.bind(easy_strerror, "curl_easy_strerror");
    lib.bind(slist_append, "curl_slist_append");
    lib.bind(slist_free_all, "curl_slist_free_all");
    lib.bind(url, "curl_url");
    lib.bind(url_cleanup, "curl_url_cleanup");
    lib.bind(url_get, "curl_url_get");
    lib.bind(url_set, "curl_url_set");
    lib.bind(free_text, "curl_free");
    // Looked at once after all the lookups and before any call, so no function is called through a
    // pointer that was not found.
    if (!lib.missing().empty()) {
        lib.close();
        return Status::fail(name + " lacks functions this game needs (too old)");
    }
    // libcurl wants its global start done once, before other use; call_once in get sees to that.
    if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        return Status::fail(name + " could not start");
    }
    return Status::ok();
}

}  // namespace engine
