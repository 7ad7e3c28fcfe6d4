/*
 * Appends ".json" to an asset name only when it is missing, so "hit" and "hit.json" lead to the
 * same file.
 */
#include "engine/anim/jsonasset.h"

#include "engine/core/scene_builder.h"

namespace engine::anim {

std::filesystem::path json_asset_file(const std::string& folder, const std::string& name) {
    std::string n = name;
    if (n.size() < 5 || n.substr(n.size() - 5) != ".json") n += ".json";
    return std::filesystem::path(folder) / n;
}

std::string file_label(const std::filesystem::path& file) {
    return asset_label(file);
}

}  // namespace engine::anim
