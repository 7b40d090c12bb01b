/*
 * Manages the GL name shared by the texture kinds: bindForUpload creates it on the first upload,
 * bind refuses to work without it, and destroy goes back to NoName so that a later upload gets a
 * new one.
 */
#include "gfx/texture.h"

#include "gfx/gl/gl_core.h"

bool Texture::destroy() {
    if (name_ == NoName) return true;
    const GLuint name = GLuint(name_);
    gl.glDeleteTextures(1, &name);
    name_ = NoName;
    return true;
}

bool Texture::bind() {
    if (name_ == NoName) return false;
    gl.glBindTexture(target_, GLuint(name_));
    return true;
}

bool Texture::unbind() { return true; }

void Texture::bindForUpload(bool sendWrapR) {
    if (name_ == NoName) {
        GLuint name = 0;
        gl.glGenTextures(1, &name);
        name_ = GLint(name);
    }
    // Filters and wraps belong to the texture bound to target_, so the bind comes first.
    gl.glBindTexture(target_, GLuint(name_));
    gl.glTexParameteri(target_, GL_TEXTURE_MIN_FILTER, minFilter_);
    gl.glTexParameteri(target_, GL_TEXTURE_MAG_FILTER, magFilter_);
    gl.glTexParameteri(target_, GL_TEXTURE_WRAP_S, wrapS_);
    gl.glTexParameteri(target_, GL_TEXTURE_WRAP_T, wrapT_);
    if (sendWrapR) gl.glTexParameteri(target_, GL_TEXTURE_WRAP_R, wrapR_);
}
