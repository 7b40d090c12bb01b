#pragma once
// Function-pointer types for the entry points the registry knows by name but no Linux
// header declares: the WGL ones, and one vendor name that glext.h spells differently.
// The prototypes are the standard ones; the Windows handle types are opaque here.

#include <GL/gl.h>
#include <GL/glext.h>

namespace wgl {
struct DeviceContext;
struct RenderingContext;
struct Pbuffer;
using HDC = DeviceContext*;
using HGLRC = RenderingContext*;
using HPBUFFERARB = Pbuffer*;
using BOOL = int;
using UINT = unsigned int;
using FLOAT = float;
}  // namespace wgl

// GL_ATI_vertex_array_object: the early name of glFreeObjectBufferATI, same prototype.
using PFNGLDELETEOBJECTBUFFERATIPROC = void (*)(GLuint buffer);

// WGL_EXT_swap_control
using PFNWGLSWAPINTERVALEXTPROC = wgl::BOOL (*)(int interval);

// GL_NV_vertex_array_range (its memory allocator is a WGL function)
using PFNWGLALLOCATEMEMORYNVPROC = void* (*)(GLsizei size, GLfloat readFrequency, GLfloat writeFrequency,
                                              GLfloat priority);
using PFNWGLFREEMEMORYNVPROC = void (*)(void* pointer);

// WGL_ARB_pixel_format
using PFNWGLGETPIXELFORMATATTRIBIVARBPROC = wgl::BOOL (*)(wgl::HDC dc, int pixelFormat, int layerPlane,
                                                           wgl::UINT attributeCount, const int* attributes,
                                                           int* values);
using PFNWGLGETPIXELFORMATATTRIBFVARBPROC = wgl::BOOL (*)(wgl::HDC dc, int pixelFormat, int layerPlane,
                                                           wgl::UINT attributeCount, const int* attributes,
                                                           wgl::FLOAT* values);
using PFNWGLCHOOSEPIXELFORMATARBPROC = wgl::BOOL (*)(wgl::HDC dc, const int* intAttributes,
                                                      const wgl::FLOAT* floatAttributes, wgl::UINT maxFormats,
                                                      int* formats, wgl::UINT* formatCount);

// WGL_ARB_pbuffer
using PFNWGLCREATEPBUFFERARBPROC = wgl::HPBUFFERARB (*)(wgl::HDC dc, int pixelFormat, int width, int height,
                                                         const int* attributes);
using PFNWGLGETPBUFFERDCARBPROC = wgl::HDC (*)(wgl::HPBUFFERARB pbuffer);
using PFNWGLRELEASEPBUFFERDCARBPROC = int (*)(wgl::HPBUFFERARB pbuffer, wgl::HDC dc);
using PFNWGLDESTROYPBUFFERARBPROC = wgl::BOOL (*)(wgl::HPBUFFERARB pbuffer);
using PFNWGLQUERYPBUFFERARBPROC = wgl::BOOL (*)(wgl::HPBUFFERARB pbuffer, int attribute, int* value);

// WGL_ARB_make_current_read
using PFNWGLMAKECONTEXTCURRENTARBPROC = wgl::BOOL (*)(wgl::HDC drawDc, wgl::HDC readDc, wgl::HGLRC context);
using PFNWGLGETCURRENTREADDCARBPROC = wgl::HDC (*)();

// WGL_ARB_render_texture
using PFNWGLBINDTEXIMAGEARBPROC = wgl::BOOL (*)(wgl::HPBUFFERARB pbuffer, int buffer);
using PFNWGLRELEASETEXIMAGEARBPROC = wgl::BOOL (*)(wgl::HPBUFFERARB pbuffer, int buffer);
using PFNWGLSETPBUFFERATTRIBARBPROC = wgl::BOOL (*)(wgl::HPBUFFERARB pbuffer, const int* attributes);
