#pragma once
// Every texture object of a scene, addressed by registry index (-1 none): registration from
// files and generators, the normal-map conversion and the upload. Owned by the Renderer,
// whose state cache binds what this holds.

#include <GL/gl.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "image/dxt_decode.h"
#include "image/image.h"

class Texture;

class TextureRegistry {
public:
    TextureRegistry();
    ~TextureRegistry();  // deletes the GL textures left: the context must still be current
    TextureRegistry(const TextureRegistry&) = delete;
    TextureRegistry& operator=(const TextureRegistry&) = delete;

    // The index of the new texture (the lowest free slot), or -1 when the file could not be
    // read or the size is outside the generators' limits.
    int addTexture(const char* path);
    // A 2D texture from an image made in memory; -1 when it holds no texels.
    int addImageTexture(Image image);
    int addNormalizationCubeMap(int size);
    // The same faces as the layers of a 2D array texture (texture_cube_layers.h).
    int addNormalizationLayers(int size);
    int addAttenuationVolume(int size);
    int addLightVectorVolume(int size);
    // A texture made elsewhere, taken over: its index.
    int adopt(std::unique_ptr<Texture> texture);
    bool makeNormalMap(int index);
    bool setTextureInternalFormat(int index, GLint internalFormat);
    // Keeps a 2D texture's texels past its upload, for addUncompressedCopy; false for an
    // index that is no 2D texture.
    bool keepTexelsAfterUpload(int index);
    // A 2D texture holding the texels of index, a texture uploaded as S3TC blocks whose
    // texels were kept, decoded as decoding says and uploaded at once as internalFormat:
    // the index of the copy (the same one each time for the same source, format and
    // decoding), or -1 (index no such texture, or the copy or its upload failed).
    int addUncompressedCopy(int index, GLint internalFormat, DxtDecoding decoding);
    // Uploads every texture in registry order that has no GL texture yet; false when any of
    // them sent nothing, or when keepGoing (asked before each upload with the count done and
    // the count of slots, when given) ended the uploads early.
    bool uploadAll(const std::function<bool(size_t done, size_t slots)>& keepGoing = nullptr);
    // Uploads one texture; false for an index outside the registry or when it sent nothing.
    bool upload(int index);
    // Deletes every GL texture; the objects stay, without names.
    void destroyAll();

    // Null for an index outside the registry.
    Texture* texture(int index) const;
    int count() const { return int(textures_.size()); }

private:
    int store(std::unique_ptr<Texture> texture);

    struct CopyMade {
        int source;
        GLint internalFormat;
        DxtDecoding decoding;
        int copy;
    };

    std::vector<std::unique_ptr<Texture>> textures_;
    std::vector<CopyMade> copies_;
};
