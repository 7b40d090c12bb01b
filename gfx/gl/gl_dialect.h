#pragma once
// What differs between the kinds of OpenGL context the renderer runs on, in one place: a
// compatibility context (the fixed-function stages beside GLSL), a core-profile one (GLSL
// only, OpenGL 3.3 or later) and OpenGL ES 3.0 or later (what WebGL 2 is in the browser).
// The dialect is read from the context once its entry points are loaded (loadGlCore), and
// everything that would differ between them asks it rather than the context's kind:
//
// - the fixed-function stages (matrices, immediate mode, texture environments, combiner
//   programs, texture targets enabled, GL_QUADS, display lists): compatibility only; the
//   `gl` rows only they use are null on the others (gl_core.h);
// - the extension list: one string on compatibility and ES contexts, glGetStringi per token
//   on core ones, where glGetString(GL_EXTENSIONS) is an error;
// - a vertex array object must be bound for every draw on core (the renderer keeps one bound);
// - the shading language the programs are written in: #version 120, 330 core or 300 es, each
//   source behind a prelude of its language (gfx/shader_language.h);
// - texel uploads: luminance data (a grey image, the attenuation volume) and the internal
//   formats a context takes for the data given (ES wants the data's own layout: the 5-5-5
//   of RGB5 is RGB5_A1 there, an RGB8 texture takes RGB texels); no GL_BGRA data anywhere
//   (the image readers give RGB order);
// - S3TC: through GL_ARB_texture_compression's entry point with GL_EXT_texture_compression_s3tc
//   on compatibility contexts, the core glCompressedTexImage2D with that extension (or
//   WebGL's GL_WEBGL_compressed_texture_s3tc) elsewhere, decoded in software without either;
// - 3D textures: core from OpenGL 1.2 and ES 3.0;
// - cube maps: ES filters them across their faces (seamless), desktop GL within the face, so
//   on ES the normalization cube map is six layers of a 2D array whose face the program picks;
// - clearing the depth: glClearDepth on desktop GL, glClearDepthf on ES;
// - reading pixels back: RGBA bytes, which every context takes.

#include <GL/gl.h>

#include <cstdint>
#include <string>

#include "gfx/gl/gl2_core.h"

enum class GlContextKind { Compatibility, Core, Es };

enum class ShaderLanguage {
    Glsl120,      // "#version 120": every GL 2.1 driver, and the compatibility contexts' language
    Glsl330Core,  // "#version 330 core"
    Glsl300Es,    // "#version 300 es", also WebGL 2's
};

struct GlDialect {
    GlContextKind kind = GlContextKind::Compatibility;
    VersionNumber version;  // the context's OpenGL (or OpenGL ES) version; 0.0 when it named none

    bool fixedFunction() const { return kind == GlContextKind::Compatibility; }
    bool es() const { return kind == GlContextKind::Es; }
    bool listsExtensionsByIndex() const { return kind == GlContextKind::Core; }
    bool needsVertexArrayObject() const { return kind == GlContextKind::Core; }
    // Luminance and luminance-alpha texel data: only compatibility contexts take it into
    // colour formats; elsewhere it is widened to RGB or RGBA before the upload.
    bool takesLuminanceData() const { return kind == GlContextKind::Compatibility; }
    bool texture3DCore() const { return es() ? version >= VersionNumber{3, 0} : version >= VersionNumber{1, 2}; }
    // ES 3.0 (and WebGL 2) filter every cube map across its faces, where desktop GL clamps to
    // the face's edge unless asked: the normalization cube map goes as six layers there.
    bool filtersCubeMapsAcrossFaces() const { return es(); }
    // The language the GLSL programs are written in on this context.
    ShaderLanguage shaderLanguage() const;
    friend bool operator==(const GlDialect&, const GlDialect&) = default;
};

// The process-wide dialect of the current context, set by loadGlCore (a recording GL in a
// test may set another).
extern GlDialect glDialect;

// The dialect of a context reporting glVersion ("4.5 (Core Profile) Mesa 22.3.6", "OpenGL ES
// 3.2 Mesa 22.3.6"), its GL_CONTEXT_PROFILE_MASK (asked only from 3.2 on; 0 otherwise) and
// GL_CONTEXT_FLAGS (from 3.0 on; 0 otherwise): ES when the version says so, core when the
// profile mask says core or the flags say forward-compatible, compatibility otherwise.
GlDialect describeGlDialect(const char* glVersion, GLint profileMask, GLint contextFlags);

// "compatibility", "core", "ES".
const char* glContextKindName(GlContextKind kind);
// "OpenGL 4.5 compatibility context", "OpenGL 4.5 core-profile context", "OpenGL ES 3.2 context".
std::string describeGlContext(const GlDialect& dialect);
// "#version 120", "#version 330 core", "#version 300 es".
const char* shaderLanguageName(ShaderLanguage language);

// How texel data of `components` channels goes to an internal format on a context of this
// dialect: the internal format and data format to send, and the channels the data must have
// (the caller widens or narrows them with convertTexels when they differ).
struct TexelLayout {
    GLint internalFormat = GL_RGB8;
    GLenum format = GL_RGB;
    int components = 3;
};
TexelLayout texelLayoutFor(const GlDialect& dialect, GLint internalFormat, int components);
// Texels of `from` channels as `to` channels, count of them: grey widens to grey, grey, grey
// (and its alpha, or 255), a missing alpha is 255, a dropped one is dropped. out holds count
// x to bytes.
void convertTexels(const uint8_t* in, int from, uint8_t* out, int to, size_t count);

// The value glClear gives the depth buffer, through the dialect's entry point.
void setClearDepth(float depth);
