#pragma once
// The process-wide record of what the OpenGL driver offers: one flag per extension token
// we ask about, one pointer per entry point we load.
// glext.h defines every GL token name as a macro, so a flag is named after its token with
// the "GL_" prefix dropped (ARB_multitexture for "GL_ARB_multitexture"); WGL tokens keep
// their "WGL_" prefix.

#include <GL/gl.h>
#include <GL/glext.h>

struct GlExtensions {
    bool ARB_texture_compression = false;
    bool EXT_texture_compression_s3tc = false;

    PFNGLCOMPRESSEDTEXIMAGE2DARBPROC glCompressedTexImage2DARB = nullptr;
};

extern GlExtensions glExtensions;
