/*
 * Performs one blocking HTTP request through libcurl, and checks addresses or trims them for
 * logging. perform sets up a handle and runs it; on_data collects the answer and on_progress
 * watches for a cancel, both through a Transfer on perform's stack, and the result is then sorted
 * into one outcome. check_url and redact both work from the parts that parse_url yields. Errors
 * come back as values with a text.
 */
#include "engine/sdk/httpclient.h"

#include <memory>

#include "engine/sdk/curllibrary.h"

namespace engine {

namespace {

// What the callbacks share with perform. The request is only borrowed and must outlive the
// transfer.
struct Transfer {
    const HttpRequest* request = nullptr;
    std::string body;
    bool too_large = false;
};

// Called for each piece of the answer. With a limit of 1000 and 900 bytes held, 100 more are
// taken, while 101 are refused whole and set too_large, which is how perform tells this from other
// write errors.
size_t on_data(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > t->request->max_bytes) {
        t->too_large = true;
        return 0;  // makes curl stop with a write error
    }
    t->body.append(data, n);
    return n;
}

// A nonzero return makes curl abort. curl calls this about once a second when nothing moves, so a
// cancel may take a moment. A null cancel means the request cannot be cancelled.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->request->cancel && t->request->cancel->load() ? 1 : 0;
}

struct UrlDeleter {
    // get cannot be null here, because a handle exists only if the library was loaded.
    void operator()(CURLU* u) const { CurlLibrary::get()->url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// Empty when the address lacks that part. curl owns the text it returns, so it is copied and given
// back through curl's own free function.
std::string part(CURLU* u, CURLUPart which) {
    const CurlLibrary* curl = CurlLibrary::get();
    char* p = nullptr;
    if (curl->url_get(u, which, &p, 0) != CURLUE_OK || !p) return {};
    std::string s = p;
    curl->free_text(p);
    return s;
}

// Null when the address does not parse (or the library is not there: check_url says so).
UrlHandle parse_url(std::string_view url) {
    const CurlLibrary* curl = CurlLibrary::get();
    if (!curl) return nullptr;
    UrlHandle u(curl->url());
    if (!u) return nullptr;
    // No flags are passed, so an address without a scheme is refused rather than guessed.
    if (curl->url_set(u.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) return nullptr;
    return u;
}

}  // namespace

Status HttpClient::check_url(std::string_view url) {
    if (!CurlLibrary::get()) return Status::fail(CurlLibrary::why());
    auto u = parse_url(url);
    if (!u) return Status::fail("malformed address");
    std::string scheme = part(u.get(), CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https") return Status::fail("not an http:// or https:// address");
    if (part(u.get(), CURLUPART_HOST).empty()) return Status::fail("the address names no host");
    return Status::ok();
}

// Keeps scheme, host, path and a port if one is written. User name, password, query and fragment
// are left out, since they can carry secrets and the result goes into logs.
std::string HttpClient::redact(std::string_view url) {
    auto u = parse_url(url);
    if (!u) return "(malformed address)";
    std::string out = part(u.get(), CURLUPART_SCHEME) + "://" + part(u.get(), CURLUPART_HOST);
    std::string port = part(u.get(), CURLUPART_PORT);
    if (!port.empty()) out += ":" + port;
    return out + part(u.get(), CURLUPART_PATH);
}

HttpResult HttpClient::perform(const HttpRequest& request) {
    HttpResult result;
    const CurlLibrary* lib = CurlLibrary::get();
    if (!lib) {
        result.error = CurlLibrary::why();
        return result;
    }
    std::unique_ptr<CURL, decltype(lib->easy_cleanup)> curl(lib->easy_init(), lib->easy_cleanup);
    if (!curl) {
        result.error = "the HTTP client could not start";
        return result;
    }
    CURL* c = curl.get();
    Transfer transfer;
    transfer.request = &request;
    auto ms = static_cast<long>(request.timeout * 1000.0);
    // curl takes a timeout of 0 as no time limit. A request of 0.0004 s would be cut to 0 ms, so
    // the least is 1 ms.
    if (ms < 1) ms = 1;

    lib->easy_setopt(c, CURLOPT_URL, request.url.c_str());
    lib->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed, so a 3xx answer ends up as BadStatus.
    lib->easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for timeouts, which is needed when requests run on worker
    // threads.
    lib->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    lib->easy_setopt(c, CURLOPT_TIMEOUT_MS, ms);
    lib->easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, ms);
    lib->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    lib->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.ca_file.empty()) lib->easy_setopt(c, CURLOPT_CAINFO, request.ca_file.c_str());
    lib->easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
    lib->easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    // Progress calls are off by default; without this on_progress would not run and cancel would
    // have no effect.
    lib->easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    lib->easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
    lib->easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    // curl does not copy the header list, so it has to live until the transfer is over.
    std::unique_ptr<curl_slist, decltype(lib->slist_free_all)> headers(nullptr, lib->slist_free_all);
    if (request.post) {
        std::string type = "Content-Type: " + request.content_type;
        headers.reset(lib->slist_append(nullptr, type.c_str()));
        lib->easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
        // curl keeps only the pointer, so the caller's body must stay unchanged until perform
        // returns. The explicit size lets it contain zero bytes.
        lib->easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
        lib->easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }

    CURLcode code = lib->easy_perform(c);
    lib->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    // Tested first, because curl reports the refused piece as a plain write error, which would
    // otherwise come out as Failed.
    if (transfer.too_large) {
        result.outcome = HttpResult::Outcome::TooLarge;
        result.error = "answer larger than " + std::to_string(request.max_bytes) + " bytes";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        result.outcome = HttpResult::Outcome::Timeout;
        result.error = "no answer within the time limit";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        result.outcome = HttpResult::Outcome::Cancelled;
        result.error = "cancelled";
    } else if (code != CURLE_OK) {
        result.outcome = HttpResult::Outcome::Failed;
        result.error = lib->easy_strerror(code);
    } else if (result.status < 200 || result.status > 299) {
        // The transfer itself worked, but only 200 to 299 counts as success.
        result.outcome = HttpResult::Outcome::BadStatus;
        result.error = "HTTP status " + std::to_string(result.status);
    } else {
        result.outcome = HttpResult::Outcome::Ok;
        // Only a successful result carries the body.
        result.body = std::move(transfer.body);
    }
    return result;
}

}  // namespace engine
