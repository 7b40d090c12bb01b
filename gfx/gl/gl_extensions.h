#pragma once
// The process-wide record of what the OpenGL driver offers: one flag per extension token
// we ask about, one pointer per entry point we load.

#include <GL/gl.h>
#include <GL/glext.h>

struct GlExtensions {
    bool GL_ARB_texture_compression = false;
    bool GL_EXT_texture_compression_s3tc = false;

    PFNGLCOMPRESSEDTEXIMAGE2DARBPROC glCompressedTexImage2DARB = nullptr;
};

extern GlExtensions glExtensions;
