/*
 * Moves one set of texels between these members and an Image, the form the image library works on:
 * takeImage lends them out, and keepImage brings them back with the size and format the operation
 * left. load or take fills them, makeNormalMap may rewrite them, and upload sends them, then drops
 * them unless keepTexels_ is set. Conversion therefore has to come before an upload that drops
 * them.
 */
#include "gfx/texture_2d.h"

#include <algorithm>
#include <utility>

#include "gfx/gl/gl_core.h"
#include "image/dxt_decode.h"
#include "image/image_filters.h"
#include "gfx/image_upload.h"
#include "image/load_image.h"

bool Texture2D::load(const char* path) {
    // Releases the old texels before the file is read, so that the two images are not in memory
    // together.
    pixels_.reset();
    Image image;
    const int result = loadImage(path, image);
    keepImage(std::move(image));
    if (result != ImageOk) return false;
    depth_ = 1;
    return true;
}

bool Texture2D::take(Image image) {
    if (image.pixels.empty()) return false;
    keepImage(std::move(image));
    depth_ = 1;
    return true;
}

bool Texture2D::makeNormalMap() {
    if (pixels_.empty()) return false;
    Image image = takeImage();
    const int result = convertHeightToNormalMap(image);
    // Needed on failure as well: takeImage moved the texels out, and without this the texture
    // would lose them.
    keepImage(std::move(image));
    if (result != ImageOk) return false;
    flags_ |= NormalMapFlag;
    return true;
}

bool Texture2D::upload() {
    if (pixels_.empty()) return false;
    bindForUpload(false);
    Image image = takeImage();
    const uint32_t levelsSent = uploadImage(GL_TEXTURE_2D, image, internalFormat_, minFilter_, flags_);
    keepImage(std::move(image));
    // Runs even when no level was sent, so a failed upload can be repeated only if the texels are
    // kept.
    if (!keepTexels_) pixels_.reset();
    // A texture GL holds no level of is no texture: nothing may bind it.
    if (levelsSent == 0) {
        destroy();
        return false;
    }
    return true;
}

bool Texture2D::holdsBlocks() const {
    if (!hasGlTexture()) return false;
    switch (internalFormat_) {
    case GL_COMPRESSED_RGB_S3TC_DXT1_EXT:
    case GL_COMPRESSED_RGBA_S3TC_DXT1_EXT:
    case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT:
    case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT: return true;
    default: return false;
    }
}

std::unique_ptr<Texture2D> Texture2D::uncompressedCopy(GLint internalFormat, DxtDecoding decoding) const {
    if (pixels_.empty()) return nullptr;
    Image image;
    // The decoder works on this duplicate, so the blocks held here stay as they are for further
    // copies.
    if (!image.pixels.allocate(pixels_.size())) return nullptr;
    std::copy_n(pixels_.data(), pixels_.size(), image.pixels.data());
    image.width = width_;
    image.height = height_;
    image.components = components_;
    image.format = format_;
    image.levels = levels_;
    if (image.compression() != CompressionNone) {
        if (decompressImage(image, decoding) != ImageOk) return nullptr;
        // Blocks get no generated levels at their upload: neither do their texels.
        image.format |= MipChainBit;
    }
    // keepTexels_ is not carried over: the copy drops its texels at its own upload.
    auto copy = std::make_unique<Texture2D>();
    copy->keepImage(std::move(image));
    copy->depth_ = 1;
    copy->flags_ = flags_;
    copy->minFilter_ = minFilter_;
    copy->magFilter_ = magFilter_;
    copy->wrapS_ = wrapS_;
    copy->wrapT_ = wrapT_;
    copy->internalFormat_ = internalFormat;
    return copy;
}

Image Texture2D::takeImage() {
    Image image;
    image.pixels = std::move(pixels_);
    image.width = width_;
    image.height = height_;
    image.components = components_;
    image.format = format_;
    image.levels = levels_;
    return image;
}

void Texture2D::keepImage(Image&& image) {
    pixels_ = std::move(image.pixels);
    width_ = image.width;
    height_ = image.height;
    components_ = image.components;
    format_ = image.format;
    levels_ = image.levels;
}
