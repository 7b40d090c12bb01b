#pragma once
// One OpenGL texture: the texels from a file or a generator until they are uploaded, then
// only the GL name and the parameters they went up with. The Renderer owns every texture
// object, uploads, binds and unbinds them and destroys their GL textures while the context
// is still current; the destructor frees texel buffers only, never GL objects.

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

class Texture {
public:
    // The name of an object without a GL texture (0 would read as a real name to GL).
    static constexpr GLint NoName = -2;

    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Creates the GL texture when there is none and sends the texels held, which are freed.
    // False when there was nothing to send or GL was sent no level; the object then has no
    // GL texture (name NoName).
    virtual bool upload() = 0;
    // Deletes the GL texture, if there is one; always true.
    virtual bool destroy();
    // Binds the GL texture to the active unit; false, without a GL call, when there is none.
    virtual bool bind();
    // Called when the texture leaves a unit: nothing to undo for these kinds.
    virtual bool unbind();

    GLenum target() const { return target_; }
    GLint name() const { return name_; }
    bool hasGlTexture() const { return name_ != NoName; }
    uint32_t flags() const { return flags_; }
    GLint minFilter() const { return minFilter_; }
    GLint magFilter() const { return magFilter_; }
    GLint internalFormat() const { return internalFormat_; }
    // The format asked of the next upload (which may still choose a compressed one).
    void setInternalFormat(GLint format) { internalFormat_ = format; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    uint32_t depth() const { return depth_; }
    int32_t components() const { return components_; }

protected:
    explicit Texture(GLenum target) : target_(target) {}

    // glGenTextures when there is no name yet, then binds the name and sends the filters
    // and wraps (wrap r only for volumes).
    void bindForUpload(bool sendWrapR);

    GLint name_ = NoName;
    GLenum target_;
    uint32_t flags_ = 0;
    GLint minFilter_ = GL_LINEAR_MIPMAP_LINEAR;
    GLint magFilter_ = GL_LINEAR;
    GLint wrapS_ = GL_REPEAT;
    GLint wrapT_ = GL_REPEAT;
    GLint wrapR_ = GL_REPEAT;
    GLint internalFormat_ = GL_RGB8;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t depth_ = 0;
    int32_t components_ = 0;
};
