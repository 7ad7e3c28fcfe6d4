#pragma once
// "SharedLibrary": a system library opened by its soname when the game first needs it, rather
// than by the dynamic linker at start, and its functions looked up by name. The handle is never
// closed once the functions are in use: the library's threads (and a driver's) live to the end of
// the process.
//
//   SharedLibrary lib;
//   if (Status s = lib.open("libfoo.so.1", "the foo library"); !s) return s;
//   lib.bind(foo_init, "foo_init");
//   if (!lib.missing().empty()) { lib.close(); ... }   // too old: a function is not there

#include <string>

#include "engine/core/status.h"

namespace engine {

class SharedLibrary {
public:
    // Opens `soname`; fails with "<what> <soname> cannot be loaded (<the loader's reason>)".
    Status open(const char* soname, const std::string& what);
    // Points `fn` at the library's function `name` (null when it has none; the first such name is
    // kept in missing()).
    template <class Fn>
    void bind(Fn& fn, const char* name) {
        fn = reinterpret_cast<Fn>(symbol(name));
        if (!fn && missing_.empty()) missing_ = name;
    }
    const std::string& missing() const { return missing_; }
    // Closes it again, for a library found lacking before any of its functions ran.
    void close();

private:
    void* symbol(const char* name) const;

    void* handle_ = nullptr;
    std::string missing_;
};

}  // namespace engine
