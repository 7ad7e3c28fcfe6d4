#pragma once
// What every fuzz target shares: the engine pointed at the repository's assets with its log
// quiet, and a scratch folder of this process for loaders that read files.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace nsfuzz {

// Once per process: assets root, no log on standard error.
void init();
// A folder of this process, made on first use.
const std::filesystem::path& scratch();
// Writes `bytes` to `name` in the scratch folder and returns its path.
std::filesystem::path write_scratch(const std::string& name, std::string_view bytes);
inline std::string_view text_of(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace nsfuzz
