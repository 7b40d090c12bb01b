#include "image/dxt_decode.h"

#include <cstring>
#include <utility>

#include "image/mip_chain.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// Colours are kept as little-endian RGBA words so a texel is one 4-byte store.
inline uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

// 5-6-5 widened to 8 bits a channel: by shifting alone, as the hardware of the files' time
// did, or with the high bits repeated below (so that 31 gives 255).
inline void expand565(uint32_t c, DxtDecoding decoding, uint32_t& r, uint32_t& g, uint32_t& b) {
    r = (c >> 11) << 3;
    g = ((c >> 5) & 63) << 2;
    b = (c & 31) << 3;
    if (decoding == DxtDecoding::Shifted) return;
    r |= r >> 5;
    g |= g >> 6;
    b |= b >> 5;
}

// The colour thirds (of p1) of the way from p0 to p1, thirds 1 or 2.
inline uint32_t mixThirds(uint32_t p0, uint32_t p1, int thirds, DxtDecoding decoding) {
    switch (decoding) {
    case DxtDecoding::Shifted: return ((3 - thirds) * p0 + thirds * p1 + 1) / 3;
    case DxtDecoding::Softpipe: return ((3 - thirds) * p0 + thirds * p1) / 3;
    case DxtDecoding::Llvmpipe: break;
    }
    // 85/256 a third, shifted arithmetically: rounded down on the way to a smaller p1 too.
    return uint32_t(int(p0) + ((85 * thirds * (int(p1) - int(p0))) >> 8));
}

inline uint32_t half(uint32_t p0, uint32_t p1, DxtDecoding decoding) {
    return (p0 + p1 + (decoding == DxtDecoding::Softpipe ? 0 : 1)) >> 1;
}

// The four palette colours of a colour block; index 3 of DXT1's three-colour mode is
// transparent black.
inline void colourPalette(const uint8_t* block, bool alwaysFourColour, DxtDecoding decoding, uint32_t palette[4]) {
    const uint32_t c0 = block[0] | block[1] << 8, c1 = block[2] | block[3] << 8;
    uint32_t r0, g0, b0, r1, g1, b1;
    expand565(c0, decoding, r0, g0, b0);
    expand565(c1, decoding, r1, g1, b1);
    palette[0] = rgba(r0, g0, b0, 255);
    palette[1] = rgba(r1, g1, b1, 255);
    if (alwaysFourColour || c0 > c1) {
        palette[2] = rgba(mixThirds(r0, r1, 1, decoding), mixThirds(g0, g1, 1, decoding),
                          mixThirds(b0, b1, 1, decoding), 255);
        palette[3] = rgba(mixThirds(r0, r1, 2, decoding), mixThirds(g0, g1, 2, decoding),
                          mixThirds(b0, b1, 2, decoding), 255);
    } else {
        palette[2] = rgba(half(r0, r1, decoding), half(g0, g1, decoding), half(b0, b1, decoding), 255);
        palette[3] = rgba(0, 0, 0, 0);
    }
}

// The 16 alpha values of a DXT3 or DXT5 alpha part, texel (x, y) at 4y + x.
inline void explicitAlpha(const uint8_t* block, DxtDecoding decoding, uint8_t alpha[16]) {
    const uint32_t repeat = decoding == DxtDecoding::Shifted ? 0 : 1;
    for (int i = 0; i < 8; ++i) {
        const uint32_t low = block[i] & 15, high = block[i] >> 4;
        alpha[2 * i] = uint8_t(low << 4 | (low * repeat));
        alpha[2 * i + 1] = uint8_t(high << 4 | (high * repeat));
    }
}

// llvmpipe's DXT5 steps: 255 x 64 over 7 (or 5) per code past the first, in 1/64, then
// that many 256ths of the way from alpha0 to alpha1, rounded down.
constexpr int AlphaStepSevenths = 255 * 64 / 7, AlphaStepFifths = 255 * 64 / 5;

inline uint32_t fixedPointAlpha(uint32_t a0, uint32_t a1, uint32_t code, int step) {
    const int weight = (step * int(code - 1)) >> 6;
    return uint32_t(int(a0) + (((int(a1) - int(a0)) * weight) >> 8));
}

