#pragma once
// Small file helpers for the outside-service clients: a bounded read, and a write that is either
// wholly on disk or not there at all (temporary file, fsync, rename, fsync of the folder).

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/status.h"

namespace engine {

// Reads a regular file of at most `max_bytes` bytes into `out`.
Status read_file_bounded(const std::filesystem::path& file, size_t max_bytes, std::string* out);

// Reads an asset of the game's package (AssetFiles) of at most `max_bytes` bytes into `out`.
Status read_asset_bounded(std::string_view name, size_t max_bytes, std::string* out);

// Replaces `file` with `data`; creates the folder when it is missing. A crash at any point leaves
// either the old file or the new one.
Status write_file_atomically(const std::filesystem::path& file, std::string_view data);

}  // namespace engine
