#pragma once
// The normalization cube map's six faces as the layers of a 2D array texture, for contexts
// that filter every cube map across its faces (ES 3.0 and WebGL 2 always do): a program
// that picks the face itself and samples its layer, clamped to its edges, reads what a
// desktop context's cube map gives (gl_dialect.h).

#include <array>

#include "gfx/texture.h"
#include "image/image.h"

class TextureCubeLayers : public Texture {
public:
    TextureCubeLayers();
    // Six layers of edge size (1 to MaxLookupCubeSide), the cube map's faces in its order.
    bool generateNormalizationLayers(int size);
    // Every level of every layer, each level built from the one before as the cube map's
    // are; needs the 3D entry point of the registry. False, leaving no GL texture, when
    // nothing was sent.
    bool upload() override;
    bool hasTexels() const { return !faces_[0].empty(); }

private:
    std::array<PixelBuffer, 6> faces_;
};
