/*
 * Sends an image to the bound texture level by level, after bringing it to a form GL accepts.
 * uploadImage decides the route: sides that are no power of two are resampled, S3TC blocks are
 * decoded first when they must be resampled or the driver refuses them, and then either the stored
 * levels go out or a chain is built from level 0. Both routes count the levels that reached GL,
 * and that count sets the texture's last usable level. A result of 0 means nothing was sent.
 */
#include "gfx/image_upload.h"

#include <GL/glext.h>

#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_extensions.h"
#include "image/dxt_decode.h"
#include "image/mip_chain.h"
#include "image/resample.h"

#ifndef GL_DUDV_ATI
#define GL_DUDV_ATI 0x8779
#endif

namespace {

GLenum pixelFormatFor(int components) {
    switch (components) {
    case 1: return GL_LUMINANCE;
    case 2: return GL_DUDV_ATI;
    case 4: return GL_RGBA;
    default: return GL_RGB;
    }
}

// Only DXT1 looks at the component count, as it alone has a GL format without alpha. The default
// serves DXT5; uploadImage calls this for no kind above it.
GLint compressedFormatFor(uint32_t kind, int components) {
    switch (kind) {
    case CompressionDxt1:
        return components == 3 ? GL_COMPRESSED_RGB_S3TC_DXT1_EXT : GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case CompressionDxt3: return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    default: return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    }
}

// A power of two shares no bit with its predecessor: 64 & 63 is 0, while 96 & 95 leaves 64. Zero
// would pass that test too, so it is excluded first.
bool isPowerOfTwo(uint32_t side) { return side != 0 && (side & (side - 1)) == 0; }

bool driverTakesS3tc() {
    return glExtensions.ARB_texture_compression && glExtensions.EXT_texture_compression_s3tc &&
           glExtensions.glCompressedTexImage2DARB != nullptr;
}

// Decoded in software: half-depth formats, about the footprint the blocks had.
bool decodeInSoftware(Image& image, GLint& internalFormat) {
    // On failure internalFormat keeps the caller's value.
    if (decompressImage(image) != ImageOk) return false;
    internalFormat = image.components == 4 ? GL_RGBA4 : GL_RGB5;
    return true;
}

// The levels the buffer holds, each as far as the buffer really has its bytes.
uint32_t uploadStoredLevels(GLenum target, const Image& image, GLint internalFormat, GLenum pixelFormat,
                            uint32_t levels) {
    // The kind comes from the image itself, so after a software decode it is read afresh here.
    const uint32_t kind = image.compression();
    uint64_t offset = 0;
    uint32_t width = image.width, height = image.height, sent = 0;
    for (; sent < levels; ++sent) {
        const uint64_t bytes = levelBytes(width, height, image.components, kind);
        // Stops before a level that would read past the buffer. A 4 × 4 RGB chain needs 48 + 12 +
        // 3 bytes; with only 60 present, levels 0 and 1 are sent and the result is 2.
        if (offset + bytes > image.pixels.size()) break;
        const uint8_t* texels = image.pixels.data() + offset;
        if (kind == CompressionNone)
            gl.glTexImage2D(target, GLint(sent), internalFormat, GLsizei(width), GLsizei(height), 0, pixelFormat,
                            GL_UNSIGNED_BYTE, texels);
        else
            glExtensions.glCompressedTexImage2DARB(target, GLint(sent), GLenum(internalFormat), GLsizei(width),
                                                   GLsizei(height), 0, GLsizei(bytes), texels);
        offset += bytes;
        width = nextMipSide(width);
        height = nextMipSide(height);
    }
    return sent;
}

GLenum textureTargetOf(GLenum imageTarget) {
    // The six face names are consecutive values, so a range test finds them all. Texture
    // parameters belong to the whole cube map, and GL takes no face name for them.
    if (imageTarget >= GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB && imageTarget <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z_ARB)
        return GL_TEXTURE_CUBE_MAP_ARB;
    return imageTarget;
}

}  // namespace

uint32_t uploadMipChain(GLenum target, const uint8_t* texels, uint32_t width, uint32_t height, GLint internalFormat,
                        GLenum pixelFormat, int components, uint32_t flags) {
    // Rows are read without padding, so the caller must have set GL_UNPACK_ALIGNMENT to 1, as
    // uploadImage does.
    gl.glTexImage2D(target, 0, internalFormat, GLsizei(width), GLsizei(height), 0, pixelFormat, GL_UNSIGNED_BYTE,
                    texels);
    // One scratch buffer holds every smaller level: together they are below level 0's size.
    PixelBuffer scratch;
    // Without scratch memory level 0 still stands, and returning 1 lets the caller limit the
    // texture to it. For 4 × 4 RGB the buffer has 48 bytes and the smaller levels use 12 + 3.
    if (!scratch.allocate(size_t(width) * height * components)) return 1;
    uint8_t* next = scratch.data();
    const uint8_t* current = texels;
    uint32_t level = 1;
    // Runs until both sides are 1, so a long image goes on after its short side is done: 8 × 2
    // gives 4 × 1, 2 × 1 and 1 × 1, four levels in all.
    while (width > 1 || height > 1) {
        downsampleLevel(next, current, width, height, components, flags);
        width = nextMipSide(width);
        height = nextMipSide(height);
        gl.glTexImage2D(target, GLint(level++), internalFormat, GLsizei(width), GLsizei(height), 0, pixelFormat,
                        GL_UNSIGNED_BYTE, next);
        // The level just written becomes the source of the next one, so current must move before
        // next does.
        current = next;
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
        kind = CompressionNone;
    }
    if (resize && !resampleImage(image, newWidth, newHeight)) return 0;
    // Checked again on the final size, whether or not a resize took place.
    if (!isPowerOfTwo(image.width) || !isPowerOfTwo(image.height)) return 0;

    // Pixel rows are packed tightly. With GL's default alignment of 4, a row of two RGB texels
    // would be read as 8 bytes instead of 6.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum pixelFormat = pixelFormatFor(image.components);
    if (kind != CompressionNone && kind <= CompressionDxt5 && !driverTakesS3tc()) {
        if (!decodeInSoftware(image, internalFormat)) return 0;
        kind = CompressionNone;
    }
    const uint32_t storedLevels = storedLevelCount(image);
    uint32_t sent = 0;
    if (kind == CompressionNone) {
        // Stored levels are enough when the image has its own chain or the filter never looks at
        // smaller levels. Otherwise a chain is generated, once the buffer is known to hold all of
        // level 0.
        if (image.hasMipChain() || minFilter == GL_NEAREST || minFilter == GL_LINEAR)
            sent = uploadStoredLevels(target, image, internalFormat, pixelFormat, storedLevels);
        else if (image.pixels.size() >= levelBytes(image.width, image.height, image.components, kind))
            sent = uploadMipChain(target, image.pixels.data(), image.width, image.height, internalFormat, pixelFormat,
                                  image.components, flags);
    } else if (kind <= CompressionDxt5) {
        // Compressed data gets no generated levels: what the file carried is sent.
        internalFormat = compressedFormatFor(kind, image.components);
        sent = uploadStoredLevels(target, image, internalFormat, pixelFormat, storedLevels);
    }
    // The setting belongs to the texture, so for a cube map the face uploaded last decides it.
    // Without the test, a count of 0 would wrap round in sent - 1.
    if (sent > 0) gl.glTexParameteri(textureTargetOf(target), GL_TEXTURE_MAX_LEVEL, GLint(sent - 1));
    return sent;
}
