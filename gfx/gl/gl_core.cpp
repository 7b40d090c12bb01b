/*
 * Fills the shared table gl by name and drains stale GL errors.
 */
#include "gfx/gl/gl_core.h"

GlCore gl;

bool loadGlCore(GlProcLookup lookup) {
    bool complete = true;
// The lookup stands outside the && chain, so one missing function does not keep later rows from
// loading.
#define PPL_GL_CORE_LOAD(name)                                              \
    gl.name = reinterpret_cast<decltype(gl.name)>(lookup(#name));          \
    complete = complete && gl.name != nullptr;
    PPL_GL_CORE_FUNCTIONS(PPL_GL_CORE_LOAD)
#undef PPL_GL_CORE_LOAD
    return complete;
}

void clearPendingGlErrors() {
    constexpr int MaxPendingErrors = 16;
    for (int i = 0; i < MaxPendingErrors && gl.glGetError() != GL_NO_ERROR; ++i) {
    }
}
