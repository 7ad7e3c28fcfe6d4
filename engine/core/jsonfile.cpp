#include "engine/core/jsonfile.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/platform/assetfiles.h"

namespace engine {

std::string asset_label(const std::filesystem::path& file) {
    if (file.is_relative()) return AssetFiles::label(file.generic_string());
    return file.string();
}

Status parse_json_text(const std::string& text, const std::string& label, nlohmann::json* out) {
    try {
        *out = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // nlohmann reports a byte offset; turn it into a line number.
        size_t pos = std::min(static_cast<size_t>(e.byte), text.size());
        int line =
            1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(pos), '\n'));
        std::string what = e.what();
        auto p = what.find("parse error");
        if (p != std::string::npos) what = what.substr(p);
        return Status::fail(label + ":" + std::to_string(line) + ": malformed JSON: " + what);
    }
    return Status::ok();
}

Status read_json_asset(std::string_view name, nlohmann::json* out) {
    std::string text;
    if (Status s = AssetFiles::read(name, &text); !s) return s;
    return parse_json_text(text, AssetFiles::label(name), out);
}

Status read_json_file(const std::filesystem::path& path, nlohmann::json* out) {
    std::ifstream in(path, std::ios::binary);
    std::string label = path.string();
    if (!in) return Status::fail(label + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    return parse_json_text(ss.str(), label, out);
}

}  // namespace engine
