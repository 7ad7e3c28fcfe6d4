/*
 * Scans a JSON text once, character by character, and records the path and line of each object
 * key. A stack holds the open objects and lists; a string followed by a colon becomes a key of the
 * innermost object. Lookups then go through a map from joined path to line. The scan does no
 * checking of its own and relies on the text having parsed.
 */
#include "engine/core/jsonlines.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {
constexpr char kSep = '\x1f';  // joins key paths; no key of a JSON text read here holds it
}  // namespace

std::string JsonLines::joined(const std::vector<std::string>& path) {
    std::string out;
    for (const auto& p : path) {
        if (!out.empty()) out += kSep;
        out += p;
    }
    return out;
}

JsonLines::JsonLines(std::string_view text) {
    struct Level {
        bool object;
        std::vector<std::string> path;  // of this object or list
        std::string key;                // the key whose value is being read
    };
    std::vector<Level> stack;
    std::string last;
    bool have_string = false;
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            line++;
        } else if (c == '"') {
            // Leaves i on the closing quote, stepping over each escaped character: in "a\"b" the
            // inner quote is skipped. Valid JSON has no raw newline inside a string, so no line is
            // missed here. raw keeps both quotes because the decoder needs them.
            const size_t start = i++;
            while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
            std::string_view raw = text.substr(start, i - start + 1);
            // Only a string with escapes needs the JSON decoder.
            last = raw.find('\\') == std::string_view::npos ? std::string(raw.substr(1, raw.size() - 2))
                                                            : nlohmann::json::parse(raw).get<std::string>();
            have_string = true;
        } else if (c == ':') {
            if (have_string && !stack.empty() && stack.back().object) {
                Level& l = stack.back();
                l.key = last;
                Key k{l.path, line};
                k.path.push_back(last);
                // emplace keeps the earlier entry, so a repeated key answers with its first line,
                // while keys_ gets both.
                first_line_.emplace(joined(k.path), line);
                keys_.push_back(std::move(k));
            }
            have_string = false;
        } else if (c == '{' || c == '[') {
            // In {"a":[{"b":1}]} the root's path is empty, the list's is a, the inner object's is
            // a, [] and the key's is a, [], b. Items of one list share "[]", so line_of finds the
            // first item that has the key.
            std::vector<std::string> path;
            if (!stack.empty()) {
                const Level& l = stack.back();
                path = l.path;
                path.push_back(l.object ? l.key : std::string("[]"));
            }
            stack.push_back({c == '{', std::move(path), {}});
            have_string = false;
        } else if (c == '}' || c == ']') {
            if (!stack.empty()) stack.pop_back();
            have_string = false;
        } else if (c == ',') {
            have_string = false;
        }
    }
}

int JsonLines::line_of(const std::vector<std::string>& path) const {
    auto it = first_line_.find(joined(path));
    return it == first_line_.end() ? 1 : it->second;
}

std::string JsonLines::at(const std::string& label, const std::vector<std::string>& path) const {
    return label + ":" + std::to_string(line_of(path)) + ": ";
}

}  // namespace engine
