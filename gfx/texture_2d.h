#pragma once
// A 2D texture from an image file; bump images become normal maps in place before upload.

#include <memory>

#include "gfx/texture.h"
#include "image/dxt_decode.h"
#include "image/image.h"

class Texture2D : public Texture {
public:
    Texture2D() : Texture(GL_TEXTURE_2D) {}

    // Reads path through the image library; false when it cannot be read.
    bool load(const char* path);
    // Takes an image made in memory; false when it holds no texels.
    bool take(Image image);
    // Height map (one or three components) to normal map, marked NormalMapFlag so that
    // its mip levels stay normalised; false, unchanged, for any other image.
    bool makeNormalMap();
    bool upload() override;
    // The texels stay held after the upload, for copies made later.
    void keepTexelsAfterUpload() { keepTexels_ = true; }
    // Uploaded as S3TC blocks: the driver samples the blocks themselves.
    bool holdsBlocks() const;
    // A copy of the texels held, S3TC blocks decoded as decoding says, with the same levels
    // (no level generated where the blocks had one), filters and wraps, asking its upload
    // for internalFormat; null when there are none, or the decoding or the copy failed.
    std::unique_ptr<Texture2D> uncompressedCopy(GLint internalFormat, DxtDecoding decoding) const;

    bool hasTexels() const { return !pixels_.empty(); }

private:
    // The texels with their description, for the image library's operations, and back.
    Image takeImage();
    void keepImage(Image&& image);

    PixelBuffer pixels_;
    uint32_t format_ = 0;  // Image::format: compression kind and MipChainBit
    uint32_t levels_ = 0;  // Image::levels
    bool keepTexels_ = false;
};
