#pragma once
// A linked OpenGL shader program built from the sources of glshaders.h. Needs a current context
// for everything but its construction; release() frees it while the context is still current.

#include <map>
#include <string>

#include "engine/core/status.h"

namespace engine {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram() = default;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links, with `defines` ("#define NAME\n" lines) after the version line; the
    // message holds the driver's log of the stage at fault.
    Status build(const char* name, const char* vertex, const char* fragment, bool es,
                 const char* defines = "");
    void release();
    void use() const;
    unsigned id() const { return id_; }

    // The location of a uniform (-1 when the program has none of that name), looked up once.
    int uniform(const char* name);

private:
    unsigned id_ = 0;
    std::map<std::string, int, std::less<>> locations_;
};

}  // namespace engine
