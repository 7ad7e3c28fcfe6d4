#pragma once
// Reading JSON documents, with messages that name the file as the player sees it.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/status.h"

namespace engine {

// Parses an asset of the game's package ("settings/links.json"); a malformed one fails with
// "assets/settings/links.json:LINE: malformed JSON: ...".
Status read_json_asset(std::string_view name, nlohmann::json* out);
// Parses a file on disk that the player named (a settings or ads file given on the command line).
Status read_json_file(const std::filesystem::path& path, nlohmann::json* out);
// Parses text read from `label`.
Status parse_json_text(const std::string& text, const std::string& label, nlohmann::json* out);
// The file's name for messages: an asset name (a relative path) as AssetFiles::label shows it,
// a path on disk as given.
std::string asset_label(const std::filesystem::path& file);

}  // namespace engine
