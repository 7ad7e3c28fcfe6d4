#include "engine/sdk/settingsdocument.h"

#include "engine/core/jsonfile.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <regex>
#include <utility>
#include <vector>

namespace engine {

namespace {

using Json = nlohmann::json;

// The top-level keys in document order with the line each starts on. The text is already known to
// be valid JSON, so a string ends at the first unescaped quote and holds no raw line break.
std::vector<std::pair<std::string, int>> top_level_keys(std::string_view text) {
    std::vector<std::pair<std::string, int>> keys;
    int depth = 0;
    int line = 1;
    bool expect_key = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            line++;
        } else if (c == '"') {
            size_t start = i++;
            while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
            if (depth == 1 && expect_key) {
                std::string_view raw = text.substr(start, i - start + 1);
                // Only a key with escapes needs the JSON decoder.
                if (raw.find('\\') == std::string_view::npos)
                    keys.emplace_back(std::string(raw.substr(1, raw.size() - 2)), line);
                else
                    keys.emplace_back(Json::parse(raw).get<std::string>(), line);
                expect_key = false;
            }
        } else if (c == '{' || c == '[') {
            depth++;
            expect_key = depth == 1 && c == '{';
        } else if (c == '}' || c == ']') {
            depth--;
        } else if (c == ',' && depth == 1) {
            expect_key = true;
        }
    }
    return keys;
}

int line_of_offset(std::string_view text, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i)
        if (text[i] == '\n') line++;
    return line;
}

// A syntax error as "line L, column C: malformed JSON (reason)". The parser's own message quotes
// the text it last read, which may be a value, so only its position and reason are kept.
std::string describe_syntax_error(const JsonFault& e) {
    const std::string& what = e.what;
    std::string where;
    std::smatch m;
    static const std::regex kAt("at line ([0-9]+), column ([0-9]+)");
    if (e.syntax && std::regex_search(what, m, kAt))
        where = "line " + m[1].str() + ", column " + m[2].str();
    else
        where = "line " + std::to_string(e.line);
    if (!e.syntax) return where + ": malformed JSON (" + what + ")";
    std::string reason;
    auto from = what.find("syntax error while parsing ");
    if (from != std::string::npos) {
        from += 27;
        auto to = what.find("; last read", from);
        reason = what.substr(from, to == std::string::npos ? std::string::npos : to - from);
    }
    return where + ": malformed JSON" + (reason.empty() ? "" : " (" + reason + ")");
}

const char* type_fault(const Json& v) {
    switch (v.type()) {
        case Json::value_t::number_float:
            return "a number that is not a 64-bit integer";
        case Json::value_t::null:
            return "null";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        default:
            return "a value of another type";
    }
}

}  // namespace

Status SettingsDocument::parse(std::string_view text, SettingsDocument* out) {
    if (text.size() > kMaxBytes)
        return Status::fail("line 1: larger than " + std::to_string(kMaxBytes) + " bytes");
    Json doc;
    if (auto fault = parse_json_text(text, &doc)) return Status::fail(describe_syntax_error(*fault));
    if (!doc.is_object()) {
        size_t first = text.find_first_not_of(" \t\r\n");
        return Status::fail("line " + std::to_string(line_of_offset(text, first)) +
                            ": the document is not a JSON object");
    }
    SettingsDocument parsed;
    for (const auto& [key, line] : top_level_keys(text)) {
        const Json& v = doc.at(key);
        const std::string at = "line " + std::to_string(line) + ": \"" + key + "\" ";
        if (v.is_string()) {
            parsed.values_[key] = v.get<std::string>();
        } else if (v.is_boolean()) {
            parsed.values_[key] = v.get<bool>();
        } else if (v.is_number_unsigned()) {
            auto u = v.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                return Status::fail(at + "holds an integer out of range");
            parsed.values_[key] = static_cast<int64_t>(u);
        } else if (v.is_number_integer()) {
            parsed.values_[key] = v.get<int64_t>();
        } else {
            return Status::fail(at + "holds " + type_fault(v) +
                                "; a setting is a text, a boolean or an integer");
        }
    }
    if (out) *out = std::move(parsed);
    return Status::ok();
}

const SettingsDocument::Value* SettingsDocument::find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

}  // namespace engine
