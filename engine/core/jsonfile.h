#pragma once
// Reading JSON data files, with messages that name the file as the player's assets folder sees it.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/status.h"

namespace engine {

// Parses a JSON file; a malformed one fails with "FILE:LINE: malformed JSON: ...".
Status read_json_file(const std::filesystem::path& path, nlohmann::json* out);
// The file's name for messages: relative to the folder that holds assets/ when it is below it
// ("assets/scenes/Menu.json"), else the path as given.
std::string asset_label(const std::filesystem::path& file);

}  // namespace engine
