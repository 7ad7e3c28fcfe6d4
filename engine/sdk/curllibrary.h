#pragma once
// "CurlLibrary": libcurl, loaded when the network is first used rather than with the program.
// libcurl and the thirty libraries it needs took a third of the loader's work at every start,
// while most runs (bundled settings, no analytics endpoint) never send a request. The package
// still depends on libcurl4: the library is looked up by its soname, libcurl.so.4.
//
//   const CurlLibrary* curl = CurlLibrary::get();
//   if (!curl) return CurlLibrary::why();        // not installed, or too old
//   CURL* c = curl->easy_init();

#include <curl/curl.h>

#include <string>

#include "engine/core/status.h"

namespace engine {

class CurlLibrary {
public:
    // Loads the library and its functions and initialises it, once, from any thread; null when
    // it cannot be loaded.
    static const CurlLibrary* get();
    // Why get() gave null (empty while it has not).
    static const std::string& why();

    // The library's functions of the same names (curl_easy_init ...), with their own types.
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
    decltype(&::curl_url_get) url_get = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_free) free_text = nullptr;

private:
    CurlLibrary() = default;
    Status load();
};

}  // namespace engine
