#pragma once
// A GLSL program: one vertex and one fragment shader compiled from source and linked. The
// Renderer owns them beside the combiner programs and binds them only through its
// request/apply cycle; the destructor deletes the GL program, so the context must still be
// current. Needs the GL 2.0 table (gl2_core.h).

#include <GL/gl.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ShaderSource {
    std::string name;  // what a failure report calls the shader, e.g. "lit_surface.vert (2 lights)"
    std::string text;  // the whole source, its #version line first
};

// A vertex attribute and the location the program binds it to before linking.
struct ShaderAttribute {
    GLuint location;
    const char* name;
};

class ShaderProgram {
public:
    // Compiles both shaders, binds the attributes, links. Null when either shader fails to
    // compile or the program fails to link; failure then says which and why
    // (describeShaderFailure). name is the program's, for the link's report.
    static std::unique_ptr<ShaderProgram> build(const std::string& name, const ShaderSource& vertex,
                                                const ShaderSource& fragment,
                                                std::span<const ShaderAttribute> attributes, std::string& failure);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    GLuint id() const { return id_; }
    const std::string& name() const { return name_; }
    // The uniform's location, asked of GL: for the code that links a program, which keeps
    // what its draws set. -1 when the program has none of that name (GL ignores -1).
    GLint uniformLocation(const char* uniform) const;

private:
    ShaderProgram(GLuint id, std::string name) : id_(id), name_(std::move(name)) {}
    GLuint id_;
    std::string name_;
};

// What a failed compile or link reports: "HEADLINE:", the driver's log (or a line saying the
// driver gave none), then for each source the numbered lines around every line the log
// names, that line marked. A source whose lines the log does not name is not shown.
std::string describeShaderFailure(const std::string& headline, const std::string& log,
                                  std::span<const ShaderSource> sources);

// The source lines (from 1) a driver's log names, in order, each once. Understands the forms
// "0:12(5): error: ..." (Mesa), "0(12) : error C0000: ..." (NVIDIA) and "ERROR: 0:12: ..."
// (others and the reference compiler).
std::vector<int> linesNamedInLog(std::string_view log);
