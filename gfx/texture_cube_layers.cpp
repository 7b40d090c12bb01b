/*
 * Uploads the normalization faces as a six-layer array texture with a mip chain computed in
 * memory. upload packs the faces into one buffer, sends it as a level, shrinks each layer into a
 * second buffer and swaps the two, until both sides are 1.
 */
#include "gfx/texture_cube_layers.h"

#include <GL/glext.h>

#include <algorithm>

#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_extensions.h"
#include "gfx/texture_cube.h"
#include "image/mip_chain.h"

TextureCubeLayers::TextureCubeLayers() : Texture(GL_TEXTURE_2D_ARRAY) { wrapS_ = wrapT_ = GL_CLAMP_TO_EDGE; }

bool TextureCubeLayers::generateNormalizationLayers(int size) {
    if (!makeNormalizationFaces(faces_, size)) return false;
    width_ = height_ = uint32_t(size);
    depth_ = 6;
    components_ = 3;
    return true;
}

bool TextureCubeLayers::upload() {
    if (!hasTexels() || !glExtensions.glTexImage3D) return false;
    bindForUpload(false);
    // Rows are packed RGB: at width 1 a row is 3 bytes, which the default alignment of 4 would
    // step over as 4.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The cube map's chain (image_upload's uploadMipChain, face by face), the six faces of a
    // level one after another.
    const size_t faceBytes = size_t(width_) * height_ * 3;
    // Both are sized for level 0, the largest, so one pair serves the whole chain: size 4 needs 4
    // * 4 * 3 * 6 = 288 bytes.
    PixelBuffer level, next;
    if (!level.allocate(faceBytes * 6) || !next.allocate(faceBytes * 6)) {
        for (PixelBuffer& face : faces_) face.reset();
        return false;
    }
    for (size_t i = 0; i < 6; ++i) std::copy_n(faces_[i].data(), faceBytes, level.data() + i * faceBytes);
    uint32_t width = width_, height = height_;
    GLint sent = 0;
    for (;; ++sent) {
        glExtensions.glTexImage3D(GL_TEXTURE_2D_ARRAY, sent, internalFormat_, GLsizei(width), GLsizei(height), 6, 0,
                                  GL_RGB, GL_UNSIGNED_BYTE, level.data());
        // Leaves before ++sent, so sent is the last level's index, not a count: sides 4, 2, 1 end
        // with 2.
        if (width == 1 && height == 1) break;
        const size_t bytes = size_t(width) * height * 3;
        const size_t nextBytes = size_t(nextMipSide(width)) * nextMipSide(height) * 3;
        for (size_t i = 0; i < 6; ++i)
            downsampleLevel(next.data() + i * nextBytes, level.data() + i * bytes, width, height, 3, flags_);
        std::swap(level, next);
        width = nextMipSide(width);
        height = nextMipSide(height);
    }
    gl.glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, sent);
    for (PixelBuffer& face : faces_) face.reset();
    return true;
}
