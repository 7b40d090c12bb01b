#pragma once
// Mip chain geometry and the box filter that builds one level from the previous one.

#include <cstddef>
#include <cstdint>

#include "image/image.h"

// Side of the next smaller level: halved, never below 1.
inline uint32_t nextMipSide(uint32_t side) { return side > 1 ? side / 2 : 1; }

// Levels from width × height down to 1 × 1, level 0 included (0 for an empty size).
uint32_t mipChainLevelCount(uint32_t width, uint32_t height);
// Texels of the whole chain of that size.
uint64_t mipChainTexelCount(uint32_t width, uint32_t height);

// Levels an image's buffer holds: 1 without MipChainBit, else Image::levels, where 0 (a
// record filled without it) means the whole chain.
uint32_t storedLevelCount(const Image& image);

// Bytes of one DXT block for a compression kind (8 or 16), 0 for any other kind.
uint32_t dxtBlockBytes(uint32_t kind);
// Bytes of one level: whole 4 × 4 blocks when compressed, w × h × components otherwise.
uint64_t levelBytes(uint32_t width, uint32_t height, int components, uint32_t kind);
// Byte offset of level `level` in a buffer holding a chain that starts at width × height.
uint64_t levelOffset(uint32_t width, uint32_t height, int components, uint32_t kind, uint32_t level);

// Writes the level below a width × height level of `components` bytes per texel into
// destination (nextMipSide(width) × nextMipSide(height) texels). With NormalMapFlag in
// flags a three-component level is averaged as normals and renormalised.
void downsampleLevel(uint8_t* destination, const uint8_t* source, uint32_t width, uint32_t height,
                     int components, uint32_t flags);
