/*
 * Builds six RGB faces in memory and sends them one by one to the matching cube-map targets.
 * makeNormalizationFaces, which TextureCubeLayers also calls, fills all the faces or none. upload
 * moves the texels out and does not put them back, so another upload needs the faces generated
 * again.
 */
#include "gfx/texture_cube.h"

#include <utility>

#include "gfx/lookup_textures.h"
#include "gfx/image_upload.h"

TextureCube::TextureCube() : Texture(GL_TEXTURE_CUBE_MAP_ARB) {
    wrapS_ = wrapT_ = wrapR_ = GL_CLAMP_TO_EDGE;
}

bool TextureCube::hasTexels() const {
    for (const PixelBuffer& face : faces_)
        if (!face.empty()) return true;
    return false;
}

bool makeNormalizationFaces(std::array<PixelBuffer, 6>& faces, int size) {
    for (PixelBuffer& face : faces) face.reset();
    // Checked before the casts to size_t, where a negative size would turn into a huge one.
    if (size < 1 || size > MaxLookupCubeSide) return false;
    const size_t faceBytes = size_t(size) * size_t(size) * 3;
    for (int i = 0; i < 6; ++i) {
        if (!faces[size_t(i)].allocate(faceBytes)) {
            for (PixelBuffer& face : faces) face.reset();
            return false;
        }
        fillNormalizationFace(faces[size_t(i)].data(), size, i);
    }
    return true;
}

bool TextureCube::generateNormalizationMap(int size) {
    if (!makeNormalizationFaces(faces_, size)) return false;
    format_ = 0;
    width_ = height_ = uint32_t(size);
    depth_ = 1;
    components_ = 3;
    return true;
}

bool TextureCube::upload() {
    if (!hasTexels()) return false;
    bindForUpload(false);
    bool allFaces = true;
    for (size_t i = 0; i < faces_.size(); ++i) {
        if (faces_[i].empty()) {
            allFaces = false;
            continue;
        }
        Image image;
        image.pixels = std::move(faces_[i]);
        image.describeSingleLevel(width_, height_, components_);
        image.format = format_;
        // The six targets are consecutive: i = 0 is +X and i = 5 is -Z. A failed face does not
        // stop the others; the whole texture is destroyed after the loop.
        if (uploadImage(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + i), image, internalFormat_, minFilter_, flags_) ==
            0)
            allFaces = false;
    }
    if (!allFaces) destroy();
    return allFaces;
}
