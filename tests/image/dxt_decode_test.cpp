/*
 * Checks DXT block decoding from two sides: single hand-built blocks with expected texels written
 * out as numbers, and pseudo-random levels compared byte for byte with plainDecode, a slow
 * reference written here. Both sides run the three DxtDecoding variants, which differ in how they
 * widen end points and round mixtures. The single-block tests build their colour half with
 * colourPart, and those that decode a whole block go through decodeOne, which also checks how much
 * input was consumed. The remaining tests decode whole images through decompressImage, including
 * mip chains, and check how many levels an image counts as stored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "image/dxt_decode.h"
#include "image/mip_chain.h"
#include "tests/image/image_test_support.h"

using image_testing::Bytes;

namespace {

// Decodes one 4 × 4 block and returns its texels.
std::vector<uint8_t> decodeOne(const std::vector<uint8_t>& block, uint32_t kind, int components,
                               DxtDecoding decoding = DxtDecoding::Shifted) {
    // Texels are packed without padding, so a 4 × 4 block fills 48 bytes with three components and
    // 64 with four.
    std::vector<uint8_t> out(16 * size_t(components));
    ByteCursor cursor(block.data(), block.size());
    // EXPECT, because ASSERT leaves the function with a bare return and does not compile where a
    // value is returned.
    EXPECT_TRUE(decodeDxtLevel(out.data(), cursor, 4, 4, components, kind, decoding));
    // The caller passes precisely one block, so leftover input means the decoder took the wrong
    // block size for this kind.
    EXPECT_TRUE(cursor.atEnd());
    return out;
}

// A colour part whose texels use the indices 0, 1, 2, 3 in the top row, in order.
std::vector<uint8_t> colourPart(uint16_t c0, uint16_t c1) {
    // 0xe4 is 11 10 01 00 in binary and the lowest bits belong to the leftmost texel, which gives
    // 0, 1, 2, 3. The three zero bytes make the other rows index 0 throughout.
    return Bytes().u16(c0).u16(c1).u8(0xe4).u8(0).u8(0).u8(0).data;
}

// Bytes become ints so that they compare with the expected lists and print as numbers, not
// characters, when a test fails.
std::vector<int> texelAt(const std::vector<uint8_t>& texels, int index, int components) {
    return std::vector<int>(texels.begin() + index * components, texels.begin() + (index + 1) * components);
}

// One pair of packed 5-6-5 end points and the four palette colours it must produce. The alpha
// given here is ignored for DXT3, where the test puts in its own.
struct PaletteCase {
    const char* name;
    uint32_t kind;
    uint16_t c0, c1;
    std::vector<int> p0, p1, p2, p3;  // R, G, B, A
    DxtDecoding decoding = DxtDecoding::Shifted;
};

class DxtPalette : public ::testing::TestWithParam<PaletteCase> {};

// Texel i of the top row has index i, so the first four texels read out the whole palette.
TEST_P(DxtPalette, WidensMixesAndPicksTheColourMode) {
    const PaletteCase& c = GetParam();
    std::vector<uint8_t> block;
    if (c.kind != CompressionDxt1) block = std::vector<uint8_t>(8, 0xff);  // opaque alpha part
    // Both alpha end points are 255 and every code is 0, which selects the first of them, so all
    // texels are opaque.
    if (c.kind == CompressionDxt5) block = Bytes().u8(255).u8(255).fill(6, 0).data;
    const std::vector<uint8_t> colour = colourPart(c.c0, c.c1);
    block.insert(block.end(), colour.begin(), colour.end());
    const std::vector<uint8_t> texels = decodeOne(block, c.kind, 4, c.decoding);
    const std::vector<int> expected[4] = {c.p0, c.p1, c.p2, c.p3};
    for (int i = 0; i < 4; ++i) {
        // A copy, since DXT3 replaces the alpha: its nibble of 15 widens differently in each
        // decoding.
        std::vector<int> want = expected[i];
        // 15 << 4, never 255, unless the nibble is repeated
        if (c.kind == CompressionDxt3) want[3] = c.decoding == DxtDecoding::Shifted ? 240 : 255;
        EXPECT_EQ(texelAt(texels, i, 4), want) << "index " << i;
    }
}

// Worked for Shifted with 0xf800 and 0x001f: red 31 becomes 31 << 3 = 248, and a third of the way
// to blue is (2 × 248 + 0 + 1) / 3 = 165 red and (248 + 1) / 3 = 83 blue. The pair 0x0000 and
// 0x2000 tells the halves apart: red 4 widens to 32 and halves to 16 in Shifted, but widens to 33
// in the others, halving to 16 in Softpipe and 17 in Llvmpipe. Swapped end points in the DXT5
// cases have c0 < c1, which would select three colours in DXT1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DxtPalette,
    ::testing::Values(PaletteCase{"FourColourMode", CompressionDxt1, 0xf800, 0x001f, {248, 0, 0, 255},
                                  {0, 0, 248, 255}, {165, 0, 83, 255}, {83, 0, 165, 255}},
                      PaletteCase{"ThreeColourModeWhenEqual", CompressionDxt1, 0xffff, 0xffff, {248, 252, 248, 255},
                                  {248, 252, 248, 255}, {248, 252, 248, 255}, {0, 0, 0, 0}},
                      PaletteCase{"AlwaysFourColoursInDxt3", CompressionDxt3, 0xffff, 0xffff, {248, 252, 248, 255},
                                  {248, 252, 248, 255}, {248, 252, 248, 255}, {248, 252, 248, 255}},
                      PaletteCase{"AlwaysFourColoursInDxt5", CompressionDxt5, 0x001f, 0xf800, {0, 0, 248, 255},
                                  {248, 0, 0, 255}, {83, 0, 165, 255}, {165, 0, 83, 255}},
                      PaletteCase{"HalfRoundedUp", CompressionDxt1, 0x0000, 0x2000, {0, 0, 0, 255}, {32, 0, 0, 255},
                                  {16, 0, 0, 255}, {0, 0, 0, 0}},
                      // softpipe: the high bits repeated, the thirds and the half truncated.
                      PaletteCase{"SoftpipeFourColourMode", CompressionDxt1, 0xf800, 0x001f, {255, 0, 0, 255},
                                  {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}, DxtDecoding::Softpipe},
                      PaletteCase{"SoftpipeThreeColourMode", CompressionDxt1, 0xffff, 0xffff, {255, 255, 255, 255},
                                  {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 0}, DxtDecoding::Softpipe},
                      PaletteCase{"SoftpipeHalfRoundedDown", CompressionDxt1, 0x0000, 0x2000, {0, 0, 0, 255},
                                  {33, 0, 0, 255}, {16, 0, 0, 255}, {0, 0, 0, 0}, DxtDecoding::Softpipe},
                      PaletteCase{"SoftpipeGreenRepeatsTwoBits", CompressionDxt3, 0x0020, 0x07e0, {0, 4, 0, 255},
                                  {0, 255, 0, 255}, {0, 87, 0, 255}, {0, 171, 0, 255}, DxtDecoding::Softpipe},
                      // llvmpipe: 85/256 and 170/256 of the way from p0, rounded down either way.
                      PaletteCase{"LlvmpipeFourColourMode", CompressionDxt1, 0xf800, 0x001f, {255, 0, 0, 255},
                                  {0, 0, 255, 255}, {170, 0, 84, 255}, {85, 0, 169, 255}, DxtDecoding::Llvmpipe},
                      PaletteCase{"LlvmpipeHalfRoundedUp", CompressionDxt1, 0x0000, 0x2000, {0, 0, 0, 255},
                                  {33, 0, 0, 255}, {17, 0, 0, 255}, {0, 0, 0, 0}, DxtDecoding::Llvmpipe},
                      PaletteCase{"LlvmpipeAlwaysFourColoursInDxt5", CompressionDxt5, 0x001f, 0xf800, {0, 0, 255, 255},
                                  {255, 0, 0, 255}, {84, 0, 170, 255}, {169, 0, 85, 255}, DxtDecoding::Llvmpipe},
                      PaletteCase{"LlvmpipeGreenRepeatsTwoBits", CompressionDxt3, 0x0020, 0x07e0, {0, 4, 0, 255},
                                  {0, 255, 0, 255}, {0, 87, 0, 255}, {0, 170, 0, 255}, DxtDecoding::Llvmpipe}),
    [](const ::testing::TestParamInfo<PaletteCase>& param) { return std::string(param.param.name); });

// Equal end points select three-colour mode, where index 3 is transparent black. With no alpha to
// write, the black must still arrive.
TEST(DxtDecode, ThreeComponentsWriteNoAlpha) {
    const std::vector<uint8_t> texels = decodeOne(colourPart(0xffff, 0xffff), CompressionDxt1, 3);
    EXPECT_EQ(texelAt(texels, 3, 3), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(texelAt(texels, 0, 3), (std::vector<int>{248, 252, 248}));
}

// DXT5 alpha codes 0 to 7 for texels 0 to 7: 48-bit indices 0, 1, ..., 7.
std::vector<int> dxt5Alphas(uint8_t alpha0, uint8_t alpha1, DxtDecoding decoding = DxtDecoding::Shifted) {
    // Eight 3-bit codes fill the low 24 bits. The upper 24 stay zero, so texels 8 to 15 get code 0
    // and are not looked at.
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t(i) << (3 * i);
    Bytes b;
    b.u8(alpha0).u8(alpha1);
    // The 48 bits are stored lowest byte first.
    for (int i = 0; i < 6; ++i) b.u8(unsigned(bits >> (8 * i) & 255));
    // Any colours would do; the part is there to complete the 16-byte block.
    b.append(colourPart(0, 0));
    const std::vector<uint8_t> texels = decodeOne(b.data, CompressionDxt5, 4, decoding);
    std::vector<int> alphas;
    for (int i = 0; i < 8; ++i) alphas.push_back(texels[size_t(i) * 4 + 3]);
    return alphas;
}

// With alpha0 greater, codes 2 to 7 are sevenths: code 2 is 6 × 255 / 7 = 218, cut from 218.57.
// Otherwise codes 2 to 5 are fifths, and codes 6 and 7 are the constants 0 and 255.
TEST(DxtDecode, Dxt5AlphaInterpolation) {
    EXPECT_EQ(dxt5Alphas(255, 0), (std::vector<int>{255, 0, 218, 182, 145, 109, 72, 36}));
    EXPECT_EQ(dxt5Alphas(0, 255), (std::vector<int>{0, 255, 51, 102, 153, 204, 0, 255}));
    EXPECT_EQ(dxt5Alphas(255, 0, DxtDecoding::Softpipe), dxt5Alphas(255, 0));
    EXPECT_EQ(dxt5Alphas(0, 255, DxtDecoding::Softpipe), dxt5Alphas(0, 255));
    // llvmpipe's steps of 36, 72, 109, 145, 182 and 218 256ths (51, 102, 153, 204 in
    // fifths), rounded down.
    EXPECT_EQ(dxt5Alphas(255, 0, DxtDecoding::Llvmpipe), (std::vector<int>{255, 0, 219, 183, 146, 110, 73, 37}));
    EXPECT_EQ(dxt5Alphas(0, 255, DxtDecoding::Llvmpipe), (std::vector<int>{0, 255, 50, 101, 152, 203, 0, 255}));
    // Equal end points belong to the fifths mode, so codes 6 and 7 still give 0 and 255, not 100.
    EXPECT_EQ(dxt5Alphas(100, 100, DxtDecoding::Llvmpipe), (std::vector<int>{100, 100, 100, 100, 100, 100, 0, 255}));
}

TEST(DxtDecode, Dxt3AlphaIsTheNibbleShiftedUpOrRepeated) {
    // Texel (x, y) at bits 4 × (4y + x): texel 1 gets 8, texel 4 (row 1) gets 15.
    Bytes b;
    // The low nibble of a byte is the left texel: 0x80 gives texel 0 the value 0 and texel 1 the
    // value 8. Each row takes two bytes, so the third byte starts row 1.
    b.u8(0x80).u8(0).u8(0x0f).fill(5, 0).append(colourPart(0, 0));
    const std::vector<uint8_t> texels = decodeOne(b.data, CompressionDxt3, 4);
    EXPECT_EQ(texels[1 * 4 + 3], 128);
    EXPECT_EQ(texels[4 * 4 + 3], 240);
    EXPECT_EQ(texels[0 * 4 + 3], 0);
    // Repeating the nibble is multiplying by 17: 8 gives 136 and 15 gives the full 255, where
    // shifting stops at 240.
    for (const DxtDecoding repeated : {DxtDecoding::Softpipe, DxtDecoding::Llvmpipe}) {
        const std::vector<uint8_t> nibbles = decodeOne(b.data, CompressionDxt3, 4, repeated);
        EXPECT_EQ(nibbles[1 * 4 + 3], 136);
        EXPECT_EQ(nibbles[4 * 4 + 3], 255);
        EXPECT_EQ(nibbles[0 * 4 + 3], 0);
    }
}

TEST(DxtDecode, SmallLevelsUseTheirOwnCornerOfTheBlock) {
    // Rows: indices 0 1 2 3 / 1 1 1 1 / ... ; a 2 × 2 level sees only the top-left corner.
    const std::vector<uint8_t> block = Bytes().u16(0xf800).u16(0x001f).u8(0xe4).u8(0x55).u8(0).u8(0).data;
    // The 0xaa fill makes a texel the decoder skipped show up in the comparison.
    std::vector<uint8_t> out(2 * 2 * 3, 0xaa);
    ByteCursor cursor(block.data(), block.size());
    ASSERT_TRUE(decodeDxtLevel(out.data(), cursor, 2, 2, 3, CompressionDxt1));
    // Rows follow each other at the level's own width, 6 bytes apart, not at the block's width of
    // 4 texels: red and blue, then blue twice.
    EXPECT_EQ(out, (std::vector<uint8_t>{248, 0, 0, 0, 0, 248, 0, 0, 248, 0, 0, 248}));
}

// Seven bytes are one short of a DXT1 block. A refusal must leave the cursor where it was as well
// as the output.
TEST(DxtDecode, ShortDataIsRefusedUntouched) {
    const std::vector<uint8_t> block(7, 0);
    std::vector<uint8_t> out(48, 0xaa);
    ByteCursor cursor(block.data(), block.size());
    EXPECT_FALSE(decodeDxtLevel(out.data(), cursor, 4, 4, 3, CompressionDxt1));
    EXPECT_EQ(cursor.position(), 0u);
    EXPECT_EQ(out[0], 0xaa);
}

TEST(DecompressImage, DecodesEveryHeldLevelOfACutShortChain) {
    Image image;
    image.width = 8;
    image.height = 8;
    image.components = 4;
    image.format = CompressionDxt5 | MipChainBit;
    image.levels = 2;  // 8 × 8 and 4 × 4, of the four a full chain has
    // Four blocks for 8 × 8 and one for 4 × 4, at 16 bytes each.
    ASSERT_TRUE(image.pixels.allocate(5 * 16, true));
    ASSERT_EQ(decompressImage(image), ImageOk);
    // The compression part of the format is gone once the texels are plain, while the chain bit
    // stays because both levels are still there.
    EXPECT_EQ(image.format, MipChainBit);
    EXPECT_EQ(image.levels, 2u);
    EXPECT_EQ(image.pixels.size(), size_t(64 + 16) * 4);

    // An 8 × 8 DXT1 level needs four blocks and this one has three. The format must survive the
    // refusal, so that it still describes the compressed data held.
    Image shortOfItsLevels;
    shortOfItsLevels.width = 8;
    shortOfItsLevels.height = 8;
    shortOfItsLevels.components = 3;
    shortOfItsLevels.format = CompressionDxt1;
    shortOfItsLevels.levels = 1;
    ASSERT_TRUE(shortOfItsLevels.pixels.allocate(3 * 8));
    EXPECT_EQ(decompressImage(shortOfItsLevels), ImageUnsupported);
    EXPECT_EQ(shortOfItsLevels.format, CompressionDxt1);
}

}  // namespace

namespace {

// The block decoding written out plainly, texel by texel, for comparison with the
// decoder's fast paths on many blocks.
int widen(int bits, int width, DxtDecoding decoding) {
    // Repeating fills the low bits with the highest ones: for 5 bits, 4 becomes 4 << 3 | 4 >> 2 =
    // 33, and 31 becomes 255 where shifting gives 248. The right shift is 2 × width − 8, so width
    // must be at least 4.
    const int shifted = bits << (8 - width);
    return decoding == DxtDecoding::Shifted ? shifted : shifted | bits >> (2 * width - 8);
}

// thirds (1 or 2) of the way from p0 to p1.
int mixed(int p0, int p1, int thirds, DxtDecoding decoding) {
    // Shifted adds 1 before dividing and so rounds to the nearest third, and Softpipe truncates.
    // Llvmpipe needs floor because the difference can be negative: from 255 to 0, −84.67 must
    // become −85 and give 170, where a plain cast to int would give 171.
    switch (decoding) {
    case DxtDecoding::Shifted: return ((3 - thirds) * p0 + thirds * p1 + 1) / 3;
    case DxtDecoding::Softpipe: return ((3 - thirds) * p0 + thirds * p1) / 3;
    case DxtDecoding::Llvmpipe: return p0 + int(std::floor(85.0 * thirds * (p1 - p0) / 256.0));
    }
    return -1;
}

int dxt5Alpha(int code, int a0, int a1, DxtDecoding decoding) {
    if (code < 2) return code == 0 ? a0 : a1;
    // Strictly greater: equal end points take the fifths mode.
    const bool sevenths = a0 > a1;
    if (!sevenths && code >= 6) return code == 6 ? 0 : 255;
    if (decoding != DxtDecoding::Llvmpipe)
        return sevenths ? ((8 - code) * a0 + (code - 1) * a1) / 7 : ((6 - code) * a0 + (code - 1) * a1) / 5;
    // The step is kept in 64ths until it has been multiplied. For code 4 in sevenths, 2331 × 3 /
    // 64 is 109, while a step already cut to 36 would give 108.
    const int weight = (255 * 64 / (sevenths ? 7 : 5)) * (code - 1) / 64;
    return a0 + int(std::floor((a1 - a0) * weight / 256.0));
}

// Blocks are read row by row, and one cut by the right or bottom edge still takes its full size in
// the input. The input must hold all blocks of the level, which is not checked here; bytes after
// them are ignored.
std::vector<uint8_t> plainDecode(const std::vector<uint8_t>& blocks, uint32_t width, uint32_t height, int components,
                                 uint32_t kind, DxtDecoding decoding = DxtDecoding::Shifted) {
    std::vector<uint8_t> out(size_t(width) * height * components);
    const size_t blockBytes = kind == CompressionDxt1 ? 8 : 16;
    size_t at = 0;
    for (uint32_t y0 = 0; y0 < height; y0 += 4)
        for (uint32_t x0 = 0; x0 < width; x0 += 4, at += blockBytes) {
            const uint8_t* b = &blocks[at];
            // DXT3 and DXT5 put 8 bytes of alpha before the colour part.
            const uint8_t* colour = kind == CompressionDxt1 ? b : b + 8;
            const int c0 = colour[0] | colour[1] << 8, c1 = colour[2] | colour[3] << 8;
            int p[4][3];
            for (int e = 0; e < 2; ++e) {
                const int c = e == 0 ? c0 : c1;
                p[e][0] = widen(c >> 11, 5, decoding);
                p[e][1] = widen((c >> 5) & 63, 6, decoding);
                p[e][2] = widen(c & 31, 5, decoding);
            }
            // The packed 16-bit values are compared, not the widened colours. DXT3 and DXT5 have
            // four colours whatever the order.
            const bool four = kind != CompressionDxt1 || c0 > c1;
            for (int c = 0; c < 3; ++c) {
                const int half = (p[0][c] + p[1][c] + (decoding == DxtDecoding::Softpipe ? 0 : 1)) / 2;
                p[2][c] = four ? mixed(p[0][c], p[1][c], 1, decoding) : half;
                p[3][c] = four ? mixed(p[0][c], p[1][c], 2, decoding) : 0;
            }
            for (uint32_t y = 0; y < 4; ++y)
                for (uint32_t x = 0; x < 4; ++x) {
                    // Texels of an edge block that lie outside the level have no place in the
                    // output, and writing them would spill into the next row or past the end.
                    if (x0 + x >= width || y0 + y >= height) continue;
                    // One byte per row, two bits per texel, the leftmost lowest.
                    const int index = (colour[4 + y] >> (2 * x)) & 3;
                    uint8_t* t = &out[((y0 + y) * size_t(width) + x0 + x) * components];
                    for (int c = 0; c < 3; ++c) t[c] = uint8_t(p[index][c]);
                    if (components < 4) continue;
                    const int texelIndex = int(4 * y + x);
                    if (kind == CompressionDxt1) {
                        t[3] = index == 3 && !four ? 0 : 255;
                    } else if (kind == CompressionDxt3) {
                        // Two texels share a byte: texel 5 is the high nibble of byte 2.
                        const int nibble = (b[texelIndex / 2] >> (4 * (texelIndex & 1))) & 15;
                        t[3] = uint8_t(decoding == DxtDecoding::Shifted ? nibble << 4 : nibble * 17);
                    } else {
                        uint64_t bits = 0;
                        // Six bytes joined into one 48-bit number, since a 3-bit code can straddle
                        // two bytes, as texel 2 does with bits 6 to 8.
                        for (int i = 0; i < 6; ++i) bits |= uint64_t(b[2 + i]) << (8 * i);
                        t[3] = uint8_t(dxt5Alpha(int(bits >> (3 * texelIndex) & 7), b[0], b[1], decoding));
                    }
                }
        }
    return out;
}

struct SizeCase {
    uint32_t kind;
    int components;
    uint32_t width, height;
};

class DxtAgainstPlainDecode : public ::testing::TestWithParam<std::tuple<SizeCase, DxtDecoding>> {};

TEST_P(DxtAgainstPlainDecode, EveryBlockDecodesBitForBit) {
    const SizeCase& c = std::get<0>(GetParam());
    const DxtDecoding decoding = std::get<1>(GetParam());
    const size_t blockBytes = c.kind == CompressionDxt1 ? 8 : 16;
    const size_t count = size_t((c.width + 3) / 4) * ((c.height + 3) / 4);
    std::vector<uint8_t> blocks(count * blockBytes);
    // A fixed seed and wrapping unsigned arithmetic give the same blocks on every run, so a
    // failure can be repeated. Bits 16 to 23 are taken because the low bits of such a generator
    // repeat after short periods.
    uint32_t state = 12345;
    for (auto& byte : blocks) byte = uint8_t((state = state * 1103515245 + 12345) >> 16);
    // Every pair of end-point alphas, and equal colour end points, somewhere in the level.
    for (size_t i = 0; i < count; ++i) {
        uint8_t* b = &blocks[i * blockBytes];
        if (c.kind == CompressionDxt5) {
            // The pair counts up with the block number. All 65,536 pairs occur only with that many
            // blocks, which is what the 1024 × 1024 level has.
            b[0] = uint8_t(i);
            b[1] = uint8_t(i / 256);
        }
        // Copies the first colour end point over the second in every fifth block, starting with
        // block 0, so even the smallest level has one. Random bytes would hardly ever give equal
        // end points, which in DXT1 select three-colour mode.
        if (i % 5 == 0) std::memcpy(b + blockBytes - 6, b + blockBytes - 8, 2);
    }
    // A guard band behind the level must stay untouched.
    const size_t bytes = size_t(c.width) * c.height * c.components;
    std::vector<uint8_t> out(bytes + 16, 0xa5);
    ByteCursor cursor(blocks.data(), blocks.size());
    ASSERT_TRUE(decodeDxtLevel(out.data(), cursor, c.width, c.height, c.components, c.kind, decoding));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + long(bytes), out.end()), std::vector<uint8_t>(16, 0xa5));
    // Drops the guard band, already checked, so that the lengths match in the comparison.
    out.resize(bytes);
    EXPECT_EQ(out, plainDecode(blocks, c.width, c.height, c.components, c.kind, decoding));
}

// Widths and heights that are not multiples of 4 end in partly used blocks: 13 × 7 leaves one
// column and three rows, 10 × 4 two columns. Each size runs in all three decodings.
INSTANTIATE_TEST_SUITE_P(Levels, DxtAgainstPlainDecode,
                         ::testing::Combine(::testing::Values(SizeCase{CompressionDxt1, 3, 64, 64},
                                                              SizeCase{CompressionDxt1, 4, 64, 64},
                                                              SizeCase{CompressionDxt1, 3, 13, 7},
                                                              SizeCase{CompressionDxt1, 3, 9, 4},
                                                              SizeCase{CompressionDxt1, 3, 13, 8},
                                                              SizeCase{CompressionDxt1, 3, 10, 4},
                                                              SizeCase{CompressionDxt3, 4, 64, 64},
                                                              SizeCase{CompressionDxt3, 4, 6, 10},
                                                              SizeCase{CompressionDxt5, 4, 1024, 1024},
                                                              SizeCase{CompressionDxt5, 4, 5, 5}),
                                            ::testing::Values(DxtDecoding::Shifted, DxtDecoding::Softpipe,
                                                              DxtDecoding::Llvmpipe)));

}  // namespace

namespace {

// Found by fuzzing: an 11 × 8 DXT1 chain whose 5 × 4 level once had a 16-byte row store
// run past the end of the decoded buffer.
TEST(DecompressImage, OddSizedChainFromTheFuzzer) {
    Image image;
    image.width = 11;
    image.height = 8;
    image.components = 3;
    image.format = CompressionDxt1 | MipChainBit;
    image.levels = 4;  // 11 × 8, 5 × 4, 2 × 2, 1 × 1
    // The last two levels, 2 × 2 and 1 × 1, still take a whole 8-byte block each, hence the 16.
    const size_t bytes = size_t(levelBytes(11, 8, 3, CompressionDxt1) + levelBytes(5, 4, 3, CompressionDxt1) + 16);
    ASSERT_TRUE(image.pixels.allocate(bytes));
    std::vector<uint8_t> blocks(bytes);
    // The compressed bytes are kept in a second buffer, because decoding replaces those in the
    // image.
    for (size_t i = 0; i < bytes; ++i) blocks[i] = image.pixels.data()[i] = uint8_t(i * 91 + 7);
    ASSERT_EQ(decompressImage(image), ImageOk);
    ASSERT_EQ(image.pixels.size(), size_t(88 + 20 + 4 + 1) * 3);
    // Begins at the second level and runs on through the two smaller ones; plainDecode reads just
    // the two blocks that 5 × 4 needs.
    const std::vector<uint8_t> level1(blocks.begin() + long(levelBytes(11, 8, 3, CompressionDxt1)), blocks.end());
    const std::vector<uint8_t> expected = plainDecode(level1, 5, 4, 3, CompressionDxt1);
    // The first level takes 88 texels and the second 20, so its RGB bytes lie between texels 88
    // and 108. The reference runs with its default, Shifted, so this also fixes which decoding
    // decompressImage uses.
    EXPECT_EQ(std::vector<uint8_t>(image.pixels.data() + 88 * 3, image.pixels.data() + 108 * 3), expected);
}

}  // namespace

namespace {

// The larger side decides the length of the chain: 8 × 2, 4 × 1, 2 × 1 and 1 × 1 make four levels.
// Without the chain bit there is one level, and a level count that is set takes precedence over
// the computed one.
TEST(StoredLevelCount, ZeroLevelsWithTheChainBitMeanTheWholeChain) {
    Image image;
    image.width = 8;
    image.height = 2;
    EXPECT_EQ(storedLevelCount(image), 1u);
    image.format = CompressionDxt1 | MipChainBit;
    EXPECT_EQ(storedLevelCount(image), 4u);
    image.levels = 2;
    EXPECT_EQ(storedLevelCount(image), 2u);
}

}  // namespace
