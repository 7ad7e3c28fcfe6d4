#pragma once
// The program's name, version and the commit it was built from.

#include <string>

namespace engine {

class BuildInfo {
public:
    static const char* name();     // "nightshore"
    static const char* version();  // the project's version, "0.1"
    static const char* commit();   // the short commit id, empty when not built from git
    // "nightshore 0.1 (commit 1a2b3c4)", or without the commit.
    static std::string line();
};

}  // namespace engine
