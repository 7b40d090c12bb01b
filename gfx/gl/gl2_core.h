#pragma once
// The OpenGL 2.0 entry points the GLSL lighting paths use (shaders, programs, uniforms,
// generic vertex attributes, and the buffer objects of 1.5), in a table of their own beside
// the extension registry, whose rows stay what the driver's extension string lists.
//
// GLX hands out a non-null pointer for any name, so a pointer proves nothing: the table is
// filled only when the context's version strings say GL 2.0 and GLSL 1.20 or later, and is
// all null otherwise. A test may fill it with recording functions, like `gl`.

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

#include "gfx/gl/gl_core.h"

// X(type, name): every GL 2.0 function our code may call. Add a row before using a new one.
#define PPL_GL2_FUNCTIONS(X)                                           \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                           \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)               \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                               \
    X(PFNGLBUFFERDATAPROC, glBufferData)                               \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                         \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                         \
    X(PFNGLCREATESHADERPROC, glCreateShader)                           \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                         \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                         \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                           \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)   \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)     \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                               \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                 \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                           \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                   \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                             \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)               \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                             \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                           \
    X(PFNGLUNIFORM1FVPROC, glUniform1fv)                               \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                 \
    X(PFNGLUNIFORM3FPROC, glUniform3f)                                 \
    X(PFNGLUNIFORM3FVPROC, glUniform3fv)                               \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                   \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                               \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)

struct Gl2Core {
#define PPL_GL2_MEMBER(type, name) type name = nullptr;
    PPL_GL2_FUNCTIONS(PPL_GL2_MEMBER)
#undef PPL_GL2_MEMBER
};

// The process-wide table: one context, one driver.
extern Gl2Core gl2;

// A version string's leading "major.minor" (GL_VERSION "4.5 (Compatibility Profile) Mesa
// 22.3.6", GL_SHADING_LANGUAGE_VERSION "1.20 NVIDIA via Cg compiler"). A one-digit minor of
// a shading-language version counts in hundredths as the two-digit ones do ("1.2" is 1.20).
struct VersionNumber {
    int major = 0, minor = 0;
    friend auto operator<=>(const VersionNumber&, const VersionNumber&) = default;
};
// False, version untouched, when the text does not start with digits, a dot and digits.
bool parseVersionNumber(const char* text, bool shadingLanguage, VersionNumber& version);

inline constexpr VersionNumber Gl2RequiredGl{2, 0};
inline constexpr VersionNumber Gl2RequiredGlsl{1, 20};

struct Gl2Load {
    bool loaded = false;
    // Why the table is empty ("OpenGL 1.5 (GL_VERSION \"1.5 Mesa 6.5\"), GLSL needs 2.0"), or
    // what was found ("OpenGL 4.5, GLSL 4.50").
    std::string reason;
};

// Reads GL_VERSION and, from GL 2.0 on, GL_SHADING_LANGUAGE_VERSION through gl, and fills gl2
// through lookup when both are recent enough and every entry point arrives; otherwise gl2 is
// left all null. Needs a current context and gl.
Gl2Load loadGl2Core(GlProcLookup lookup);
