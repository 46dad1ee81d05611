/*
 * Compiles two shader stages, links them into one GL program and remembers where its uniforms are.
 * A failed build leaves no program behind, and id() is 0 then. The GL calls, the destructor's
 * included when a program is held, need the context current on the calling thread.
 */
#include "platform/render/GlShader.h"

#include <vector>

namespace platform {
namespace {

constexpr std::string_view kCorePrelude = "#version 330 core\n";
constexpr std::string_view kEsPrelude =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DShadow;\n";

// The info log of a shader or a program, read with the matching pair of GL calls.
template <class GetIv, class GetLog>
std::string infoLog(GLuint object, GetIv getIv, GetLog getLog) {
    GLint length = 0;
    getIv(object, GL_INFO_LOG_LENGTH, &length);
    // At least one byte, already zero, so an empty log still reads as a terminated string.
    std::vector<char> buffer(static_cast<std::size_t>(std::max(length, 1)));
    getLog(object, length, nullptr, buffer.data());
    return buffer.data();
}

GLuint compile(GLenum stage, std::string_view body, bool es, std::string& log) {
    std::string text(es ? kEsPrelude : kCorePrelude);
    text += body;
    GLuint shader = glCreateShader(stage);
    const char* src = text.c_str();
    glShaderSource(shader, 1, &src, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        log = infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlShader::~GlShader() {
    release();
}

bool GlShader::build(std::string_view name, std::string_view vertex, std::string_view fragment,
                     bool es, std::string& error) {
    // The old program goes first, so a failed rebuild does not fall back to it.
    release();
    std::string log;
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, es, log);
    if (vs == 0) {
        error = "shader \"" + std::string(name) + "\": vertex stage: " + log;
        return false;
    }
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, es, log);
    if (fs == 0) {
        glDeleteShader(vs);
        error = "shader \"" + std::string(name) + "\": fragment stage: " + log;
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // GL keeps an attached shader alive until its program is deleted, so the handles can be given
    // up here whether or not the link worked.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = "shader \"" + std::string(name) +
                "\": link: " + infoLog(program_, glGetProgramiv, glGetProgramInfoLog);
        release();
        return false;
    }
    return true;
}

void GlShader::release() {
    if (program_ != 0) {
        glDeleteProgram(program_);
        program_ = 0;
    }
    // Locations belong to the program they were asked from and mean nothing in the next one.
    uniforms_.clear();
}

GLint GlShader::uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) {
        return it->second;
    }
    GLint location = glGetUniformLocation(program_, name);
    // A -1 is stored too, so a missing name is not asked for again.
    uniforms_.emplace(name, location);
    return location;
}

}  // namespace platform
