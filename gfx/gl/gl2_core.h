#pragma once
// The OpenGL 2.0 entry points the GLSL lighting paths use (shaders, programs, uniforms,
// generic vertex attributes, the buffer objects of 1.5 and the texture units and compressed
// uploads of 1.3), in a table of their own beside the extension registry, whose rows stay
// what the driver's extension string lists; and the vertex array objects of OpenGL 3.0 and
// ES 3.0, which a core context must have bound to draw.
//
// GLX hands out a non-null pointer for any name, so a pointer proves nothing: the table is
// filled only when the context's version strings say what its dialect's GLSL paths need
// (GL 2.0 and GLSL 1.20 on a compatibility context, 3.3 and 3.30 on a core one, ES 3.0 and
// GLSL ES 3.00), and is all null otherwise. A test may fill it with recording functions, like
// `gl`.

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

#include "gfx/gl/gl_core.h"

// X(type, name): every GL 2.0 function our code may call. Add a row before using a new one.
#define PPL_GL2_FUNCTIONS(X)                                           \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                         \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                           \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)               \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                               \
    X(PFNGLBUFFERDATAPROC, glBufferData)                               \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                         \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, glCompressedTexImage2D)           \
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

// X(type, name): OpenGL 3.0's vertex array objects, loaded with the rest where the dialect
// needs one bound (a core context), null elsewhere.
#define PPL_GL2_VERTEX_ARRAY_FUNCTIONS(X)                  \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)         \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)   \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)

struct Gl2Core {
#define PPL_GL2_MEMBER(type, name) type name = nullptr;
    PPL_GL2_FUNCTIONS(PPL_GL2_MEMBER)
    PPL_GL2_VERTEX_ARRAY_FUNCTIONS(PPL_GL2_MEMBER)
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
inline constexpr VersionNumber Gl2RequiredCoreGl{3, 3};
inline constexpr VersionNumber Gl2RequiredCoreGlsl{3, 30};
inline constexpr VersionNumber Gl2RequiredEs{3, 0};
inline constexpr VersionNumber Gl2RequiredEsGlsl{3, 0};

struct Gl2Load {
    bool loaded = false;
    // Why the table is empty ("OpenGL 1.5 (GL_VERSION \"1.5 Mesa 6.5\"), GLSL needs 2.0"), or
    // what was found ("OpenGL 4.5, GLSL 4.50").
    std::string reason;
};

// Reads GL_VERSION and, from the version the dialect (glDialect) needs on, GL_SHADING_LANGUAGE_VERSION
// through gl, and fills gl2 through lookup when both are recent enough and every entry point
// arrives; otherwise gl2 is left all null. Needs a current context and gl (loadGlCore).
Gl2Load loadGl2Core(GlProcLookup lookup);
