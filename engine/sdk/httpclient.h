#pragma once
// One HTTP(S) exchange, blocking, for the outside-service clients' worker threads (libcurl).
// Certificates and host names are always checked on https. Redirects are not followed: an answer
// that is not 2xx is a failure. Outcomes carry fixed descriptions that quote nothing received.

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/status.h"

namespace engine {

struct HttpRequest {
    std::string url;
    bool post = false;  // POST `body`; otherwise GET
    std::string body;
    std::string content_type = "application/json";
    double timeout = 5.0;                       // seconds for the whole exchange, connection included
    size_t max_bytes = 64 * 1024;               // a longer answer fails
    std::string ca_file;                        // extra certificates to trust (empty: the system's)
    const std::atomic<bool>* cancel = nullptr;  // set from another thread to give up at once
};

struct HttpResult {
    enum class Outcome { Ok, BadStatus, Timeout, TooLarge, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    long status = 0;  // HTTP status, when one arrived
    std::string body;
    std::string error;  // empty when ok

    bool ok() const { return outcome == Outcome::Ok; }
};

class HttpClient {
public:
    static HttpResult perform(const HttpRequest& request);

    // Ok for an http:// or https:// address with a host; otherwise says what is wrong.
    static Status check_url(std::string_view url);
    // The address as it may be logged: no user name, password, query or fragment.
    static std::string redact(std::string_view url);
};

}  // namespace engine
