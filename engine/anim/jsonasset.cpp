/*
 * Turns an asset name into a path under the assets root, reads the JSON there and shortens paths
 * for messages.
 */
#include "engine/anim/jsonasset.h"

#include "engine/core/scene_builder.h"

namespace engine::anim {

std::filesystem::path json_asset_file(const std::string& folder, const std::string& name) {
    std::string n = name;
    // The length test comes first because size() - 5 would wrap around for a shorter name.
    if (n.size() < 5 || n.substr(n.size() - 5) != ".json") n += ".json";
    return Assets::root() / folder / n;
}

std::string file_label(const std::filesystem::path& file) {
    std::error_code ec;
    auto rel = std::filesystem::relative(file, Assets::root().parent_path(), ec);
    return (ec || rel.empty() ? file : rel).generic_string();
}

bool read_json_asset(const std::filesystem::path& file, nlohmann::json* doc, std::string* error) {
    Status s = read_json_file(file, doc);
    if (!s && error) *error = s.message();
    return static_cast<bool>(s);
}

}  // namespace engine::anim
