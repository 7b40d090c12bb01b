/*
 * Computes how a mip chain is laid out in one contiguous buffer, largest level first, and builds
 * each smaller level from the one above it. The size functions all step with nextMipSide, as the
 * downsampling does, so counts, offsets and written texels agree. Totals are 64-bit because the
 * product of two 32-bit sides can overflow 32 bits. downsampleLevel picks one of two filters,
 * which share the block walk in forEachBlock.
 */
#include "image/mip_chain.h"

#include "base/vector_math.h"

uint32_t mipChainLevelCount(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return 0;
    uint32_t levels = 1;
    // Runs until both sides are 1, so the shorter side stays at 1 while the longer one shrinks: 5
    // × 3, 2 × 1, 1 × 1 gives 3 levels.
    while (width > 1 || height > 1) {
        width = nextMipSide(width);
        height = nextMipSide(height);
        ++levels;
    }
    return levels;
}

uint64_t mipChainTexelCount(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return 0;
    uint64_t texels = uint64_t(width) * height;
    while (width > 1 || height > 1) {
        width = nextMipSide(width);
        height = nextMipSide(height);
        texels += uint64_t(width) * height;
    }
    return texels;
}

uint32_t storedLevelCount(const Image& image) {
    if (!image.hasMipChain()) return 1;
    return image.levels ? image.levels : mipChainLevelCount(image.width, image.height);
}

uint32_t dxtBlockBytes(uint32_t kind) {
    switch (kind) {
    case CompressionDxt1: return 8;
    case CompressionDxt3:
    case CompressionDxt5: return 16;
    default: return 0;
    }
}

uint64_t levelBytes(uint32_t width, uint32_t height, int components, uint32_t kind) {
    if (kind == CompressionNone) return uint64_t(width) * height * uint64_t(components > 0 ? components : 0);
    // Sides round up to whole blocks, so a 5 × 3 DXT1 level takes 2 × 1 blocks, 16 bytes, and a 1
    // × 1 level still takes a full block. An unknown kind gives 0 bytes.
    return ((uint64_t(width) + 3) / 4) * ((uint64_t(height) + 3) / 4) * dxtBlockBytes(kind);
}

uint64_t levelOffset(uint32_t width, uint32_t height, int components, uint32_t kind, uint32_t level) {
    uint64_t offset = 0;
    for (uint32_t i = 0; i < level; ++i) {
        offset += levelBytes(width, height, components, kind);
        width = nextMipSide(width);
        height = nextMipSide(height);
    }
    return offset;
}

namespace {

// Output component of the averaged normal v (127.5 × the sum of four unit normals).
inline uint8_t normalByte(double scale, float v) {
    // The clamp matters when the scale is slightly too large: 1.01 gives 256, which the cast alone
    // would wrap to 0.
    const int value = int((scale * v + 1.0) * 127.5);
    return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Calls makeTexel(out, a, right, down) for every 2 x 2 block of the source, a pointing at its
// top-left texel; right and down are the byte steps to its neighbours (0 on a side of 1, so
// the texel stands in for the missing one). makeTexel returns the next output position.
template <class MakeTexel>
void forEachBlock(uint8_t* out, const uint8_t* src, uint32_t width, uint32_t height, int components,
                  MakeTexel makeTexel) {
    // An odd side rounds down, so its last column or row is not read: width 5 gives 2 texels, made
    // from columns 0 to 3.
    const uint32_t outWidth = nextMipSide(width), outHeight = nextMipSide(height);
    const size_t stride = size_t(width) * components;
    const size_t right = width > 1 ? size_t(components) : 0;
    const size_t down = height > 1 ? stride : 0;
    for (uint32_t y = 0; y < outHeight; ++y) {
        const uint8_t* row = src + size_t(2 * y) * stride;
        for (uint32_t x = 0; x < outWidth; ++x) out = makeTexel(out, row + size_t(2 * x) * components, right, down);
    }
}

void downsampleNormals(uint8_t* out, const uint8_t* src, uint32_t width, uint32_t height, int components) {
    forEachBlock(out, src, width, height, components, [](uint8_t* o, const uint8_t* a, size_t right, size_t down) {
        float v[3];
        // A byte stores 127.5 × (n + 1), so four of them carry an offset of 4 × 127.5 = 510,
        // removed here.
        for (int i = 0; i < 3; ++i) v[i] = float(a[i] + a[right + i] + a[down + i] + a[down + right + i] - 510);
        const float lengthSquared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        if (lengthSquared == 0.0f) {
            // Opposite normals cancel: point straight up rather than divide by zero.
            o[0] = normalByte(0.0, 0.0f);
            o[1] = normalByte(0.0, 0.0f);
            o[2] = normalByte(1.0, 1.0f);
        } else {
            const double r = fastInverseSqrt(lengthSquared);
            for (int i = 0; i < 3; ++i) o[i] = normalByte(r, v[i]);
        }
        return o + 3;
    });
}

void downsampleBox(uint8_t* out, const uint8_t* src, uint32_t width, uint32_t height, int components) {
    forEachBlock(out, src, width, height, components, [components](uint8_t* o, const uint8_t* a, size_t right, size_t down) {
        // Adding 2 before the shift rounds to nearest: 1, 2, 2, 2 sum to 7 and give 2, not 1.
        for (int i = 0; i < components; ++i)
            *o++ = uint8_t((a[i] + a[right + i] + a[down + i] + a[down + right + i] + 2) >> 2);
        return o;
    });
}

}  // namespace

void downsampleLevel(uint8_t* destination, const uint8_t* source, uint32_t width, uint32_t height,
                     int components, uint32_t flags) {
    if ((flags & NormalMapFlag) && components == 3)
        downsampleNormals(destination, source, width, height, components);
    else
        downsampleBox(destination, source, width, height, components);
}
