#include "image/dxt_decode.h"

#include <cstring>
#include <utility>

#include "image/mip_chain.h"

namespace {

// Colours are kept as little-endian RGBA words so a texel is one 4-byte store.
inline uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

// 5-6-5 expanded by shifting alone, as the hardware of the files' time did.
inline void expand565(uint32_t c, uint32_t& r, uint32_t& g, uint32_t& b) {
    r = (c >> 11) << 3;
    g = ((c >> 5) & 63) << 2;
    b = (c & 31) << 3;
}

// The four palette colours of a colour block; index 3 of DXT1's three-colour mode is
// transparent black.
inline void colourPalette(const uint8_t* block, bool alwaysFourColour, uint32_t palette[4]) {
    const uint32_t c0 = block[0] | block[1] << 8, c1 = block[2] | block[3] << 8;
    uint32_t r0, g0, b0, r1, g1, b1;
    expand565(c0, r0, g0, b0);
    expand565(c1, r1, g1, b1);
    palette[0] = rgba(r0, g0, b0, 255);
    palette[1] = rgba(r1, g1, b1, 255);
    if (alwaysFourColour || c0 > c1) {
        palette[2] = rgba((2 * r0 + r1 + 1) / 3, (2 * g0 + g1 + 1) / 3, (2 * b0 + b1 + 1) / 3, 255);
        palette[3] = rgba((r0 + 2 * r1 + 1) / 3, (g0 + 2 * g1 + 1) / 3, (b0 + 2 * b1 + 1) / 3, 255);
    } else {
        palette[2] = rgba((r0 + r1 + 1) >> 1, (g0 + g1 + 1) >> 1, (b0 + b1 + 1) >> 1, 255);
        palette[3] = rgba(0, 0, 0, 0);
    }
}

// The 16 alpha values of a DXT3 or DXT5 alpha part, texel (x, y) at 4y + x.
inline void explicitAlpha(const uint8_t* block, uint8_t alpha[16]) {
    for (int i = 0; i < 8; ++i) {
        alpha[2 * i] = uint8_t((block[i] & 15) << 4);
        alpha[2 * i + 1] = uint8_t(block[i] & 0xf0);
    }
}

inline void interpolatedAlpha(const uint8_t* block, uint8_t alpha[16]) {
    const uint32_t a0 = block[0], a1 = block[1];
    uint8_t table[8];
    table[0] = uint8_t(a0);
    table[1] = uint8_t(a1);
    if (a0 > a1) {
        for (uint32_t code = 2; code < 8; ++code) table[code] = uint8_t(((8 - code) * a0 + (code - 1) * a1) / 7);
    } else {
        for (uint32_t code = 2; code < 6; ++code) table[code] = uint8_t(((6 - code) * a0 + (code - 1) * a1) / 5);
        table[6] = 0;
        table[7] = 255;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) alpha[i] = table[(bits >> (3 * i)) & 7];
}

// Decodes one block into a 4 × 4 RGBA tile, texel (x, y) at 4y + x.
inline void decodeBlock(const uint8_t* block, uint32_t kind, uint32_t tile[16]) {
    uint32_t palette[4];
    if (kind == CompressionDxt1) {
        colourPalette(block, false, palette);
        for (int y = 0; y < 4; ++y) {
            const uint32_t indices = block[4 + y];
            for (int x = 0; x < 4; ++x) tile[4 * y + x] = palette[(indices >> (2 * x)) & 3];
        }
        return;
    }
    uint8_t alpha[16];
    if (kind == CompressionDxt3)
        explicitAlpha(block, alpha);
    else
        interpolatedAlpha(block, alpha);
    colourPalette(block + 8, true, palette);
    for (int y = 0; y < 4; ++y) {
        const uint32_t indices = block[12 + y];
        for (int x = 0; x < 4; ++x)
            tile[4 * y + x] = (palette[(indices >> (2 * x)) & 3] & 0x00ffffffu) | uint32_t(alpha[4 * y + x]) << 24;
    }
}

// Copies the part of a tile that lies inside the level.
template <int Components>
inline void storeTile(const uint32_t tile[16], uint8_t* topLeft, size_t stride, uint32_t columns, uint32_t rows) {
    for (uint32_t y = 0; y < rows; ++y) {
        uint8_t* out = topLeft + y * stride;
        for (uint32_t x = 0; x < columns; ++x) {
            if constexpr (Components == 4) {
                std::memcpy(out + 4 * x, &tile[4 * y + x], 4);
            } else {
                const uint32_t c = tile[4 * y + x];
                out[3 * x] = uint8_t(c);
                out[3 * x + 1] = uint8_t(c >> 8);
                out[3 * x + 2] = uint8_t(c >> 16);
            }
        }
    }
}

template <int Components>
void decodeBlocks(uint8_t* destination, const uint8_t* blocks, uint32_t width, uint32_t height, uint32_t kind) {
    const uint32_t blockBytes = dxtBlockBytes(kind);
    const size_t stride = size_t(width) * Components;
    uint32_t tile[16];
    for (uint32_t y0 = 0; y0 < height; y0 += 4) {
        const uint32_t rows = height - y0 < 4 ? height - y0 : 4;
        uint8_t* rowOut = destination + y0 * stride;
        for (uint32_t x0 = 0; x0 < width; x0 += 4) {
            decodeBlock(blocks, kind, tile);
            blocks += blockBytes;
            const uint32_t columns = width - x0 < 4 ? width - x0 : 4;
            storeTile<Components>(tile, rowOut + size_t(x0) * Components, stride, columns, rows);
        }
    }
}

}  // namespace

bool decodeDxtLevel(uint8_t* destination, ByteCursor& cursor, uint32_t width, uint32_t height, int components,
                    uint32_t kind) {
    if (dxtBlockBytes(kind) == 0 || (components != 3 && components != 4)) return false;
    const uint64_t bytes = levelBytes(width, height, components, kind);
    if (bytes > cursor.remaining()) return false;
    const uint8_t* blocks = cursor.take(size_t(bytes));
    if (components == 4)
        decodeBlocks<4>(destination, blocks, width, height, kind);
    else
        decodeBlocks<3>(destination, blocks, width, height, kind);
    return true;
}

int decompressImage(Image& image) {
    const uint32_t kind = image.compression();
    if (dxtBlockBytes(kind) == 0 || (image.components != 3 && image.components != 4)) return ImageUnsupported;
    const uint32_t levels = image.hasMipChain() ? image.levels : 1;
    if (levels == 0 || levels > mipChainLevelCount(image.width, image.height)) return ImageUnsupported;
    if (checkedImageBytes(image.width, image.height, uint64_t(image.components)) == 0) return ImageUnsupported;

    uint64_t outBytes = 0;
    for (uint32_t level = 0, w = image.width, h = image.height; level < levels; ++level) {
        outBytes += uint64_t(w) * h * image.components;
        w = nextMipSide(w);
        h = nextMipSide(h);
    }
    PixelBuffer out;
    if (!out.allocate(size_t(outBytes))) return ImageUnsupported;
    ByteCursor cursor(image.pixels.data(), image.pixels.size());
    uint8_t* at = out.data();
    for (uint32_t level = 0, w = image.width, h = image.height; level < levels; ++level) {
        if (!decodeDxtLevel(at, cursor, w, h, image.components, kind)) return ImageUnsupported;
        at += size_t(w) * h * image.components;
        w = nextMipSide(w);
        h = nextMipSide(h);
    }
    image.pixels = std::move(out);
    image.format &= MipChainBit;
    image.levels = levels;
    return ImageOk;
}
