#pragma once
// Hands an Image to OpenGL: power-of-two sizes, S3TC blocks unchanged when the driver
// takes them (decoded in software otherwise), the mip levels the filter needs, and the texel
// layout the context's dialect takes (gl_dialect.h).
// The only file of the image library that talks to GL.

#include <GL/gl.h>

#include <cstdint>

#include "image/image.h"

// Uploads image to target (GL_TEXTURE_2D or a cube face) of the bound texture.
// internalFormat: in, the format wanted for uncompressed data; out, the one used when
// the upload chose it. The image may be resampled or decoded in place; its final pixels
// stay with the caller. GL_TEXTURE_MAX_LEVEL is set to the last level sent, so a chain
// that stops early still gives a complete texture. Returns the number of levels sent.
uint32_t uploadImage(GLenum target, Image& image, GLint& internalFormat, GLint minFilter, uint32_t flags);

// Uploads texels (of components channels) as level 0 and every smaller level down to 1 × 1,
// each built from the one before by downsampleLevel, in the layout the context's dialect
// takes for internalFormat (gl_dialect.h). Returns the number of levels sent.
uint32_t uploadMipChain(GLenum target, const uint8_t* texels, uint32_t width, uint32_t height, GLint internalFormat,
                        int components, uint32_t flags);
