#pragma once
// A cube map filled by the normalization generator; faces share one size and format.

#include <array>

#include "gfx/texture.h"
#include "image/image.h"

// The normalization cube map's six faces of edge size (1 to MaxLookupCubeSide), RGB, in the
// cube-map target order, into faces; false, every face left empty, when a size is out of range
// or a face does not fit in memory.
bool makeNormalizationFaces(std::array<PixelBuffer, 6>& faces, int size);

class TextureCube : public Texture {
public:
    TextureCube();

    // Six faces of edge size (1 to MaxLookupCubeSide), each texel the unit direction it
    // stands for.
    bool generateNormalizationMap(int size);
    // Sends every face held; false, leaving no GL texture, unless all six went up, since
    // a cube map with a face missing samples as no texture at all.
    bool upload() override;

    bool hasTexels() const;

private:
    std::array<PixelBuffer, 6> faces_;  // +X, -X, +Y, -Y, +Z, -Z
    uint32_t format_ = 0;               // Image::format of every face
};
