#pragma once
// A GL that records instead of drawing, for tests of call sequences and of paths no local
// driver has (register combiners, a GL older than 2.0). While one is alive, every row of the
// core table `gl` and every entry point of the registry `glExtensions` is a recorder that
// logs the call's name and its numeric arguments; the registry's flags come from an
// extension string of the test's choosing, set as load() sets them for a driver listing it
// (and naming no version, so the 3D flag only when GL_EXT_texture3D is listed).
// The GL 2.0 table `gl2` starts empty, as on a driver without GL 2.0; loadGl2Core(lookup)
// fills it with recorders when the version strings given to answerVersions say 2.0 and GLSL
// 1.20 (the default strings say nothing). The GL dialect (gl_dialect.h) is a compatibility
// context's that names no version, unless a test loads another: loadGlCore(lookup) after
// answerVersions (and GL_CONTEXT_PROFILE_MASK through answerInteger) reads it as a driver's
// is read, and leaves the rows that dialect lacks null. The few calls that must answer do:
// glGetIntegerv, glGetError, glGetString, glGetStringi (the extension tokens one by one), the
// name generators, the shader and program status queries and logs, and uniform locations.
// One at a time; the real tables, registry and dialect come back when it goes.

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_dialect.h"
#include "gfx/gl/gl_extensions.h"

// One recorded call: integers, enums and floats as numbers; a pointer argument as 0,
// except where the recorder reads it (the names given to glDeleteTextures, the values of
// glVertex3fv, glColor4fv, glLoadMatrixf, glUniform1fv, glUniform3fv and glUniformMatrix4fv
// (after its location, count and transpose flag), and the buffer offsets given
// as pointers to glDrawElements, glVertexPointer and glVertexAttribPointer).
struct GlCall {
    std::string name;
    std::vector<double> args;
    friend bool operator==(const GlCall&, const GlCall&) = default;
};
std::ostream& operator<<(std::ostream& out, const GlCall& call);

// The expected form of a call, for comparisons: glCall("glBindTexture", GL_TEXTURE_2D, 3).
template <typename... Args>
GlCall glCall(std::string name, Args... args) {
    return GlCall{std::move(name), {double(args)...}};
}

class RecordingGl {
public:
    // Units the recording driver reports for GL_MAX_TEXTURE_UNITS_ARB unless told otherwise.
    static constexpr GLint DefaultTextureUnits = 4;

    explicit RecordingGl(const std::string& extensions = "");
    ~RecordingGl();
    RecordingGl(const RecordingGl&) = delete;
    RecordingGl& operator=(const RecordingGl&) = delete;

    // What glGetIntegerv writes for pname (0 for a name never answered).
    void answerInteger(GLenum pname, GLint value);
    // The next glGetError after a call named call returns error (once).
    void raiseErrorAfter(const std::string& call, GLenum error);
    // What glGetString answers for GL_VERSION and GL_SHADING_LANGUAGE_VERSION ("recording"
    // for both unless told otherwise: no version at all).
    void answerVersions(const std::string& glVersion, const std::string& glslVersion);
    // Every shader whose source contains marker fails to compile, with log as its info log.
    void failCompileOf(const std::string& marker, const std::string& log);
    // The link of the program-th program made (1 for the first; 0 for every one) fails with log.
    void failLink(GLuint program, const std::string& log);
    // Uniform names the programs do not have: their location is -1. Every other name gets
    // a location of its own, the same in every program.
    void lackUniform(const std::string& name);
    // The sources given to glShaderSource, in order, each with the stage its shader was
    // created for (GL_VERTEX_SHADER, GL_FRAGMENT_SHADER).
    struct ShaderText {
        GLenum stage;
        std::string source;
    };
    const std::vector<ShaderText>& compiledShaders() const { return compiledShaders_; }
    // The bytes given to each glBufferData, in order (empty for a null pointer).
    const std::vector<std::vector<uint8_t>>& bufferData() const { return bufferData_; }
    void keepBufferData(const void* data, size_t size);
    std::vector<std::string> shaderSources() const;

    const std::vector<GlCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    // The calls recorded so far, which are then forgotten.
    std::vector<GlCall> take();
    size_t count(std::string_view name) const;
    // The calls of one function, in order.
    std::vector<GlCall> named(std::string_view name) const;
    // The recorded names in order, for sequences whose arguments do not matter.
    std::vector<std::string> names() const;

    // Entry-point lookup answering a recorder for every core and registry name.
    static void* lookup(const char* name);

    // Called by the recorders.
    static RecordingGl& active() { return *current_; }
    void record(const char* name, std::vector<double> args);
    GLenum takeError();
    GLint integer(GLenum pname) const;
    // The first of count new names from one generator; each generator counts from 1.
    GLuint nextNames(const char* generator, GLsizei count);
    const GLubyte* extensionString() const { return reinterpret_cast<const GLubyte*>(extensions_.c_str()); }
    // The index-th token of the extensions (glGetStringi); null past the last.
    const GLubyte* extensionToken(GLuint index) const;
    const GLubyte* versionString(GLenum name) const;
    void keepShaderStage(GLuint shader, GLenum stage);
    void keepShaderSource(GLuint shader, std::string source);
    bool compiles(GLuint shader) const;
    bool links(GLuint program) const;
    // The info log of a shader (compile failures) or a program (link failures).
    const std::string& shaderLog(GLuint shader) const;
    const std::string& programLog(GLuint program) const;
    GLint uniformLocation(const std::string& name);

private:
    static inline RecordingGl* current_ = nullptr;
    std::string extensions_;
    std::vector<std::string> tokens_;
    GlCore savedCore_;
    GlExtensions savedExtensions_;
    std::vector<GlCall> calls_;
    std::map<GLenum, GLint> integers_;
    std::map<std::string, GLenum, std::less<>> errorsAfter_;
    GLenum pendingError_ = GL_NO_ERROR;
    std::map<std::string, GLuint, std::less<>> nextNames_;
    Gl2Core savedGl2_;
    GlDialect savedDialect_;
    std::string glVersion_ = "recording", glslVersion_ = "recording";
    std::vector<std::pair<std::string, std::string>> compileFailures_;  // marker, log
    std::map<GLuint, std::string> linkFailures_;                        // program (0: all), log
    std::map<GLuint, std::string> shaderText_;
    std::map<GLuint, GLenum> shaderStages_;
    std::vector<ShaderText> compiledShaders_;
    std::vector<std::vector<uint8_t>> bufferData_;
    std::map<std::string, GLint, std::less<>> uniformLocations_;
};
