/*
 * Sorts a --settings value into one of four kinds and reads or names the source it stands for.
 * parse() only looks at the text; check() goes on to read and parse a bundled or named file, so
 * that a bad one is reported before the run. Both build on a local SettingsSource, and parse()
 * hands it over only on success.
 */
#include "engine/sdk/settingssource.h"

#include <cctype>
#include <regex>

#include "engine/core/assets.h"
#include "engine/sdk/atomicfile.h"
#include "engine/sdk/httpclient.h"
#include "engine/sdk/settingsdocument.h"

namespace engine {

namespace {

constexpr const char* kBundled = "settings/remote.json";

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // The cast to unsigned char matters: tolower() is undefined for negative values, which a plain
    // char may hold.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "file://[localhost]/path" -> "/path", with %XX decoded.
Result<std::string> file_url_path(std::string_view url) {
    std::string_view rest = url.substr(7);
    size_t slash = rest.find('/');
    std::string_view host = rest.substr(0, slash);
    if (slash == std::string_view::npos || (!host.empty() && host != "localhost")) {
        return Status::fail("a file:// address names a file on this machine (file:///path)");
    }
    rest.remove_prefix(slash);
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path.push_back(rest[i]);
            continue;
        }
        // Both digits must lie inside the text. In "/a%20b" the digits 2 and 0 give 32, a space;
        // "/a%2" ends too early and is refused. A bad first digit leaves lo at -1, so one test
        // covers both.
        int hi = i + 2 < rest.size() ? hex_digit(rest[i + 1]) : -1;
        int lo = hi >= 0 ? hex_digit(rest[i + 2]) : -1;
        if (lo < 0) {
            return Status::fail("malformed %-escape in the address");
        }
        path.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return path;
}

}  // namespace

Status SettingsSource::parse(std::string_view spec, SettingsSource* out) {
    SettingsSource s;
    auto bad = [&](const std::string& why) {
        return Status::fail("--settings " + std::string(spec) + ": " + why);
    };
    // The "://" is required, so a name such as "a:b.json" counts as a file path.
    static const std::regex kScheme("^([A-Za-z][A-Za-z0-9+.-]*)://");
    std::cmatch m;
    // The matches in m point into this copy, so it must outlive them.
    const std::string text(spec);
    if (text.empty()) {
        s.kind_ = Kind::Bundled;
    } else if (text == "none") {
        // Matches this exact spelling; a file of that name can be given as "./none".
        s.kind_ = Kind::None;
    } else if (std::regex_search(text.c_str(), m, kScheme)) {
        std::string scheme = m[1].str();
        for (auto& ch : scheme) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (scheme == "file") {
            Result<std::string> path = file_url_path(text);
            if (!path) return bad(path.message());
            s.kind_ = Kind::File;
            s.path_ = *path;
        } else if (scheme == "http" || scheme == "https") {
            if (Status ok = HttpClient::check_url(text); !ok) return bad(ok.message());
            s.kind_ = Kind::Http;
            s.url_ = text;
        } else {
            return bad("unsupported address; use a file path, file://, http://, https:// or none");
        }
    } else {
        s.kind_ = Kind::File;
        s.path_ = text;
    }
    if (out) *out = std::move(s);
    return Status::ok();
}

Status SettingsSource::check(std::string_view spec) {
    SettingsSource s;
    Status st = parse(spec, &s);
    if (!st) return st;
    if (s.kind_ != Kind::Bundled && s.kind_ != Kind::File) return Status::ok();
    const auto file = s.file();
    std::string text;
    st = s.read_file(SettingsDocument::kMaxBytes, &text);
    if (!st) return Status::fail("settings file " + file.string() + ": " + st.message());
    // No output is wanted here, only the verdict.
    st = SettingsDocument::parse(text, nullptr);
    if (!st) {
        // "line N: what" becomes "FILE:N: what", the usual form for a fault in a file.
        std::string msg = st.message();
        if (msg.rfind("line ", 0) == 0)
            return Status::fail("settings file " + file.string() + ":" + msg.substr(5));
        return Status::fail("settings file " + file.string() + ": " + msg);
    }
    return Status::ok();
}

// Empty for None and Http, which have no file.
std::filesystem::path SettingsSource::file() const {
    return kind_ == Kind::Bundled ? std::filesystem::path(kBundled) : path_;
}

Status SettingsSource::read_file(size_t max_bytes, std::string* text) const {
    if (kind_ == Kind::Bundled) return read_asset_bounded(kBundled, max_bytes, text);
    return read_file_bounded(path_, max_bytes, text);
}

std::string SettingsSource::display() const {
    switch (kind_) {
        case Kind::Bundled:
            return "the bundled settings";
        case Kind::None:
            return "no source";
        case Kind::File:
            return path_.string();
        case Kind::Http:
            return HttpClient::redact(url_);
    }
    return {};
}

}  // namespace engine
