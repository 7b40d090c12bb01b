/*
 * Classifies a context from its version string, profile mask and flags, then turns that
 * classification into upload formats, shading-language lines and printable names. Most functions
 * take the dialect or its kind as an argument; setClearDepth alone reads the global glDialect, so
 * that must describe the current context before it is called. For uploads, texelLayoutFor picks
 * the formats and channel count, and convertTexels reshapes the bytes to match.
 */
#include "gfx/gl/gl_dialect.h"

#include <GL/glext.h>

#include <cstring>

#include "gfx/gl/gl_core.h"

GlDialect glDialect;

namespace {

constexpr const char* EsPrefix = "OpenGL ES";

// Values glext.h does not have everywhere.
#ifndef GL_DUDV_ATI
#define GL_DUDV_ATI 0x8779
#endif

// Two channels go as DUDV offset pairs here, whereas texelLayoutFor treats two channels as grey
// and alpha on the other kinds.
GLenum compatibilityFormatFor(int components) {
    switch (components) {
    case 1: return GL_LUMINANCE;
    case 2: return GL_DUDV_ATI;
    case 4: return GL_RGBA;
    default: return GL_RGB;
    }
}

bool isLuminanceFormat(GLint format) {
    switch (format) {
    case GL_LUMINANCE:
    case GL_LUMINANCE4:
    case GL_LUMINANCE8:
    case GL_LUMINANCE12:
    case GL_LUMINANCE16:
    case GL_INTENSITY:
    case GL_INTENSITY8:
    case GL_ALPHA:
    case GL_ALPHA8: return true;
    default: return false;
    }
}

bool isLuminanceAlphaFormat(GLint format) {
    return format == GL_LUMINANCE_ALPHA || format == GL_LUMINANCE8_ALPHA8 || format == GL_LUMINANCE4_ALPHA4;
}

// The ES internal format for a desktop one, with the channels its data must have.
TexelLayout esLayoutFor(GLint internalFormat, int components) {
    // ES checks the data format against the internal format, so each result pairs a sized format
    // with its matching channels. RGB10_A2 drops to RGBA8 because ES takes only packed texels for
    // it, not separate bytes.
    switch (internalFormat) {
    case GL_R8: return {GL_R8, GL_RED, 1};
    case GL_RGB:
    case GL_RGB8:
    case GL_RGB10:
    case GL_RGB12:
    case GL_RGB16: return {GL_RGB8, GL_RGB, 3};
    // Desktop GL keeps RGB5 in 5-5-5 and RGB4 in 4-4-4 (with a bit or four unused): ES's
    // nearest with the same colour bits have an alpha, given 1.
    case GL_RGB5: return {GL_RGB5_A1, GL_RGBA, 4};
    case GL_RGB4: return {GL_RGBA4, GL_RGBA, 4};
    case GL_R3_G3_B2:
    case GL_RGB565: return {GL_RGB565, GL_RGB, 3};
    case GL_RGBA:
    case GL_RGBA8:
    case GL_RGB10_A2:
    case GL_RGBA12:
    case GL_RGBA16: return {GL_RGBA8, GL_RGBA, 4};
    case GL_RGBA2:
    case GL_RGBA4: return {GL_RGBA4, GL_RGBA, 4};
    case GL_RGB5_A1: return {GL_RGB5_A1, GL_RGBA, 4};
    default: break;
    }
    if (isLuminanceFormat(internalFormat)) return {GL_RGB8, GL_RGB, 3};
    if (isLuminanceAlphaFormat(internalFormat)) return {GL_RGBA8, GL_RGBA, 4};
    // For an unlisted format the data decides: two or four channels keep an alpha, any other count
    // becomes RGB8.
    return components == 2 || components == 4 ? TexelLayout{GL_RGBA8, GL_RGBA, 4} : TexelLayout{GL_RGB8, GL_RGB, 3};
}

}  // namespace

ShaderLanguage GlDialect::shaderLanguage() const {
    switch (kind) {
    case GlContextKind::Compatibility: return ShaderLanguage::Glsl120;
    case GlContextKind::Core: return ShaderLanguage::Glsl330Core;
    case GlContextKind::Es: break;
    }
    return ShaderLanguage::Glsl300Es;
}

