#include "gfx/texture_3d.h"

#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_dialect.h"
#include "gfx/gl/gl_extensions.h"
#include "gfx/lookup_textures.h"

Texture3D::Texture3D() : Texture(GL_TEXTURE_3D) {
    // The base class's mipmap filter would leave the texture incomplete, as only level 0 is sent.
    minFilter_ = GL_LINEAR;
    magFilter_ = GL_LINEAR;
    wrapS_ = wrapT_ = wrapR_ = GL_CLAMP_TO_EDGE;
}

bool Texture3D::allocateVolume(int size, int components) {
    if (size < 1 || size > MaxLookupVolumeSide) return false;
    const size_t side = size_t(size);
    // Multiplied as size_t to stay clear of int overflow; size 32 with 3 components takes 98304
    // bytes.
    if (!pixels_.allocate(side * side * side * size_t(components))) return false;
    width_ = height_ = depth_ = uint32_t(size);
    components_ = components;
    return true;
}

bool Texture3D::generateAttenuationVolume(int size) {
    if (!allocateVolume(size, 1)) return false;
    // One channel read as red: grey beside the fixed-function stages, which read it as a
    // colour; elsewhere luminance is gone (core) and the programs read red alone.
    internalFormat_ = glDialect.takesLuminanceData() ? GL_LUMINANCE : GL_R8;
    fillAttenuationVolume(pixels_.data(), size);
    return true;
}

bool Texture3D::generateLightVectorVolume(int size) {
    if (!allocateVolume(size, 3)) return false;
    fillLightVectorVolume(pixels_.data(), size);
    return true;
}

bool Texture3D::upload() {
    if (pixels_.empty() || !glExtensions.EXT_texture3D || !glExtensions.glTexImage3D) return false;
    bindForUpload(true);
    // Rows of odd sizes are not 4-byte aligned.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const TexelLayout layout = texelLayoutFor(glDialect, internalFormat_, components_);
    if (layout.components != components_) {
        // Every volume has the channels its format takes: nothing to convert.
        pixels_.reset();
        return false;
    }
    glExtensions.glTexImage3D(GL_TEXTURE_3D, 0, layout.internalFormat, GLsizei(width_), GLsizei(height_),
                              GLsizei(depth_), 0, layout.format, GL_UNSIGNED_BYTE, pixels_.data());
    pixels_.reset();
    return true;
}
