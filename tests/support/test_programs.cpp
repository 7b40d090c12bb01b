/*
 * Compiles two shader stages and links them through the shared table gl2, which must be filled,
 * with a context current, before build is called. A failed step deletes the objects made so far
 * and returns 0. Messages are appended to log, so text already there stays in front.
 */
#include "tests/support/test_programs.h"

#include <GL/glext.h>

#include "gfx/gl/gl2_core.h"

namespace test_programs {

namespace {

GLuint compile(GLenum stage, const std::string& source, std::string& log) {
    const GLuint shader = gl2.glCreateShader(stage);
    // The null length array below makes GL read up to the terminating NUL; GL copies the text
    // during the call.
    const char* text = source.c_str();
    gl2.glShaderSource(shader, 1, &text, nullptr);
    gl2.glCompileShader(shader);
    GLint ok = 0;
    gl2.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buffer[4096] = {};
        gl2.glGetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
        log += std::string(stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + buffer + "\n" + source;
        gl2.glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLuint build(const std::string& vertex, const std::string& fragment,
             const std::vector<std::pair<GLuint, const char*>>& attributes, std::string& log) {
    // Both stages compile before either is checked, so one call can log the errors of both.
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, log);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, log);
    if (!vs || !fs) {
        if (vs) gl2.glDeleteShader(vs);
        if (fs) gl2.glDeleteShader(fs);
        return 0;
    }
    const GLuint program = gl2.glCreateProgram();
    gl2.glAttachShader(program, vs);
    gl2.glAttachShader(program, fs);
    // Bindings take effect only at the next link, so they must come before glLinkProgram.
    for (const auto& [location, name] : attributes) gl2.glBindAttribLocation(program, location, name);
    gl2.glLinkProgram(program);
    // Attached shaders are only marked for deletion here and go when the program does.
    gl2.glDeleteShader(vs);
    gl2.glDeleteShader(fs);
    GLint ok = 0;
    gl2.glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buffer[4096] = {};
        gl2.glGetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
        log += std::string("link: ") + buffer;
        gl2.glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace test_programs
