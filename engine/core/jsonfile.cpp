/*
 * Reads a whole file into memory and parses it as JSON, turning a parse failure into a Status
 * whose message carries a short file label and a line number.
 */
#include "engine/core/jsonfile.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/assets.h"

namespace engine {

std::string asset_label(const std::filesystem::path& file) {
    std::error_code ec;
    auto rel = std::filesystem::relative(file, Assets::root().parent_path(), ec);
    // A relative path starting with ".." lies outside that folder, so the given path is kept.
    if (ec || rel.empty() || rel.native().rfind("..", 0) == 0) return file.string();
    return rel.string();
}

Status read_json_file(const std::filesystem::path& path, nlohmann::json* out) {
    std::ifstream in(path);
    std::string label = asset_label(path);
    if (!in) return Status::fail(label + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        *out = nlohmann::json::parse(ss.str());
    } catch (const nlohmann::json::parse_error& e) {
        // nlohmann reports a byte offset; turn it into a line number.
        std::string text = ss.str();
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

}  // namespace engine
