#pragma once
// The framebuffer-object entry points the shadow cube maps render through, in a table of
// their own beside `gl` and `gl2`. They are core from OpenGL 3.0 and OpenGL ES 3.0, and come
// with GL_ARB_framebuffer_object (the same names) or GL_EXT_framebuffer_object (the names
// with EXT) before. GLX hands out a pointer for any name, so the version string and the
// extension list decide, never a pointer; the table is all null when they offer none, or
// when the context is older than GL 2.0 (glDrawBuffers is a 2.0 function). A test may fill
// it with functions of its own.

#include <GL/gl.h>
#include <GL/glext.h>

#include <functional>
#include <string>
#include <string_view>

#include "gfx/gl/gl_core.h"

// X(type, name): every framebuffer function our code may call, by its core name.
#define PPL_GL_FRAMEBUFFER_FUNCTIONS(X)                            \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                 \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)               \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)   \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)           \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)         \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer) \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)       \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                 \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)               \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)

struct GlFramebufferTable {
#define PPL_GL_FRAMEBUFFER_MEMBER(type, name) type name = nullptr;
    PPL_GL_FRAMEBUFFER_FUNCTIONS(PPL_GL_FRAMEBUFFER_MEMBER)
#undef PPL_GL_FRAMEBUFFER_MEMBER
    // Core in GL 2.0 and ES 3.0, whichever names the rows above take.
    PFNGLDRAWBUFFERSPROC glDrawBuffers = nullptr;
};

// The process-wide table: one context, one driver.
extern GlFramebufferTable glFramebuffer;

enum class FramebufferNames {
    None,  // the table is empty
    Core,  // GL 3.0, ES 3.0 or GL_ARB_framebuffer_object
    Ext,   // GL_EXT_framebuffer_object: every row but glDrawBuffers by its EXT name
};

struct FramebufferLoad {
    bool loaded = false;
    FramebufferNames names = FramebufferNames::None;
    // Why the table is empty ("OpenGL 2.1 lists neither GL_ARB_framebuffer_object nor
    // GL_EXT_framebuffer_object"), or where the functions came from ("OpenGL 4.5 core").
    std::string reason;
};

// Fills glFramebuffer through lookup for a context of the given GL_VERSION text
// ("4.5 (Core Profile) Mesa 22.3.6", "OpenGL ES 3.2 Mesa 22.3.6"); hasExtension is asked only
// for a desktop context older than 3.0. Otherwise, or when an entry point does not arrive,
// the table is left all null.
FramebufferLoad loadFramebufferObjects(GlProcLookup lookup, const char* glVersion,
                                       const std::function<bool(std::string_view)>& hasExtension);

// The same for the current context, read through gl: GL_VERSION, and GL_EXTENSIONS only where
// that answer is needed (a core context has no such string, but is 3.0 or later).
FramebufferLoad loadFramebufferObjects(GlProcLookup lookup);
