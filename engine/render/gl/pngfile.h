#pragma once
// Writing pictures as PNG files (screenshots).

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/status.h"

namespace engine {

// Writes `rgba` (width x height pixels, rows from the top) as an RGB PNG; the alpha is dropped.
Status write_png(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace engine
