#pragma once
// The one table through which our code calls core OpenGL. It is filled from the driver
// when a context is made current, or by a recording layer in tests, so every GL call the
// device layer, the image upload and the world renderer make can be observed.
// Extension entry points live in the registry (gl_extensions.h), loaded the same way.

#include <GL/gl.h>

// X(name): every core GL 1.1 function our code may call. Add a row before using a new one.
#define PPL_GL_CORE_FUNCTIONS(X) \
    X(glAlphaFunc)               \
    X(glBegin)                   \
    X(glBindTexture)             \
    X(glBlendFunc)               \
    X(glCallList)                \
    X(glClear)                   \
    X(glClearColor)              \
    X(glClearDepth)              \
    X(glColor3f)                 \
    X(glColor3fv)                \
    X(glColor4f)                 \
    X(glColor4fv)                \
    X(glColor4ub)                \
    X(glColorMask)               \
    X(glCullFace)                \
    X(glDeleteLists)             \
    X(glDeleteTextures)          \
    X(glDepthFunc)               \
    X(glDepthMask)               \
    X(glDisable)                 \
    X(glDisableClientState)      \
    X(glDrawElements)            \
    X(glEnable)                  \
    X(glEnableClientState)       \
    X(glEnd)                     \
    X(glEndList)                 \
    X(glFinish)                  \
    X(glFlush)                   \
    X(glFrontFace)               \
    X(glFrustum)                 \
    X(glGenLists)                \
    X(glGenTextures)             \
    X(glGetError)                \
    X(glGetFloatv)               \
    X(glGetDoublev)              \
    X(glGetIntegerv)             \
    X(glGetString)               \
    X(glGetTexEnviv)             \
    X(glGetTexImage)             \
    X(glGetTexLevelParameteriv)  \
    X(glGetTexParameteriv)       \
    X(glHint)                    \
    X(glIsEnabled)               \
    X(glLoadIdentity)            \
    X(glLoadMatrixf)             \
    X(glMatrixMode)              \
    X(glMultMatrixf)             \
    X(glNewList)                 \
    X(glNormal3f)                \
    X(glOrtho)                   \
    X(glPixelStorei)             \
    X(glPopAttrib)               \
    X(glPopMatrix)               \
    X(glPushAttrib)              \
    X(glPushMatrix)              \
    X(glReadBuffer)              \
    X(glReadPixels)              \
    X(glRotatef)                 \
    X(glScalef)                  \
    X(glScissor)                 \
    X(glShadeModel)              \
    X(glTexCoord2f)              \
    X(glTexCoord2fv)             \
    X(glTexCoord3f)              \
    X(glTexCoord3fv)             \
    X(glTexEnvf)                 \
    X(glTexEnvfv)                \
    X(glTexEnvi)                 \
    X(glTexImage1D)              \
    X(glTexImage2D)              \
    X(glTexParameterf)           \
    X(glTexParameteri)           \
    X(glTranslatef)              \
    X(glVertex2f)                \
    X(glVertex3f)                \
    X(glVertex3fv)               \
    X(glVertexPointer)           \
    X(glViewport)

struct GlCore {
#define PPL_GL_CORE_MEMBER(name) decltype(&::name) name = nullptr;
    PPL_GL_CORE_FUNCTIONS(PPL_GL_CORE_MEMBER)
#undef PPL_GL_CORE_MEMBER
};

// Looks a GL function up by name (the platform layer's, or a fake in tests).
using GlProcLookup = void* (*)(const char* name);

// The process-wide table, like the extension registry: one context, one driver.
extern GlCore gl;

// Fills every row of gl through lookup; returns false when any row stayed null.
bool loadGlCore(GlProcLookup lookup);

// Reads and drops the errors earlier calls left, so that the next glGetError speaks of what
// follows only. Bounded: a lost context may answer an error for ever.
void clearPendingGlErrors();
