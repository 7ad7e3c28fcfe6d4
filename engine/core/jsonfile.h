#pragma once
// Reading JSON documents, with messages that name the file as the player sees it.

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/status.h"

namespace engine {

// Why a JSON text did not parse: the byte where the fault lies, the line and column (from 1) of
// the last byte read, and the parser's reason ("parse error at line 2, column 5: ..." or "number
// overflow parsing '1e400'").
struct JsonFault {
    size_t byte = 0;
    int line = 1;
    int column = 1;
    std::string what;
    bool syntax = true;  // false: a number outside the double range, or a NUL byte
};

// Parses a JSON text. Never throws: a syntax error, a number outside the double range and a NUL
// byte (the parser would take it for the end of the text and ignore what follows) are faults.
std::optional<JsonFault> parse_json_text(std::string_view text, nlohmann::json* out);
// As parse_json_text, the fault as "LABEL:LINE: malformed JSON: ...".
Status parse_json_text(std::string_view text, const std::string& label, nlohmann::json* out);
// Parses an asset of the game's package ("settings/links.json"); a malformed one fails with
// "assets/settings/links.json:LINE: malformed JSON: ...".
// A document parsed ahead (JsonPrefetch) is taken, not read again.
Status read_json_asset(std::string_view name, nlohmann::json* out);
// The same, always read and parsed here.
Status parse_json_asset(std::string_view name, nlohmann::json* out);
// Parses a file on disk that the player named (a settings or ads file given on the command line).
Status read_json_file(const std::filesystem::path& path, nlohmann::json* out);
// The file's name for messages: an asset name (a relative path) as AssetFiles::label shows it,
// a path on disk as given.
std::string asset_label(const std::filesystem::path& file);
// The line (from 1) that holds a byte of a text, and the byte's column (from 1) on it.
int line_of_byte(std::string_view text, size_t byte);
int column_of_byte(std::string_view text, size_t byte);

}  // namespace engine
