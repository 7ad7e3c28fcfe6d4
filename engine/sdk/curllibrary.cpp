#include "engine/sdk/curllibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <type_traits>

namespace engine {

namespace {

constexpr const char* kSoname = "libcurl.so.4";

std::string g_why;

}  // namespace

const CurlLibrary* CurlLibrary::get() {
    static std::once_flag once;
    static CurlLibrary* loaded = nullptr;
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
    void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* err = dlerror();
        return Status::fail(std::string("the network library ") + kSoname + " cannot be loaded (" +
                            (err ? err : "?") + ")");
    }
    bool complete = true;
    auto bind = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
        if (!fn) complete = false;
    };
    decltype(&::curl_global_init) global_init = nullptr;
    bind(global_init, "curl_global_init");
    bind(easy_init, "curl_easy_init");
    bind(easy_cleanup, "curl_easy_cleanup");
    bind(easy_setopt, "curl_easy_setopt");
    bind(easy_perform, "curl_easy_perform");
    bind(easy_getinfo, "curl_easy_getinfo");
    bind(easy_strerror, "curl_easy_strerror");
    bind(slist_append, "curl_slist_append");
    bind(slist_free_all, "curl_slist_free_all");
    bind(url, "curl_url");
    bind(url_cleanup, "curl_url_cleanup");
    bind(url_get, "curl_url_get");
    bind(url_set, "curl_url_set");
    bind(free_text, "curl_free");
    if (!complete) {
        dlclose(handle);
        return Status::fail(std::string("the network library ") + kSoname +
                            " lacks functions this game needs (too old)");
    }
    if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        return Status::fail(std::string("the network library ") + kSoname + " could not start");
    }
    return Status::ok();
}

}  // namespace engine
