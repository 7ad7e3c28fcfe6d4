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

bool read_json_asset(const std::filesystem::path& file, nlohmann::json* doc, std::string* error) {
    Status s = engine::read_json_asset(file.generic_string(), doc);
    if (!s && error) *error = s.message();
    return static_cast<bool>(s);
}

}  // namespace engine::anim
