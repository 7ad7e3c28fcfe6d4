/*
 * Decides whether a name from data stays inside the package, refusing empty names, NUL bytes,
 * absolute paths, backslashes and parent steps.
 */
#include "engine/core/assetname.h"

namespace engine {

Status check_asset_name(std::string_view name) {
    auto fault = [&](const char* why) {
        return Status::fail("'" + std::string(name) + "' is not a name inside the assets (" + why + ")");
    };
    if (name.empty()) return fault("it is empty");
    if (name.find('\0') != std::string_view::npos) return fault("it holds a NUL byte");
    if (name.front() == '/' || name.front() == '\\') return fault("it is an absolute path");
    if (name.size() >= 2 && name[1] == ':') return fault("it is an absolute path");
    if (name.find('\\') != std::string_view::npos) return fault("it holds a '\\'");
    size_t start = 0;
    // Compares whole parts, so "a/../b" fails at its second part while "a..b" passes. The `<=`
    // lets a trailing '/' end in one empty part.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return fault("it holds a '..' part");
        start = end + 1;
    }
    return Status::ok();
}

}  // namespace engine
