/*
 * Sends an image to the bound texture as a run of mip levels starting at 0. uploadImage first
 * settles size and compression, changing the image in place, then either sends the levels stored
 * in it or builds a chain from level 0. Uncompressed levels of both paths pass through sendLevel,
 * which fits their channels to the context. The number of levels sent then becomes the texture's
 * level limit.
 */
#include "gfx/image_upload.h"

#include <GL/glext.h>

#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_dialect.h"
#include "gfx/gl/gl_extensions.h"
#include "image/dxt_decode.h"
#include "image/mip_chain.h"
#include "image/resample.h"

namespace {

// Only DXT1 depends on the channel count, as its blocks can be read with or without alpha.
GLint compressedFormatFor(uint32_t kind, int components) {
    switch (kind) {
    case CompressionDxt1:
        return components == 3 ? GL_COMPRESSED_RGB_S3TC_DXT1_EXT : GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case CompressionDxt3: return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    default: return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    }
}

// 64 & 63 is 0, while 96 & 95 leaves 64. Zero needs its own test because it would pass the mask.
bool isPowerOfTwo(uint32_t side) { return side != 0 && (side & (side - 1)) == 0; }

// GL_ARB_texture_compression's entry point beside the fixed-function stages (as GL 1.x
// drivers have it), the core one elsewhere.
PFNGLCOMPRESSEDTEXIMAGE2DPROC compressedUpload() {
    if (glDialect.fixedFunction())
        return glExtensions.ARB_texture_compression ? glExtensions.glCompressedTexImage2DARB : nullptr;
    return gl2.glCompressedTexImage2D;
}

// The extension alone is not enough: uploadStoredLevels calls the pointer unchecked and relies on
// this test having passed.
bool driverTakesS3tc() { return glExtensions.EXT_texture_compression_s3tc && compressedUpload() != nullptr; }

// One level of uncompressed texels as the context takes them: converted to the layout's
// channels first when they differ (grey widened where only compatibility contexts take it).
void sendLevel(GLenum target, GLint level, const TexelLayout& layout, uint32_t width, uint32_t height,
               const uint8_t* texels, int components) {
    PixelBuffer converted;
    if (layout.components != components) {
        const size_t count = size_t(width) * height;
        if (!converted.allocate(count * size_t(layout.components))) return;
        convertTexels(texels, components, converted.data(), layout.components, count);
        texels = converted.data();
    }
    gl.glTexImage2D(target, level, layout.internalFormat, GLsizei(width), GLsizei(height), 0, layout.format,
                    GL_UNSIGNED_BYTE, texels);
}

// Decoded in software: half-depth formats, about the footprint the blocks had.
bool decodeInSoftware(Image& image, GLint& internalFormat) {
    if (decompressImage(image) != ImageOk) return false;
    internalFormat = image.components == 4 ? GL_RGBA4 : GL_RGB5;
    return true;
}

// The levels the buffer holds, each as far as the buffer really has its bytes.
uint32_t uploadStoredLevels(GLenum target, const Image& image, GLint internalFormat, uint32_t levels) {
    const uint32_t kind = image.compression();
    uint64_t offset = 0;
    uint32_t width = image.width, height = image.height, sent = 0;
    for (; sent < levels; ++sent) {
        const uint64_t bytes = levelBytes(width, height, image.components, kind);
        // Stops at the first level that is cut short, before its bytes are read. A 4 × 4 RGBA
        // image needs 64, 16 and 4 bytes for its levels, so a buffer of 80 sends two.
        if (offset + bytes > image.pixels.size()) break;
        const uint8_t* texels = image.pixels.data() + offset;
        if (kind == CompressionNone)
            sendLevel(target, GLint(sent), texelLayoutFor(glDialect, internalFormat, image.components), width, height,
                      texels, image.components);
        else
            compressedUpload()(target, GLint(sent), GLenum(internalFormat), GLsizei(width), GLsizei(height), 0,
                               GLsizei(bytes), texels);
        offset += bytes;
        width = nextMipSide(width);
        height = nextMipSide(height);
    }
    return sent;
}

// glTexImage2D names a single cube face, but glTexParameteri takes the whole cube map. The six
// face values are consecutive, so a range test finds them.
GLenum textureTargetOf(GLenum imageTarget) {
    if (imageTarget >= GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB && imageTarget <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z_ARB)
        return GL_TEXTURE_CUBE_MAP_ARB;
    return imageTarget;
}

}  // namespace

