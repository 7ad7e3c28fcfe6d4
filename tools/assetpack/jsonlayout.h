#pragma once
// The packaged form of a JSON text: the same document with the layout's spaces, tabs and carriage
// returns dropped outside strings. Line breaks stay, so every key and every fault is still reported
// on the line the source file has it.

#include <string>
#include <string_view>

namespace assetpack {

// Never joins two tokens: a space stays between two words ("1 2", "true false"), so a text the
// loader refuses is still refused. Strings (and anything after an unclosed quote) are kept as they are.
std::string compact_json_layout(std::string_view text);

}  // namespace assetpack