GlDialect describeGlDialect(const char* glVersion, GLint profileMask, GLint contextFlags) {
    GlDialect dialect;
    const char* text = glVersion ? glVersion : "";
    // Only the prefix is compared, so "OpenGL ES-CM 1.1" matches too; the profile mask and flags
    // are then ignored.
    if (std::strncmp(text, EsPrefix, std::strlen(EsPrefix)) == 0) {
        dialect.kind = GlContextKind::Es;
        // "OpenGL ES 3.2 Mesa", "OpenGL ES-CM 1.1": the version after the first space past the prefix.
        const char* space = std::strchr(text + std::strlen(EsPrefix), ' ');
        if (space) parseVersionNumber(space + 1, false, dialect.version);
        return dialect;
    }
    parseVersionNumber(text, false, dialect.version);
    // A forward-compatible context has the deprecated functions removed even with a profile mask
    // of 0, so either bit gives Core.
    const bool core = (profileMask & GL_CONTEXT_CORE_PROFILE_BIT) != 0 ||
                      (contextFlags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) != 0;
    dialect.kind = core ? GlContextKind::Core : GlContextKind::Compatibility;
    return dialect;
}

const char* glContextKindName(GlContextKind kind) {
    switch (kind) {
    case GlContextKind::Compatibility: return "compatibility";
    case GlContextKind::Core: return "core";
    case GlContextKind::Es: break;
    }
    return "ES";
}

// The version text carries its own leading space, so leaving it out still gives "OpenGL
// core-profile context" with single spaces.
std::string describeGlContext(const GlDialect& dialect) {
    // A context that names no version (a recording GL's) is named by its kind alone.
    const std::string version = dialect.version == VersionNumber{}
                                    ? std::string()
                                    : " " + std::to_string(dialect.version.major) + "." +
                                          std::to_string(dialect.version.minor);
    switch (dialect.kind) {
    case GlContextKind::Compatibility: return "OpenGL" + version + " compatibility context";
    case GlContextKind::Core: return "OpenGL" + version + " core-profile context";
    case GlContextKind::Es: break;
    }
    return "OpenGL ES" + version + " context";
}

const char* shaderLanguageName(ShaderLanguage language) {
    switch (language) {
    case ShaderLanguage::Glsl120: return "#version 120";
    case ShaderLanguage::Glsl330Core: return "#version 330 core";
    case ShaderLanguage::Glsl300Es: break;
    }
    return "#version 300 es";
}

TexelLayout texelLayoutFor(const GlDialect& dialect, GLint internalFormat, int components) {
    switch (dialect.kind) {
    case GlContextKind::Compatibility: return {internalFormat, compatibilityFormatFor(components), components};
    case GlContextKind::Core: break;
    case GlContextKind::Es: return esLayoutFor(internalFormat, components);
    }
    // Must precede the channel tests below, which would widen one-channel data to RGB.
    if (internalFormat == GL_R8) return {GL_R8, GL_RED, 1};
    GLint internal = internalFormat;
    // The core profile has no luminance internal formats. GL_LUMINANCE8 with one channel ends as
    // GL_RGB8, GL_RGB, 3.
    if (isLuminanceFormat(internalFormat)) internal = GL_RGB8;
    if (isLuminanceAlphaFormat(internalFormat)) internal = GL_RGBA8;
    // Grey data goes as RGB, grey and alpha as RGBA: desktop GL converts the rest itself.
    if (components == 1) return {internal, GL_RGB, 3};
    if (components == 2) return {internal, GL_RGBA, 4};
    return {internal, components == 4 ? GLenum(GL_RGBA) : GLenum(GL_RGB), components == 4 ? 4 : 3};
}

// Both from and to must be 1 to 4, the size of the scratch texel. Each texel is read whole before
// it is written, so converting in place works when to is not larger than from; widening in place
// would overwrite unread input.
void convertTexels(const uint8_t* in, int from, uint8_t* out, int to, size_t count) {
    for (size_t i = 0; i < count; ++i, in += from, out += to) {
        uint8_t rgba[4];
        // Grey 80 with alpha 200 becomes 80, 80, 80, 200.
        if (from <= 2) {
            rgba[0] = rgba[1] = rgba[2] = in[0];
            rgba[3] = from == 2 ? in[1] : 255;
        } else {
            rgba[0] = in[0];
            rgba[1] = in[1];
            rgba[2] = in[2];
            rgba[3] = from == 4 ? in[3] : 255;
        }
        // Narrowing to grey keeps red alone, with no weighting: 200, 100, 50 gives 200. The second
        // channel, if wanted, is alpha rather than green.
        if (to <= 2) {
            out[0] = rgba[0];
            if (to == 2) out[1] = rgba[3];
            continue;
        }
        for (int c = 0; c < to; ++c) out[c] = rgba[c];
    }
}

void setClearDepth(float depth) {
    if (glDialect.es())
        gl.glClearDepthf(depth);
    else
        gl.glClearDepth(depth);
}
