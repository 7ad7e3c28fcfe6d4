#pragma once
// Where things are in a JSON text, for messages that name the line: the line of each object key
// (by its path of keys from the root) of a text that parsed. Every loader that names a key's line
// asks here; a parse fault's own line and column come with it (JsonFault, jsonfile.h).

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class JsonLines {
public:
    // A key of the text: the keys leading to it from the root (a list's items add "[]") and the
    // line (from 1) it is written on.
    struct Key {
        std::vector<std::string> path;
        int line = 1;
    };

    // `text` must be valid JSON (it parsed): a string then ends at its first unescaped quote.
    explicit JsonLines(std::string_view text);

    // The line of the first key at `path` ({"direct", "units", "unit-a"}); 1 when there is none.
    int line_of(const std::vector<std::string>& path) const;
    // "LABEL:LINE: " for a message about the key at `path`.
    std::string at(const std::string& label, const std::vector<std::string>& path) const;
    // Every key, in the order the text writes them (a key written twice is there twice).
    const std::vector<Key>& keys() const { return keys_; }

private:
    static std::string joined(const std::vector<std::string>& path);

    std::vector<Key> keys_;
    std::map<std::string, int> first_line_;  // by joined path
};

}  // namespace engine
