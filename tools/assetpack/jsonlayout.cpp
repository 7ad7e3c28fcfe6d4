#include "tools/assetpack/jsonlayout.h"

namespace assetpack {

namespace {

bool is_layout(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Characters of numbers and of true, false and null: two of them must not meet across a dropped space.
bool is_word(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '+' || c == '-';
}

// Index just past the string that opens at `open` (its closing quote), or the text's end.
size_t string_end(std::string_view text, size_t open) {
    for (size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return text.size();
}

}  // namespace

std::string compact_json_layout(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool dropped = false;  // layout dropped since the last character kept
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (is_layout(c)) {
            dropped = true;
            ++i;
            continue;
        }
        if (dropped && !out.empty() && is_word(out.back()) && is_word(c)) out += ' ';
        dropped = false;
        if (c == '"') {
            const size_t end = string_end(text, i);
            out.append(text.substr(i, end - i));
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace assetpack
