#pragma once
// Where the remote settings come from, as given to --settings:
//   (empty)            the bundled assets/settings/remote.json
//   none               no source at all: every fetch completes with the defaults
//   PATH, file://PATH  a settings file (file://localhost/PATH is accepted too; %XX is decoded)
//   http://, https://  a settings server (certificates and host names are checked)

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/status.h"

namespace engine {

class SettingsSource {
public:
    enum class Kind { Bundled, None, File, Http };

    // Reads a --settings value; a malformed or unsupported address fails with a one-line message.
    static Status parse(std::string_view spec, SettingsSource* out);

    // Everything the app checks before a run: the address is well formed and a file (bundled
    // included) can be read and holds a valid document. A server is not contacted.
    static Status check(std::string_view spec);

    Kind kind() const { return kind_; }
    // The file to read: the asset name for Bundled, the path on disk for File.
    std::filesystem::path file() const;
    // Reads the file (Bundled: from the package; File: from disk), at most `max_bytes` bytes.
    Status read_file(size_t max_bytes, std::string* text) const;
    const std::string& url() const { return url_; }
    // The source as log lines may name it (an address loses its credentials and query).
    std::string display() const;

private:
    Kind kind_ = Kind::Bundled;
    std::filesystem::path path_;
    std::string url_;
};

}  // namespace engine
