#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/glm.hpp>

#include "platform/render/GlHeaders.h"

namespace platform {

/// One linked GL program. Sources are written in the GLSL subset that GLSL 3.30 core and
/// GLSL ES 3.00 share; the version line (and, for ES, the precision lines) are put in front
/// here, so the same text runs on the desktop and on a phone.
class GlShader {
public:
    GlShader() = default;
    ~GlShader();
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;

    /// Compiles and links; false with `error` holding the compiler's log. `es` picks the
    /// GLSL ES 3.00 prelude.
    bool build(std::string_view name, std::string_view vertex, std::string_view fragment, bool es,
               std::string& error);
    void release();
    void use() const { glUseProgram(program_); }
    GLuint id() const { return program_; }
    /// A uniform's location, looked up once (-1 when the compiler removed it).
    GLint uniform(const char* name);

private:
    GLuint program_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace platform