inline void alphaTable(uint32_t a0, uint32_t a1, DxtDecoding decoding, uint8_t table[8]) {
    table[0] = uint8_t(a0);
    table[1] = uint8_t(a1);
    const bool exact = decoding != DxtDecoding::Llvmpipe;
    if (a0 > a1) {
        for (uint32_t code = 2; code < 8; ++code)
            table[code] = uint8_t(exact ? ((8 - code) * a0 + (code - 1) * a1) / 7
                                        : fixedPointAlpha(a0, a1, code, AlphaStepSevenths));
    } else {
        for (uint32_t code = 2; code < 6; ++code)
            table[code] = uint8_t(exact ? ((6 - code) * a0 + (code - 1) * a1) / 5
                                        : fixedPointAlpha(a0, a1, code, AlphaStepFifths));
        table[6] = 0;
        table[7] = 255;
    }
}

inline void interpolatedAlpha(const uint8_t* block, DxtDecoding decoding, uint8_t alpha[16]) {
    uint8_t table[8];
    alphaTable(block[0], block[1], decoding, table);
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) alpha[i] = table[(bits >> (3 * i)) & 7];
}

// Decodes one block into a 4 × 4 RGBA tile, texel (x, y) at 4y + x.
inline void decodeBlock(const uint8_t* block, uint32_t kind, DxtDecoding decoding, uint32_t tile[16]) {
    uint32_t palette[4];
    if (kind == CompressionDxt1) {
        colourPalette(block, false, decoding, palette);
        for (int y = 0; y < 4; ++y) {
            const uint32_t indices = block[4 + y];
            for (int x = 0; x < 4; ++x) tile[4 * y + x] = palette[(indices >> (2 * x)) & 3];
        }
        return;
    }
    uint8_t alpha[16];
    if (kind == CompressionDxt3)
        explicitAlpha(block, decoding, alpha);
    else
        interpolatedAlpha(block, decoding, alpha);
    colourPalette(block + 8, true, decoding, palette);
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

#if defined(__x86_64__) || defined(__i386__)
// Whole blocks through byte shuffles: each row's four 2-bit indices pick their palette
// words with one SSSE3 shuffle, driven by masks precomputed for every index byte. The
// results are the same bytes the scalar path writes.

struct ShuffleMasks {
    alignas(16) uint8_t rgba[256][16];  // texel x of the row: bytes 4x..4x+3 of the palette
    alignas(16) uint8_t rgb[256][16];   // texel x: bytes 3x..3x+2; the last four bytes zero
};

constexpr ShuffleMasks makeShuffleMasks() {
    ShuffleMasks m{};
    for (int byte = 0; byte < 256; ++byte) {
        for (int x = 0; x < 4; ++x) {
            const int entry = (byte >> (2 * x)) & 3;
            for (int c = 0; c < 4; ++c) m.rgba[byte][4 * x + c] = uint8_t(4 * entry + c);
            for (int c = 0; c < 3; ++c) m.rgb[byte][3 * x + c] = uint8_t(4 * entry + c);
        }
        for (int i = 12; i < 16; ++i) m.rgb[byte][i] = 0x80;
    }
    return m;
}

constexpr ShuffleMasks shuffleMasks = makeShuffleMasks();

// x / 3, x / 5 and x / 7 for x below 2048, as 16-bit multiply-high by these factors.
constexpr short ThirdFactor = 21846, FifthFactor = 13108, SeventhFactor = 9363;

// The four palette words of a colour part, as the scalar colourPalette gives them.
__attribute__((target("ssse3"))) inline __m128i paletteWords(const uint8_t* colour, bool alwaysFourColour,
                                                             DxtDecoding decoding) {
    const uint32_t c0 = colour[0] | colour[1] << 8, c1 = colour[2] | colour[3] << 8;
    // Lanes R, G, B, A of c0, then of c1: each channel masked out of its end point and
    // moved to bits 8 to 15 by a multiply, then down; alpha is 255.
    uint32_t ends;
    std::memcpy(&ends, colour, 4);
    const __m128i both = _mm_shuffle_epi8(_mm_cvtsi32_si128(int(ends)),
                                          _mm_setr_epi8(0, 1, 0, 1, 0, 1, -128, -128, 2, 3, 2, 3, 2, 3, -128, -128));
    const __m128i channels = _mm_and_si128(both, _mm_setr_epi16(short(0xf800), 0x07e0, 0x001f, 0, short(0xf800),
                                                                0x07e0, 0x001f, 0));
    __m128i ends16 = _mm_or_si128(_mm_srli_epi16(_mm_mullo_epi16(channels, _mm_setr_epi16(1, 32, 2048, 0, 1, 32,
                                                                                         2048, 0)),
                                                 8),
                                  _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255));
    if (decoding != DxtDecoding::Shifted) {
        // The high bits again below: 5 places down for red and blue, 6 for green.
        const __m128i green = _mm_setr_epi16(0, -1, 0, 0, 0, -1, 0, 0);
        ends16 = _mm_or_si128(ends16, _mm_or_si128(_mm_andnot_si128(green, _mm_srli_epi16(ends16, 5)),
                                                   _mm_and_si128(green, _mm_srli_epi16(ends16, 6))));
    }
    const __m128i p0 = ends16, p1 = _mm_srli_si128(ends16, 8);
    const __m128i zero = _mm_setzero_si128();
    __m128i p2, p3;
    if (decoding == DxtDecoding::Llvmpipe) {
        const __m128i steps = _mm_mullo_epi16(_mm_sub_epi16(p1, p0), _mm_set1_epi16(85));
        p2 = _mm_add_epi16(p0, _mm_srai_epi16(steps, 8));
        p3 = _mm_add_epi16(p0, _mm_srai_epi16(steps, 7));
    } else {
        const __m128i rounding = _mm_set1_epi16(decoding == DxtDecoding::Shifted ? 1 : 0);
        const __m128i third = _mm_set1_epi16(ThirdFactor);
        p2 = _mm_mulhi_epu16(_mm_add_epi16(_mm_add_epi16(_mm_add_epi16(p0, p0), p1), rounding), third);
        p3 = _mm_mulhi_epu16(_mm_add_epi16(_mm_add_epi16(_mm_add_epi16(p1, p1), p0), rounding), third);
    }
    const __m128i pair = _mm_packus_epi16(ends16, zero);  // p0, p1 as bytes
    if (alwaysFourColour || c0 > c1) return _mm_unpacklo_epi64(pair, _mm_packus_epi16(_mm_unpacklo_epi64(p2, p3), zero));
    const __m128i second = _mm_srli_si128(pair, 4);
    __m128i average = _mm_avg_epu8(pair, second);  // (p0 + p1 + 1) >> 1
    if (decoding == DxtDecoding::Softpipe)  // rounded down: less the carry of odd sums
        average = _mm_sub_epi8(average, _mm_and_si128(_mm_xor_si128(pair, second), _mm_set1_epi8(1)));
    return _mm_unpacklo_epi64(pair, _mm_srli_si128(_mm_slli_si128(average, 12), 12));  // p3 black, alpha 0
}

