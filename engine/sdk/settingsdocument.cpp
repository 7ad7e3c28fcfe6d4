/*
 * Turns JSON text into a flat map of typed settings, or into one message that starts with the line
 * at fault. parse() checks the size, the syntax and the outer object, then pairs each top-level
 * key's line from JsonLines with its value from the parsed document.
 */
#include "engine/sdk/settingsdocument.h"

#include "engine/core/jsonfile.h"
#include "engine/core/jsonlines.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace engine {

namespace {

using Json = nlohmann::json;

// A syntax error as "line L, column C: malformed JSON (reason)". The parser's own message quotes
// the text it last read, which may be a value, so only its position and reason are kept.
Status syntax_fault(const JsonFault& e) {
    const std::string& what = e.what;
    const std::string where = e.syntax
                                  ? "line " + std::to_string(e.line) + ", column " + std::to_string(e.column)
                                  : "line " + std::to_string(e.line);
    if (!e.syntax) return Status::fail(where + ": malformed JSON (" + what + ")");
    std::string reason;
    auto from = what.find("syntax error while parsing ");
    if (from != std::string::npos) {
        // 27 is the length of the phrase just found. From "syntax error while parsing value -
        // invalid literal; last read: 'x'" this keeps "value - invalid literal"; without the
        // phrase the message gives only the position.
        from += 27;
        auto to = what.find("; last read", from);
        reason = what.substr(from, to == std::string::npos ? std::string::npos : to - from);
    }
    return Status::fail(where + ": malformed JSON" + (reason.empty() ? "" : " (" + reason + ")"));
}

// Called for values that parse() has found to be no text, boolean or integer. 1.0 lands in the
// float case, as does an integer too long for 64 bits, which the parser reads as a float.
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
    if (auto fault = parse_json_text(text, &doc)) return syntax_fault(*fault);
    if (!doc.is_object()) {
        // The text has parsed, so a non-blank byte exists; in "\n\n[1]" it is byte 2, on the third
        // line.
        size_t first = text.find_first_not_of(" \t\r\n");
        return Status::fail("line " + std::to_string(line_of_byte(text, first)) +
                            ": the document is not a JSON object");
    }
    SettingsDocument parsed;
    const JsonLines lines(text);
    for (const JsonLines::Key& k : lines.keys()) {
        // A nested key needs no check of its own, since the object or array around it is refused.
        if (k.path.size() != 1) continue;  // only the top level holds settings
        const std::string& key = k.path[0];
        const int line = k.line;
        const Json& v = doc.at(key);
        const std::string at = "line " + std::to_string(line) + ": \"" + key + "\" ";
        if (v.is_string()) {
            parsed.values_[key] = v.get<std::string>();
        } else if (v.is_boolean()) {
            parsed.values_[key] = v.get<bool>();
        } else if (v.is_number_unsigned()) {
            // Tested before the signed case, because is_number_integer() is true for unsigned
            // values too. 9223372036854775807 still fits; one more would turn negative in the
            // cast, so it is refused.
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

// The pointer leads into the map and dies when the document is replaced.
const SettingsDocument::Value* SettingsDocument::find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

}  // namespace engine
