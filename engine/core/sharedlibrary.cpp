/*
 * Wraps the dynamic loader: open takes a handle, symbol looks names up through it and close gives
 * it back.
 */
#include "engine/core/sharedlibrary.h"

#include <dlfcn.h>

namespace engine {

Status SharedLibrary::open(const char* soname, const std::string& what) {
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call.
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle_) return Status::ok();
    const char* err = dlerror();
    return Status::fail(what + " " + soname + " cannot be loaded (" + (err ? err : "?") + ")");
}

void* SharedLibrary::symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

void SharedLibrary::close() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

}  // namespace engine
