#pragma once
// A light's shadow cube: six square faces around the light, each texel the distance from the
// light to the nearest caster in its direction over the light's radius (0 at the light, 1 at
// the radius; 1 where nothing lies within it), drawn through a framebuffer object
// (ShadowCubeTarget). The faces follow GL's cube-map layout (base/cube_faces.h).
//
// The distance is the same radial one in every form, written by the caster's fragment
// shader, so the lookups of all forms compare alike and 16 bits resolve radius / 65535
// everywhere (0.011 units at the wandering light's 700), where a perspective depth of 16
// bits would lose that near the radius.
//
// A map is a Texture, so that the Renderer can own it and bind it through its cache
// (Renderer::addShadowCubeMap); unlike the other kinds it has its GL texture from the start,
// and deletes it when it goes. Creating a map binds on the active texture unit (leaving no
// cube map bound there), creating a target leaves the window's framebuffer bound: made
// outside the Renderer, a map leaves its cache to be forgotten. Needs a current context and
// the framebuffer table (gfx/gl/gl_framebuffer.h).

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "gfx/texture.h"

enum class ShadowCubeStorage {
    // For shaders of #version 120, which has no shadow cube sampler: the distance in a colour
    // cube map, compared in the shader.
    DistanceR16,    // one 16-bit channel (GL_R16: GL 3.0 or GL_ARB_texture_rg), 2 bytes a texel
    DistanceRgba8,  // the same 16 bits as red (high byte) and green (low byte) of GL_RGBA8, for
                    // drivers without GL_R16: 4 bytes a texel
    // For 330 core and 300 es: GL_DEPTH_COMPONENT16 with GL_TEXTURE_COMPARE_MODE, which a
    // samplerCubeShadow compares: 2 bytes a texel.
    Depth16,
};

const char* shadowStorageName(ShadowCubeStorage storage);  // "distance R16", "distance RGBA8", "depth 16"
bool isDistanceStorage(ShadowCubeStorage storage);
int bytesPerShadowTexel(ShadowCubeStorage storage);

// The colour form a driver can render: GL_R16 where it has it, packed RGBA8 otherwise.
ShadowCubeStorage distanceStorageFor(bool hasTextureRg);

inline constexpr int MaxShadowFaceSize = 2048;

// Memory of one map: six faces of faceSize^2 texels.
uint64_t shadowCubeBytes(ShadowCubeStorage storage, int faceSize);
// Memory of the target the maps of one storage and size share: for the distance forms the
// depth buffer their faces are drawn with (24 bits, counted as 4 bytes a texel); none for
// the depth form, whose faces are the depth buffer.
uint64_t shadowTargetBytes(ShadowCubeStorage storage, int faceSize);

class ShadowCubeMap final : public Texture {
public:
    // The texture, its faces' storage allocated (their texels undefined until a target draws
    // them), nearest filtering, no mipmaps. Null with failure saying why when the size is out
    // of range (1 to MaxShadowFaceSize and the driver's cube-map limit) or GL refused the
    // storage.
    static std::unique_ptr<ShadowCubeMap> create(ShadowCubeStorage storage, int faceSize, std::string& failure);
    ~ShadowCubeMap() override;  // deletes the texture when it still has one: the context must be current

    // Nothing to send: true while the texture is there.
    bool upload() override { return hasGlTexture(); }

    GLuint texture() const { return GLuint(name()); }
    ShadowCubeStorage storage() const { return storage_; }
    int faceSize() const { return faceSize_; }
    uint64_t bytes() const { return shadowCubeBytes(storage_, faceSize_); }

private:
    ShadowCubeMap(ShadowCubeStorage storage, int faceSize);
    ShadowCubeStorage storage_;
    int faceSize_;
};

// The framebuffer object the maps of one storage and face size are drawn through.
class ShadowCubeTarget {
public:
    static std::unique_ptr<ShadowCubeTarget> create(ShadowCubeStorage storage, int faceSize, std::string& failure);
    ~ShadowCubeTarget();  // deletes the framebuffer and depth buffer: the context must be current
    ShadowCubeTarget(const ShadowCubeTarget&) = delete;
    ShadowCubeTarget& operator=(const ShadowCubeTarget&) = delete;

    // Draws go to face (0 to 5, +X -X +Y -Y +Z -Z) of map from here: the framebuffer bound
    // with that face attached, the viewport the face's, the face and depth cleared to
    // nothing within the radius (the clear colour is put back as it was). The draws need the
    // depth test (GL_LESS or GL_LEQUAL) and depth writes on, and for the distance forms the
    // colour writes. False, with failure, for a map of another storage or size, a face out of
    // range or a framebuffer the driver calls incomplete (asked at the first face only: every
    // face of every map of a target is alike).
    bool beginFace(const ShadowCubeMap& map, int face, std::string* failure = nullptr);
    // The window's framebuffer again; restoring the viewport is the caller's.
    void end();

    ShadowCubeStorage storage() const { return storage_; }
    int faceSize() const { return faceSize_; }
    uint64_t bytes() const { return shadowTargetBytes(storage_, faceSize_); }

private:
    ShadowCubeTarget(ShadowCubeStorage storage, int faceSize) : storage_(storage), faceSize_(faceSize) {}
    GLuint framebuffer_ = 0;
    GLuint depthBuffer_ = 0;  // distance forms only
    ShadowCubeStorage storage_;
    int faceSize_;
    bool checked_ = false;
};
