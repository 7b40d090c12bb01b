/*
 * Fills the gl table in two stages. Three functions are looked up by hand, just enough to ask the
 * context for its version, flags and errors; the dialect read through them then selects which
 * groups of rows are loaded.
 */
#include "gfx/gl/gl_core.h"

#include "gfx/gl/gl_dialect.h"

GlCore gl;

namespace {

// The context's dialect, from what it says of itself; the profile mask and the flags only
// where the version has them (an older context answers those names with an error).
GlDialect readDialect() {
    const char* version = reinterpret_cast<const char*>(gl.glGetString(GL_VERSION));
    // A first pass with no profile or flags, made for the version, which tells which of the
    // queries below the context knows.
    GlDialect dialect = describeGlDialect(version, 0, 0);
    if (dialect.es() || dialect.version < VersionNumber{3, 0}) return dialect;
    GLint profile = 0, flags = 0;
    gl.glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    if (dialect.version >= VersionNumber{3, 2}) gl.glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    clearPendingGlErrors();
    return describeGlDialect(version, profile, flags);
}

}  // namespace

bool loadGlCore(GlProcLookup lookup) {
    // Rows of groups that aren't loaded below must be null, also when an earlier context had
    // filled them.
    gl = GlCore();
    gl.glGetString = reinterpret_cast<decltype(gl.glGetString)>(lookup("glGetString"));
    gl.glGetIntegerv = reinterpret_cast<decltype(gl.glGetIntegerv)>(lookup("glGetIntegerv"));
    gl.glGetError = reinterpret_cast<decltype(gl.glGetError)>(lookup("glGetError"));
    // Leaves before glDialect is assigned, so it keeps its former value.
    if (!gl.glGetString || !gl.glGetIntegerv || !gl.glGetError) return false;
    glDialect = readDialect();
    bool complete = true;
// A null row clears complete but the loading goes on, so the remaining rows are still filled.
#define PPL_GL_CORE_LOAD(name)                                      \
    gl.name = reinterpret_cast<decltype(gl.name)>(lookup(#name));  \
    complete = complete && gl.name != nullptr;
#define PPL_GL_TYPED_LOAD(type, name) PPL_GL_CORE_LOAD(name)
    PPL_GL_COMMON_FUNCTIONS(PPL_GL_CORE_LOAD)
    if (!glDialect.es()) {
        PPL_GL_DESKTOP_FUNCTIONS(PPL_GL_CORE_LOAD)
    } else {
        PPL_GL_ES_FUNCTIONS(PPL_GL_TYPED_LOAD)
    }
    if (glDialect.fixedFunction()) {
        PPL_GL_COMPATIBILITY_FUNCTIONS(PPL_GL_CORE_LOAD)
    }
    if (glDialect.version >= VersionNumber{3, 0}) {
        PPL_GL3_FUNCTIONS(PPL_GL_TYPED_LOAD)
    }
#undef PPL_GL_TYPED_LOAD
#undef PPL_GL_CORE_LOAD
    return complete;
}

void clearPendingGlErrors() {
    constexpr int MaxPendingErrors = 16;
    // The condition does the reading: with two errors pending, the third call answers GL_NO_ERROR
    // and ends the loop.
    for (int i = 0; i < MaxPendingErrors && gl.glGetError() != GL_NO_ERROR; ++i) {
    }
}