// The eight alpha values of a DXT5 alpha part's codes, as 16-bit lanes.
__attribute__((target("ssse3"))) inline __m128i alphaTableLanes(short a0, short a1, DxtDecoding decoding) {
    const bool sevenths = a0 > a1;
    __m128i table;
    if (decoding == DxtDecoding::Llvmpipe) {
        // Each code's weight in 256ths (codes 0 and 1 set apart); floor(d x weight / 256) as
        // the high half of (2 d) x (weight x 128), both within 16 bits.
        const __m128i codesPast =
            sevenths ? _mm_setr_epi16(0, 0, 1, 2, 3, 4, 5, 6) : _mm_setr_epi16(0, 0, 1, 2, 3, 4, 0, 0);
        const __m128i step = _mm_set1_epi16(short(sevenths ? AlphaStepSevenths : AlphaStepFifths));
        const __m128i weights = _mm_srli_epi16(_mm_mullo_epi16(step, codesPast), 6);
        const __m128i twiceDelta = _mm_set1_epi16(short(2 * (a1 - a0)));
        table = _mm_add_epi16(_mm_set1_epi16(a0), _mm_mulhi_epi16(twiceDelta, _mm_slli_epi16(weights, 7)));
        table = _mm_insert_epi16(table, a1, 1);
        if (!sevenths) table = _mm_insert_epi16(_mm_insert_epi16(table, 0, 6), 255, 7);
        return table;
    }
    // Eight codes at once; codes 0 and 1 weigh their end point by the divisor itself.
    const __m128i weights0 = sevenths ? _mm_setr_epi16(7, 0, 6, 5, 4, 3, 2, 1) : _mm_setr_epi16(5, 0, 4, 3, 2, 1, 0, 0);
    const __m128i weights1 = sevenths ? _mm_setr_epi16(0, 7, 1, 2, 3, 4, 5, 6) : _mm_setr_epi16(0, 5, 1, 2, 3, 4, 0, 0);
    const __m128i sums = _mm_add_epi16(_mm_mullo_epi16(_mm_set1_epi16(a0), weights0),
                                       _mm_mullo_epi16(_mm_set1_epi16(a1), weights1));
    table = _mm_mulhi_epu16(sums, _mm_set1_epi16(sevenths ? SeventhFactor : FifthFactor));
    if (!sevenths) table = _mm_or_si128(table, _mm_setr_epi16(0, 0, 0, 0, 0, 0, 0, 255));
    return table;
}

