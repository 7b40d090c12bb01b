/*
 * Owns the textures in a vector of slots whose positions are the indices handed out. Each add
 * method builds its texture first and stores it only on success, so a failure takes no slot.
 * Sending to GL is a later step through upload or uploadAll, except for uncompressed copies, which
 * are uploaded before they are stored and then remembered in copies_.
 */
#include "gfx/texture_registry.h"

#include <algorithm>

#include "gfx/texture_2d.h"
#include "gfx/texture_3d.h"
#include "gfx/texture_cube.h"
#include "gfx/texture_cube_layers.h"

// Defined here, not in the header, because the vector of unique_ptr needs the complete Texture
// type, which the header only declares.
TextureRegistry::TextureRegistry() = default;

TextureRegistry::~TextureRegistry() { destroyAll(); }

int TextureRegistry::store(std::unique_ptr<Texture> texture) {
    // A null entry marks a free slot, so texture must not be null here; adopt turns null away
    // before calling.
    const auto free = std::find(textures_.begin(), textures_.end(), nullptr);
    if (free != textures_.end()) {
        *free = std::move(texture);
        return int(free - textures_.begin());
    }
    textures_.push_back(std::move(texture));
    return int(textures_.size()) - 1;
}

int TextureRegistry::adopt(std::unique_ptr<Texture> texture) { return texture ? store(std::move(texture)) : -1; }

int TextureRegistry::addTexture(const char* path) {
    auto texture = std::make_unique<Texture2D>();
    if (!texture->load(path)) return -1;
    return store(std::move(texture));
}

int TextureRegistry::addImageTexture(Image image) {
    auto texture = std::make_unique<Texture2D>();
    if (!texture->take(std::move(image))) return -1;
    return store(std::move(texture));
}

int TextureRegistry::addNormalizationCubeMap(int size) {
    auto texture = std::make_unique<TextureCube>();
    if (!texture->generateNormalizationMap(size)) return -1;
    return store(std::move(texture));
}

int TextureRegistry::addNormalizationLayers(int size) {
    auto texture = std::make_unique<TextureCubeLayers>();
    if (!texture->generateNormalizationLayers(size)) return -1;
    return store(std::move(texture));
}

int TextureRegistry::addAttenuationVolume(int size) {
    auto texture = std::make_unique<Texture3D>();
    if (!texture->generateAttenuationVolume(size)) return -1;
    return store(std::move(texture));
}

int TextureRegistry::addLightVectorVolume(int size) {
    auto texture = std::make_unique<Texture3D>();
    if (!texture->generateLightVectorVolume(size)) return -1;
    return store(std::move(texture));
}

bool TextureRegistry::makeNormalMap(int index) {
    // The cast gives null both for an index outside the registry and for a texture of another
    // kind, so one test covers both.
    auto* texture = dynamic_cast<Texture2D*>(this->texture(index));
    return texture && texture->makeNormalMap();
}

bool TextureRegistry::keepTexelsAfterUpload(int index) {
    auto* texture = dynamic_cast<Texture2D*>(this->texture(index));
    if (!texture) return false;
    texture->keepTexelsAfterUpload();
    return true;
}

int TextureRegistry::addUncompressedCopy(int index, GLint internalFormat, DxtDecoding decoding) {
    // Looked up before the source is examined, so a repeated request decodes and uploads nothing.
    // Failures are not recorded, and a later call tries them again.
    for (const CopyMade& made : copies_)
        if (made.source == index && made.internalFormat == internalFormat && made.decoding == decoding)
            return made.copy;
    const auto* texture = dynamic_cast<const Texture2D*>(this->texture(index));
    // The source must be uploaded already, and keepTexelsAfterUpload must have been called before
    // that upload; otherwise uncompressedCopy finds no texels and returns null.
    if (!texture || !texture->holdsBlocks()) return -1;
    std::unique_ptr<Texture2D> copy = texture->uncompressedCopy(internalFormat, decoding);
    if (!copy || !copy->upload()) return -1;
    const int slot = store(std::move(copy));
    copies_.push_back({index, internalFormat, decoding, slot});
    return slot;
}

bool TextureRegistry::setTextureInternalFormat(int index, GLint internalFormat) {
    Texture* texture = this->texture(index);
    if (!texture) return false;
    texture->setInternalFormat(internalFormat);
    return true;
}

bool TextureRegistry::uploadAll(const std::function<bool(size_t done, size_t slots)>& keepGoing) {
    bool all = true;
    for (size_t i = 0; i < textures_.size(); ++i) {
        // Asked for every slot, even one with nothing to upload, and never with done equal to
        // slots: three slots give 0, 1 and 2. Stopping returns false even if all uploads so far
        // worked; a later call skips those and carries on.
        if (keepGoing && !keepGoing(i, textures_.size())) return false;
        if (textures_[i] && !textures_[i]->hasGlTexture() && !textures_[i]->upload()) all = false;
    }
    return all;
}

bool TextureRegistry::upload(int index) {
    Texture* texture = this->texture(index);
    // Unlike uploadAll, this does not skip a texture that already has a GL texture.
    return texture && texture->upload();
}

void TextureRegistry::destroyAll() {
    for (const std::unique_ptr<Texture>& texture : textures_)
        if (texture) texture->destroy();
}

Texture* TextureRegistry::texture(int index) const {
    // Rejects negative indices, -1 among them, before the cast to size_t below.
    if (index < 0 || index >= int(textures_.size())) return nullptr;
    return textures_[size_t(index)].get();
}
