/*
 * Decides whether the current context can run the GLSL paths and fills gl2 if so. The GL version,
 * then the GLSL version, is parsed and compared with the minimum for the context's dialect, and
 * only after both pass are the entry points looked up. Each failed step returns at once with a
 * reason that quotes what the driver said. loadGlCore has to run first, because gl and glDialect
 * are read here.
 */
#include "gfx/gl/gl2_core.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "gfx/gl/gl_dialect.h"

Gl2Core gl2;

namespace {

// Digits from at; -1 when there are none.
int readNumber(const char*& at, int& digits) {
    digits = 0;
    long value = 0;
    // Six digits at most keep the value at 999999 or less, so it fits an int. Further digits stay
    // unread: after a major number they fail the caller's test for a dot.
    while (std::isdigit(static_cast<unsigned char>(*at)) && digits < 6) {
        value = value * 10 + (*at - '0');
        ++at;
        ++digits;
    }
    return digits == 0 ? -1 : int(value);
}

std::string versionText(const VersionNumber& v, bool shadingLanguage) {
    char text[32];
    if (shadingLanguage)
        std::snprintf(text, sizeof text, "%d.%02d", v.major, v.minor);
    else
        std::snprintf(text, sizeof text, "%d.%d", v.major, v.minor);
    return text;
}

// A null text, as from a failed glGetString, becomes a pair of empty quotes; building a
// std::string from null would be undefined.
std::string quoted(const char* text) { return std::string("\"") + (text ? text : "") + "\""; }

}  // namespace

bool parseVersionNumber(const char* text, bool shadingLanguage, VersionNumber& version) {
    if (!text) return false;
    const char* at = text;
    int digits = 0;
    const int major = readNumber(at, digits);
    if (major < 0 || *at != '.') return false;
    ++at;
    int minor = readNumber(at, digits);
    if (minor < 0) return false;
    // "1.2" reads as minor 2 with one digit and becomes 20, equal to "1.20", whose two digits are
    // left alone. Without this, 1.2 would compare as older than 1.20.
    if (shadingLanguage && digits == 1) minor *= 10;
    version = {major, minor};
    return true;
}

Gl2Load loadGl2Core(GlProcLookup lookup) {
    // Cleared before any test, so that every early return leaves the table null even if an earlier
    // call had filled it.
    gl2 = Gl2Core();
    Gl2Load result;
    const char* glText = gl.glGetString ? reinterpret_cast<const char*>(gl.glGetString(GL_VERSION)) : nullptr;
    // The kind is the context's (glDialect); the version is read here as its dialect reads it.
    const GlDialect& dialect = glDialect;
    const VersionNumber glVersion = describeGlDialect(glText, 0, 0).version;
    if (glVersion == VersionNumber{}) {
        result.reason = "no OpenGL version in GL_VERSION " + quoted(glText);
        return result;
    }
    // What the dialect's programs are written for: 1.20 beside the fixed-function stages,
    // 330 core, 300 es.
    const bool es = dialect.es(), core = dialect.kind == GlContextKind::Core;
    const VersionNumber neededGl = es ? Gl2RequiredEs : core ? Gl2RequiredCoreGl : Gl2RequiredGl;
    const VersionNumber neededGlsl = es ? Gl2RequiredEsGlsl : core ? Gl2RequiredCoreGlsl : Gl2RequiredGlsl;
    const std::string glName = es ? "OpenGL ES " : "OpenGL ";
    const std::string glslName = es ? "GLSL ES " : "GLSL ";
    const std::string context = glName + versionText(glVersion, false) + (core ? " core profile" : "");
    if (glVersion < neededGl) {
        result.reason = context + " (GL_VERSION " + quoted(glText) + "), GLSL needs " +
                        versionText(neededGl, false);
        return result;
    }
    // Asked only from that version on: an older context answers the name with an error.
    const char* glslText = reinterpret_cast<const char*>(gl.glGetString(GL_SHADING_LANGUAGE_VERSION));
    // An ES context puts words before the number, and parseVersionNumber wants a digit first:
    // "OpenGL ES GLSL ES 3.00" is read from "3.00" on, giving {3, 0}. A text without the prefix is
    // parsed from its start.
    constexpr const char* EsGlslPrefix = "OpenGL ES GLSL ES ";
    const char* glslNumber = glslText;
    if (es && glslText && std::strncmp(glslText, EsGlslPrefix, std::strlen(EsGlslPrefix)) == 0)
        glslNumber = glslText + std::strlen(EsGlslPrefix);
    VersionNumber glslVersion;
    if (!parseVersionNumber(glslNumber, true, glslVersion)) {
        result.reason = "no GLSL version in GL_SHADING_LANGUAGE_VERSION " + quoted(glslText);
        return result;
    }
    // Major numbers are compared first, then minor ones: {1, 10} is below {1, 20}, while {3, 30}
    // is above it.
    if (glslVersion < neededGlsl) {
        result.reason = glslName + versionText(glslVersion, true) + " (GL_SHADING_LANGUAGE_VERSION " +
                        quoted(glslText) + "), " + versionText(neededGlsl, true) + " needed";
        return result;
    }
    // Filled aside and copied to gl2 only when complete, so a partly loaded table is never seen
    // outside.
    Gl2Core table;
    std::string missing;
// Goes on after a null pointer, so the reason names every absent function, parted by commas, and
// not just the first.
#define PPL_GL2_LOAD(type, name)                                 \
    table.name = reinterpret_cast<type>(lookup(#name));          \
    if (!table.name) missing += std::string(missing.empty() ? "" : ", ") + #name;
    PPL_GL2_FUNCTIONS(PPL_GL2_LOAD)
    if (dialect.needsVertexArrayObject()) {
        PPL_GL2_VERTEX_ARRAY_FUNCTIONS(PPL_GL2_LOAD)
    }
#undef PPL_GL2_LOAD
    if (!missing.empty()) {
        result.reason = context + " without " + missing;
        return result;
    }
    gl2 = table;
    result.loaded = true;
    result.reason = context + ", " + glslName + versionText(glslVersion, true);
    return result;
}