// The 16 alpha bytes of a DXT3 or DXT5 alpha part, texel (x, y) at 4y + x.
__attribute__((target("ssse3"))) inline __m128i alphaBytes(const uint8_t* block, uint32_t kind,
                                                           DxtDecoding decoding) {
    const __m128i part = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(block));
    if (kind == CompressionDxt3) {
        __m128i low = _mm_and_si128(part, _mm_set1_epi8(0x0f));
        __m128i high = _mm_and_si128(part, _mm_set1_epi8(char(0xf0)));
        if (decoding == DxtDecoding::Shifted) {
            low = _mm_slli_epi16(low, 4);
        } else {  // each nibble in both halves of its byte; no bit crosses a byte
            low = _mm_or_si128(low, _mm_slli_epi16(low, 4));
            high = _mm_or_si128(high, _mm_srli_epi16(high, 4));
        }
        return _mm_unpacklo_epi8(low, high);
    }
    const __m128i table = _mm_packus_epi16(alphaTableLanes(block[0], block[1], decoding), _mm_setzero_si128());
    // The 3-bit code of texel i starts at bit 3i of the 48 bits behind the end points:
    // gather the 16 bits holding it, shift it to the top by a multiply, then down.
    const __m128i codeBytes = _mm_srli_si128(part, 2);
    const __m128i pairsLow = _mm_shuffle_epi8(codeBytes, _mm_setr_epi8(0, 1, 0, 1, 0, 1, 1, 2, 1, 2, 1, 2, 2, 3, 2, 3));
    const __m128i pairsHigh = _mm_shuffle_epi8(codeBytes, _mm_setr_epi8(3, 4, 3, 4, 3, 4, 4, 5, 4, 5, 4, 5, 5, 6, 5, 6));
    // Texel i's code sits at bit (3i mod 8) of its pair (pairs start at byte 3i / 8).
    const __m128i toTop = _mm_setr_epi16(1 << 13, 1 << 10, 1 << 7, 1 << 12, 1 << 9, 1 << 6, 1 << 11, 1 << 8);
    const __m128i codesLow = _mm_srli_epi16(_mm_mullo_epi16(pairsLow, toTop), 13);
    const __m128i codesHigh = _mm_srli_epi16(_mm_mullo_epi16(pairsHigh, toTop), 13);
    return _mm_shuffle_epi8(table, _mm_packus_epi16(codesLow, codesHigh));
}

// roomBehind: the row goes on for at least two texels after the block, which the next
// block rewrites, so a 16-byte store (12 bytes and 4 beyond) may run into them.
template <int Components>
__attribute__((target("ssse3"))) void decodeFullBlock(const uint8_t* block, uint32_t kind, DxtDecoding decoding,
                                                       uint8_t* out, size_t stride, bool roomBehind) {
    const uint8_t* colour = kind == CompressionDxt1 ? block : block + 8;
    const __m128i words = paletteWords(colour, kind != CompressionDxt1, decoding);
    if constexpr (Components == 3) {
        for (int y = 0; y < 4; ++y, out += stride) {
            const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(shuffleMasks.rgb[colour[4 + y]]));
            const __m128i row = _mm_shuffle_epi8(words, mask);
            if (roomBehind) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), row);
                continue;
            }
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), row);
            const uint32_t tail = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(row, 8)));
            std::memcpy(out + 8, &tail, 4);
        }
        return;
    }
    if (kind == CompressionDxt1) {
        for (int y = 0; y < 4; ++y, out += stride) {
            const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(shuffleMasks.rgba[colour[4 + y]]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(words, mask));
        }
        return;
    }
    const __m128i alpha = alphaBytes(block, kind, decoding);
    const __m128i keepColour = _mm_set1_epi32(0x00ffffff);
    // Alpha bytes 4y to 4y + 3 into byte 3 of each texel. The mask moves on by four a row
    // in registers: one built from the row number goes through memory and stalls the load.
    __m128i spread = _mm_setr_epi8(-128, -128, -128, 0, -128, -128, -128, 1, -128, -128, -128, 2, -128, -128, -128, 3);
    const __m128i nextRow = _mm_set1_epi8(4);  // the zeroing lanes keep their high bit
    for (int y = 0; y < 4; ++y, out += stride, spread = _mm_add_epi8(spread, nextRow)) {
        const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(shuffleMasks.rgba[colour[4 + y]]));
        const __m128i row = _mm_and_si128(_mm_shuffle_epi8(words, mask), keepColour);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(row, _mm_shuffle_epi8(alpha, spread)));
    }
}

