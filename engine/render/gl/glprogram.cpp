/*
 * Builds an OpenGL program from a vertex and a fragment source and finds its uniforms by name.
 * build() drops the old program first, sends each stage through compile(), links the two and
 * stores the id only once linking succeeds, so a failed build leaves id_ at 0. uniform() asks
 * about the current id_, so it belongs after a successful build.
 */
#include "engine/render/gl/glprogram.h"

#include <epoxy/gl.h>

#include <string>

#include "engine/render/gl/glshaders.h"

namespace engine {

namespace {

std::string shader_log(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The length GL reports counts the closing null; with a length of 0 the single null byte here
    // is trimmed below to an empty log.
    std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

// The compiled shader, or the driver's log of why it did not compile.
Result<GLuint> compile(GLenum stage, const char* source, bool es, const char* defines) {
    // GLSL accepts a #version line only ahead of all other code, so the prefix leads and the
    // defines follow it.
    const char* parts[] = {glshaders::prefix(es), defines, source};
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        Status fault = Status::fail(shader_log(shader));
        glDeleteShader(shader);
        return fault;
    }
    return shader;
}

}  // namespace

Status GlProgram::build(const char* name, const char* vertex, const char* fragment, bool es,
                        const char* defines) {
    release();
    const Result<GLuint> vertex_shader = compile(GL_VERTEX_SHADER, vertex, es, defines);
    if (!vertex_shader) return vertex_shader.status().prefixed(std::string(name) + " vertex shader: ");
    const GLuint vs = *vertex_shader;
    const Result<GLuint> fragment_shader = compile(GL_FRAGMENT_SHADER, fragment, es, defines);
    if (!fragment_shader) {
        // No program holds the vertex shader yet, so this early return has to delete it.
        glDeleteShader(vs);
        return fragment_shader.status().prefixed(std::string(name) + " fragment shader: ");
    }
    const GLuint fs = *fragment_shader;
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Detached, the compiled shaders are freed at once: a shader deleted while still attached
    // lives (with the compiler's form of it) as long as its program.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        glDeleteProgram(program);
        return Status::fail(std::string(name) + " program: " + log.c_str());
    }
    id_ = program;
    return Status::ok();
}

void GlProgram::release() {
    if (id_) glDeleteProgram(id_);
    id_ = 0;
    // Locations hold for one linked program; kept past a rebuild, they could point at other
    // uniforms.
    locations_.clear();
}

void GlProgram::use() const {
    glUseProgram(id_);
}

int GlProgram::uniform(const char* name) {
    auto it = locations_.find(std::string_view(name));
    if (it != locations_.end()) return it->second;
    int location = glGetUniformLocation(id_, name);
    // A -1 is stored too, so a missing name costs one driver query.
    locations_.emplace(name, location);
    return location;
}

}  // namespace engine