// Expects tightly packed rows and leaves GL_UNPACK_ALIGNMENT to the caller; uploadImage sets it to
// 1 beforehand.
uint32_t uploadMipChain(GLenum target, const uint8_t* texels, uint32_t width, uint32_t height, GLint internalFormat,
                        int components, uint32_t flags) {
    const TexelLayout layout = texelLayoutFor(glDialect, internalFormat, components);
    sendLevel(target, 0, layout, width, height, texels, components);
    // One scratch buffer holds every smaller level: together they are below level 0's size.
    PixelBuffer scratch;
    // Level 0 has already gone out, so a failed allocation still reports one usable level.
    if (!scratch.allocate(size_t(width) * height * components)) return 1;
    uint8_t* next = scratch.data();
    const uint8_t* current = texels;
    uint32_t level = 1;
    while (width > 1 || height > 1) {
        // Takes the size of the source level, so width and height shrink only afterwards.
        // Filtering works on the original channels; sendLevel converts each result separately.
        downsampleLevel(next, current, width, height, components, flags);
        width = nextMipSide(width);
        height = nextMipSide(height);
        sendLevel(target, GLint(level++), layout, width, height, next, components);
        current = next;
        // Steps past the level just written, which is now the source. From 4 × 4 RGBA, level 1
        // fills bytes 0 to 15 and level 2 starts at 16.
        next += size_t(width) * height * components;
    }
    return level;
}

uint32_t uploadImage(GLenum target, Image& image, GLint& internalFormat, GLint minFilter, uint32_t flags) {
    if (image.pixels.empty() || image.width == 0 || image.height == 0) return 0;
    uint32_t kind = image.compression();
    const uint32_t newWidth = nearestPowerOfTwo(image.width), newHeight = nearestPowerOfTwo(image.height);
    const bool resize = newWidth != image.width || newHeight != image.height;
    // Blocks cannot be resampled as texels: decode them first.
    if (kind != CompressionNone && kind <= CompressionDxt5 && resize) {
        if (!decodeInSoftware(image, internalFormat)) return 0;
        // Keeps the later compression branches from treating the decoded texels as blocks.
        kind = CompressionNone;
    }
    if (resize && !resampleImage(image, newWidth, newHeight)) return 0;
    if (!isPowerOfTwo(image.width) || !isPowerOfTwo(image.height)) return 0;

    // Rows have no padding: a 2-texel RGB row is 6 bytes, but GL's default alignment of 4 would
    // step 8.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (kind != CompressionNone && kind <= CompressionDxt5 && !driverTakesS3tc()) {
        if (!decodeInSoftware(image, internalFormat)) return 0;
        kind = CompressionNone;
    }
    // Counted only now, because resampling or decoding may have changed the image.
    const uint32_t storedLevels = storedLevelCount(image);
    uint32_t sent = 0;
    if (kind == CompressionNone) {
        // GL_NEAREST and GL_LINEAR sample level 0 alone, so no chain is built for them. Other
        // filters without a stored chain get one, after a size check that uploadMipChain does not
        // make itself.
        if (image.hasMipChain() || minFilter == GL_NEAREST || minFilter == GL_LINEAR)
            sent = uploadStoredLevels(target, image, internalFormat, storedLevels);
        else if (image.pixels.size() >= levelBytes(image.width, image.height, image.components, kind))
            sent = uploadMipChain(target, image.pixels.data(), image.width, image.height, internalFormat,
                                  image.components, flags);
    } else if (kind <= CompressionDxt5) {
        // Compressed data gets no generated levels: what the file carried is sent.
        internalFormat = compressedFormatFor(kind, image.components);
        sent = uploadStoredLevels(target, image, internalFormat, storedLevels);
    }
    // With nothing sent the limit stays untouched, which also keeps the unsigned sent - 1 from
    // wrapping. A full 64 × 64 chain has 7 levels and sets 6. For a cube face this sets the limit
    // of the whole cube map, so the last face uploaded decides it.
    if (sent > 0) gl.glTexParameteri(textureTargetOf(target), GL_TEXTURE_MAX_LEVEL, GLint(sent - 1));
    return sent;
}