bool haveSsse3() { return __builtin_cpu_supports("ssse3"); }
#endif

template <int Components>
void decodeBlocks(uint8_t* destination, const uint8_t* blocks, uint32_t width, uint32_t height, uint32_t kind,
                  DxtDecoding decoding) {
    const uint32_t blockBytes = dxtBlockBytes(kind);
    const size_t stride = size_t(width) * Components;
#if defined(__x86_64__) || defined(__i386__)
    const bool shuffles = haveSsse3();
#endif
    uint32_t tile[16];
    for (uint32_t y0 = 0; y0 < height; y0 += 4) {
        const uint32_t rows = height - y0 < 4 ? height - y0 : 4;
        uint8_t* rowOut = destination + y0 * stride;
        for (uint32_t x0 = 0; x0 < width; x0 += 4) {
#if defined(__x86_64__) || defined(__i386__)
            if (shuffles && rows == 4 && width - x0 >= 4) {
                decodeFullBlock<Components>(blocks, kind, decoding, rowOut + size_t(x0) * Components, stride,
                                            width - x0 >= 6);
                blocks += blockBytes;
                continue;
            }
#endif
            decodeBlock(blocks, kind, decoding, tile);
            blocks += blockBytes;
            const uint32_t columns = width - x0 < 4 ? width - x0 : 4;
            storeTile<Components>(tile, rowOut + size_t(x0) * Components, stride, columns, rows);
        }
    }
}

}  // namespace

bool decodeDxtLevel(uint8_t* destination, ByteCursor& cursor, uint32_t width, uint32_t height, int components,
                    uint32_t kind, DxtDecoding decoding) {
    if (dxtBlockBytes(kind) == 0 || (components != 3 && components != 4)) return false;
    const uint64_t bytes = levelBytes(width, height, components, kind);
    if (bytes > cursor.remaining()) return false;
    const uint8_t* blocks = cursor.take(size_t(bytes));
    if (components == 4)
        decodeBlocks<4>(destination, blocks, width, height, kind, decoding);
    else
        decodeBlocks<3>(destination, blocks, width, height, kind, decoding);
    return true;
}

int decompressImage(Image& image, DxtDecoding decoding) {
    const uint32_t kind = image.compression();
    if (dxtBlockBytes(kind) == 0 || (image.components != 3 && image.components != 4)) return ImageUnsupported;
    const uint32_t levels = storedLevelCount(image);
    if (levels == 0 || levels > mipChainLevelCount(image.width, image.height)) return ImageUnsupported;
    if (checkedImageBytes(image.width, image.height, uint64_t(image.components)) == 0) return ImageUnsupported;

    uint64_t outBytes = 0;
    for (uint32_t level = 0, w = image.width, h = image.height; level < levels; ++level) {
        outBytes += uint64_t(w) * h * image.components;
        w = nextMipSide(w);
        h = nextMipSide(h);
    }
    PixelBuffer out;
    if (!out.allocate(size_t(outBytes))) return ImageOutOfMemory;
    ByteCursor cursor(image.pixels.data(), image.pixels.size());
    uint8_t* at = out.data();
    for (uint32_t level = 0, w = image.width, h = image.height; level < levels; ++level) {
        if (!decodeDxtLevel(at, cursor, w, h, image.components, kind, decoding)) return ImageUnsupported;
        at += size_t(w) * h * image.components;
        w = nextMipSide(w);
        h = nextMipSide(h);
    }
    image.pixels = std::move(out);
    image.format &= MipChainBit;
    image.levels = levels;
    return ImageOk;
}
