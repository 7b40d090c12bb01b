#pragma once
// The one table through which our code calls core OpenGL. It is filled from the driver
// when a context is made current, or by a recording layer in tests, so every GL call the
// device layer, the image upload and the world renderer make can be observed.
// Extension entry points live in the registry (gl_extensions.h), loaded the same way.
//
// The rows come in groups by the contexts that have them (gl_dialect.h): those of every
// context, desktop GL's (not ES), the fixed-function stages' (compatibility contexts only),
// ES's own and those of OpenGL 3.0 and ES 3.0. loadGlCore fills the groups the context's
// dialect has and leaves the others null, so that a core or ES context loads although it
// has none of the fixed-function rows (GLX would hand out a pointer for them all the same).

#include <GL/gl.h>
#include <GL/glext.h>

// X(name): the core GL 1.1 functions our code may call on every context, named as GL/gl.h
// declares them. Add a row before using a new one.
#define PPL_GL_COMMON_FUNCTIONS(X) \
    X(glBindTexture)               \
    X(glBlendFunc)                 \
    X(glClear)                     \
    X(glClearColor)                \
    X(glColorMask)                 \
    X(glCullFace)                  \
    X(glDeleteTextures)            \
    X(glDepthFunc)                 \
    X(glDepthMask)                 \
    X(glDisable)                   \
    X(glDrawElements)              \
    X(glEnable)                    \
    X(glFinish)                    \
    X(glFlush)                     \
    X(glFrontFace)                 \
    X(glGenTextures)               \
    X(glGetError)                  \
    X(glGetFloatv)                 \
    X(glGetIntegerv)               \
    X(glGetString)                 \
    X(glGetTexParameteriv)         \
    X(glHint)                      \
    X(glIsEnabled)                 \
    X(glPixelStorei)               \
    X(glReadBuffer)                \
    X(glReadPixels)                \
    X(glScissor)                   \
    X(glTexImage2D)                \
    X(glTexParameterf)             \
    X(glTexParameteri)             \
    X(glViewport)

// Desktop GL's, compatibility and core alike; not on ES.
#define PPL_GL_DESKTOP_FUNCTIONS(X) \
    X(glClearDepth)                 \
    X(glGetDoublev)                 \
    X(glGetTexImage)                \
    X(glGetTexLevelParameteriv)     \
    X(glTexImage1D)

// The fixed-function stages' and immediate mode's: compatibility contexts only.
#define PPL_GL_COMPATIBILITY_FUNCTIONS(X) \
    X(glAlphaFunc)                        \
    X(glBegin)                            \
    X(glCallList)                         \
    X(glColor3f)                          \
    X(glColor3fv)                         \
    X(glColor4f)                          \
    X(glColor4fv)                         \
    X(glColor4ub)                         \
    X(glDeleteLists)                      \
    X(glDisableClientState)               \
    X(glEnableClientState)                \
    X(glEnd)                              \
    X(glEndList)                          \
    X(glFrustum)                          \
    X(glGenLists)                         \
    X(glGetTexEnviv)                      \
    X(glLoadIdentity)                     \
    X(glLoadMatrixf)                      \
    X(glMatrixMode)                       \
    X(glMultMatrixf)                      \
    X(glNewList)                          \
    X(glNormal3f)                         \
    X(glOrtho)                            \
    X(glPopAttrib)                        \
    X(glPopMatrix)                        \
    X(glPushAttrib)                       \
    X(glPushMatrix)                       \
    X(glRotatef)                          \
    X(glScalef)                           \
    X(glShadeModel)                       \
    X(glTexCoord2f)                       \
    X(glTexCoord2fv)                      \
    X(glTexCoord3f)                       \
    X(glTexCoord3fv)                      \
    X(glTexEnvf)                          \
    X(glTexEnvfv)                         \
    X(glTexEnvi)                          \
    X(glTranslatef)                       \
    X(glVertex2f)                         \
    X(glVertex3f)                         \
    X(glVertex3fv)                        \
    X(glVertexPointer)

// X(type, name): ES's own.
#define PPL_GL_ES_FUNCTIONS(X) X(PFNGLCLEARDEPTHFPROC, glClearDepthf)

// X(type, name): OpenGL 3.0's and ES 3.0's (the extension list by index).
#define PPL_GL3_FUNCTIONS(X) X(PFNGLGETSTRINGIPROC, glGetStringi)

#define PPL_GL_FUNCTIONS(X)            \
    PPL_GL_COMMON_FUNCTIONS(X)         \
    PPL_GL_DESKTOP_FUNCTIONS(X)        \
    PPL_GL_COMPATIBILITY_FUNCTIONS(X)

struct GlCore {
#define PPL_GL_CORE_MEMBER(name) decltype(&::name) name = nullptr;
    PPL_GL_FUNCTIONS(PPL_GL_CORE_MEMBER)
#undef PPL_GL_CORE_MEMBER
#define PPL_GL_TYPED_MEMBER(type, name) type name = nullptr;
    PPL_GL_ES_FUNCTIONS(PPL_GL_TYPED_MEMBER)
    PPL_GL3_FUNCTIONS(PPL_GL_TYPED_MEMBER)
#undef PPL_GL_TYPED_MEMBER
};

// Looks a GL function up by name (the platform layer's, or a fake in tests).
using GlProcLookup = void* (*)(const char* name);

// The process-wide table, like the extension registry: one context, one driver.
extern GlCore gl;

// Reads the current context's dialect (glDialect, gl_dialect.h) and fills every row of the
// groups it has through lookup, the others null; returns false when a row of those groups
// stayed null (or the lookup gave no glGetString to read the version with).
bool loadGlCore(GlProcLookup lookup);

// Reads and drops the errors earlier calls left, so that the next glGetError speaks of what
// follows only. Bounded: a lost context may answer an error for ever.
void clearPendingGlErrors();
