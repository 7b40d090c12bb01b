/*
 * Tests the BMP decoder on files assembled in memory. A test fills a BmpLayout, makeBmp turns it
 * and the stored texel bytes into a complete file, and decode runs the reader and checks its
 * result code. Single texels are then compared by position, with row 0 at the top of the picture.
 * Texel bytes are passed exactly as stored, so a test supplies its own row padding and row order,
 * except where decodeRgbRow pads a single row.
 */
#include <gtest/gtest.h>

#include "image/image_readers.h"
#include "tests/image/image_test_support.h"

using image_testing::Bytes;
using image_testing::texel;

namespace {

// Describes a file to build; the defaults give a valid uncompressed 2 × 2 image of 24 bits, so a
// test sets only what it is about. A negative height marks rows stored top first.
struct BmpLayout {
    uint32_t headerSize = 40;  // 12: OS/2 core header with 3-byte colour entries
    int32_t width = 2, height = 2;
    unsigned bitCount = 24, compression = 0, planes = 1;
    std::vector<std::vector<int>> palette;  // R, G, B
    std::vector<uint32_t> masks;            // written right behind the header's first 40 bytes
    size_t gap = 0;                         // bytes between colour table and texels
};

// Writes file header, info header, masks, colour table, gap and texels in that order. It does not
// check the layout, so tests can also build invalid files. A header longer than 40 bytes must have
// room for its masks, or the unsigned fill length below would wrap around.
std::vector<uint8_t> makeBmp(const BmpLayout& l, const std::vector<uint8_t>& texels) {
    const size_t entryBytes = l.headerSize == 12 ? 3 : 4;
    // Masks beyond a 40-byte header come after it; a longer header holds them.
    const size_t masksOutside = l.headerSize == 40 ? l.masks.size() * 4 : 0;
    // The file header takes 14 bytes. With a 108-byte header, four colours and a gap of 10, the
    // texels start at 14 + 108 + 16 + 10 = 148.
    const uint32_t offset = uint32_t(14 + l.headerSize + masksOutside + l.palette.size() * entryBytes + l.gap);
    Bytes b;
    b.text("BM").u32(uint32_t(offset + texels.size())).u32(0).u32(offset).u32(l.headerSize);
    if (l.headerSize == 12) {
        // The core header has 16-bit sides and ends after the bit count; it has no compression or
        // colour count field.
        b.u16(uint32_t(l.width)).u16(uint32_t(l.height)).u16(l.planes).u16(l.bitCount);
    } else {
        b.u32(uint32_t(l.width)).u32(uint32_t(l.height)).u16(l.planes).u16(l.bitCount).u32(l.compression);
        // Image size, both resolutions and the important-colour count stay 0; the fourth value is
        // the number of colours in the table.
        b.u32(0).u32(0).u32(0).u32(uint32_t(l.palette.size())).u32(0);
        for (uint32_t mask : l.masks) b.u32(mask);
        // Zeros fill the rest of a longer header, so a layout without masks yields mask fields of
        // 0. Four masks in a 56-byte header leave nothing to fill.
        if (l.headerSize > 40) b.fill(l.headerSize - 40 - l.masks.size() * 4, 0);
    }
    for (const auto& c : l.palette) {
        // The table stores blue first, while the layout lists red first. Four-byte entries end in
        // a reserved byte.
        b.u8(unsigned(c[2])).u8(unsigned(c[1])).u8(unsigned(c[0]));
        if (entryBytes == 4) b.u8(0);
    }
    // The gap is not zero, so texels read from too early a position do not pass for black padding.
    b.fill(l.gap, 0xee).append(texels);
    return b.data;
}

// A wrong result code is recorded without stopping the test, and the image is returned either way.
// Callers therefore assert a size or component count where later checks depend on it.
Image decode(const std::vector<uint8_t>& file, int expected = ImageOk) {
    Image image;
    EXPECT_EQ(decodeBmp(file.data(), file.size(), image), expected);
    return image;
}

// Index 0 is black, 1 red, 2 green and 3 blue.
const std::vector<std::vector<int>> fourColours = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

TEST(BmpReader, RowsOf24BitsArePaddedToFourBytesAndStoredBottomUp) {
    BmpLayout l;
    l.width = 3;
    // Each row: 9 bytes of B, G, R and 3 bytes of padding.
    const Image image = decode(makeBmp(l, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0,  //
                                           11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0}));
    ASSERT_EQ(image.width, 3u);
    // The second stored row is the top one. Its first texel is stored as 11, 12, 13 in blue,
    // green, red order and comes out reversed; the last texel of the first stored row ends up at
    // the bottom right.
    EXPECT_EQ(texel(image, 0, 0), (std::vector<int>{13, 12, 11}));
    EXPECT_EQ(texel(image, 2, 1), (std::vector<int>{9, 8, 7}));
}

// The sign only selects the row order: the decoded height is 2, and the first stored row is the
// top one.
TEST(BmpReader, NegativeHeightIsTopDown) {
    BmpLayout l;
    l.height = -2;
    const Image image = decode(makeBmp(l, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}));
    ASSERT_EQ(image.height, 2u);
    EXPECT_EQ(texel(image, 0, 0), (std::vector<int>{3, 2, 1}));
}

// The colour table must be found from the header's own size, at 14 + 108 = 122, and the texels
// from the file's offset field, 26 bytes later.
TEST(BmpReader, TexelsStartAtTheDataOffsetAndTheTableBehindTheHeader) {
    BmpLayout l;
    l.headerSize = 108;  // a V4 header
    l.bitCount = 8;
    l.palette = fourColours;
    l.gap = 10;
    l.width = 4;
    l.height = 1;
    const Image image = decode(makeBmp(l, {3, 2, 1, 0}));
    EXPECT_EQ(texel(image, 0, 0), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(texel(image, 2, 0), (std::vector<int>{255, 0, 0}));
}

TEST(BmpReader, CoreHeaderHasThreeByteColourEntries) {
    BmpLayout l;
    l.headerSize = 12;
    l.bitCount = 8;
    l.palette = fourColours;
    l.width = 2;
    l.height = 1;
    // Two indices and two padding bytes. Index 2 names the entry at bytes 6 to 8 of the table,
    // stored as 0, 255, 0.
    const Image image = decode(makeBmp(l, {1, 2, 0, 0}));
    EXPECT_EQ(texel(image, 1, 0), (std::vector<int>{0, 255, 0}));
}

TEST(BmpReader, OneAndFourBitIndicesMostSignificantFirst) {
    BmpLayout l;
    l.bitCount = 1;
    l.palette = {{0, 0, 0}, {255, 255, 255}};
    l.width = 9;
    l.height = 1;
    // 0xa5 is 10100101 in binary, so the first texel is white and the second black. The ninth
    // texel is the top bit of the second byte.
    const Image mono = decode(makeBmp(l, {0xa5, 0x80, 0, 0}));
    EXPECT_EQ(texel(mono, 0, 0), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(texel(mono, 1, 0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(texel(mono, 8, 0), (std::vector<int>{255, 255, 255}));
    l.bitCount = 4;
    l.palette = fourColours;
    l.width = 3;
    // The nibbles 3, 1 and 2 are the three texels; the last nibble only fills up the byte.
    const Image nibbles = decode(makeBmp(l, {0x31, 0x20, 0, 0}));
    EXPECT_EQ(texel(nibbles, 0, 0), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(texel(nibbles, 1, 0), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(texel(nibbles, 2, 0), (std::vector<int>{0, 255, 0}));
}

// An index of 200 in a table of one entry does not fail the file. The entry itself is not black,
// so the expected zeros cannot come from wrapping or clamping the index.
TEST(BmpReader, IndicesBeyondTheTableAreBlack) {
    BmpLayout l;
    l.bitCount = 8;
    l.palette = {{9, 9, 9}};
    l.width = 2;
    l.height = 1;
    EXPECT_EQ(texel(decode(makeBmp(l, {0, 200, 0, 0})), 1, 0), (std::vector<int>{0, 0, 0}));
}

// One compressed stream with its expected picture. Compression 1 means 8-bit run-length data, 2
// the 4-bit form.
struct RunLengthCase {
    const char* name;
    unsigned compression;
    int32_t width, height;
    std::vector<uint8_t> data;
    int result;
    std::vector<std::string> rows;  // top row first, one letter per texel: palette index + 'a', '.' black
};

class BmpRunLength : public ::testing::TestWithParam<RunLengthCase> {};

TEST_P(BmpRunLength, EscapesMoveThePositionAsTheFormatDefines) {
    const RunLengthCase& c = GetParam();
    BmpLayout l;
    l.bitCount = c.compression == 1 ? 8 : 4;
    l.compression = c.compression;
    l.width = c.width;
    l.height = c.height;
    // Index i has grey level i + 1, which keeps index 0 apart from texels the stream never wrote;
    // those stay 0.
    l.palette = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}, {6, 6, 6}};
    const Image image = decode(makeBmp(l, c.data), c.result);
    // A refused stream has no expected rows to compare with.
    if (c.result != ImageOk) return;
    for (uint32_t y = 0; y < image.height; ++y) {
        std::string row;
        for (uint32_t x = 0; x < image.width; ++x) {
            const int v = texel(image, x, y)[0];
            // Grey 1 becomes 'a' and grey 6 becomes 'f'. One channel is enough because all three
            // are equal.
            row += v == 0 ? '.' : char('a' + v - 1);
        }
        EXPECT_EQ(row, c.rows[y]) << "row " << y;
    }
}

// Streams fill rows from the bottom up. In the delta case, 0, 2, 1, 1 moves one right and one up,
// then 1, 3 writes a single index 3, giving 'd' in the middle. The 4-bit run 5, 0x12 alternates
// indices 1 and 2 for five texels. An absolute run of three 8-bit indices is followed by one
// padding byte, which must not be taken as a command.
INSTANTIATE_TEST_SUITE_P(
    Cases, BmpRunLength,
    ::testing::Values(
        RunLengthCase{"RunThenEndOfBitmap", 1, 4, 1, {3, 5, 0, 1}, ImageOk, {"fff."}},
        RunLengthCase{"EndOfLineBeforeTheLineIsFull", 1, 3, 2, {1, 1, 0, 0, 2, 2, 0, 1}, ImageOk, {"cc.", "b.."}},
        RunLengthCase{"DeltaSkipsRightAndUp", 1, 3, 3, {0, 2, 1, 1, 1, 3, 0, 1}, ImageOk, {"...", ".d.", "..."}},
        RunLengthCase{"AbsoluteRunIsPaddedToSixteenBits", 1, 4, 1, {0, 3, 1, 2, 3, 0, 1, 4, 0, 1}, ImageOk,
                      {"bcde"}},
        RunLengthCase{"FullLineThenEndOfLineGoesToTheNextLine", 1, 2, 2, {2, 1, 0, 0, 2, 2, 0, 1}, ImageOk,
                      {"cc", "bb"}},
        RunLengthCase{"RunPastTheImageStopsAtItsEnd", 1, 2, 1, {255, 1, 0, 1}, ImageOk, {"bb"}},
        RunLengthCase{"DataEndsBeforeTheImageIsComplete", 1, 4, 2, {2, 1}, ImageUnsupported, {}},
        RunLengthCase{"FourBitRunsAlternateTheirNibbles", 2, 5, 1, {5, 0x12, 0, 1}, ImageOk, {"bcbcb"}},
        RunLengthCase{"FourBitAbsoluteRun", 2, 3, 1, {0, 3, 0x34, 0x50, 0, 1}, ImageOk, {"def"}}),
    [](const ::testing::TestParamInfo<RunLengthCase>& param) { return std::string(param.param.name); });

// One layout is changed step by step. Each field is set back before the next one is spoiled, so
// that every refusal has a single cause.
TEST(BmpReader, RefusesWhatItCannotOrShouldNotRead) {
    BmpLayout l;
    const std::vector<uint8_t> twoByTwo(16, 0);
    // Rows take 8 bytes, so the second one needs its 6 texel bytes up to byte 14; 13 is too short
    // even if the final padding may be missing.
    decode(makeBmp(l, std::vector<uint8_t>(13, 0)), ImageUnsupported);  // short of the last row's texels
    l.width = 0x10002;  // a 32-bit width whose low half alone would look small
    decode(makeBmp(l, twoByTwo), ImageUnsupported);
    l.width = 2;
    l.bitCount = 2;
    decode(makeBmp(l, twoByTwo), ImageUnsupported);
    l.bitCount = 24;
    l.planes = 2;
    decode(makeBmp(l, twoByTwo), ImageUnsupported);
    l.planes = 1;
    l.height = -2;
    l.bitCount = 8;
    l.compression = 1;  // run-length data cannot be top-down
    // The bytes 0, 1 are a valid end of bitmap, which leaves the negative height as the reason to
    // refuse.
    decode(makeBmp(l, {0, 1}), ImageUnsupported);
    // Starts from a fresh default layout, because the shared one is now invalid, and changes only
    // the signature.
    std::vector<uint8_t> notBmp = makeBmp(BmpLayout(), twoByTwo);
    notBmp[0] = 'X';
    decode(notBmp, ImageUnsupported);
}

// Sixteen- and 32-bit texels: one 2 × 1 row of the given stored bytes, decoded.
Image decodeRgbRow(unsigned bitCount, unsigned compression, std::vector<uint32_t> masks, std::vector<uint8_t> row,
                   uint32_t headerSize = 40, int expected = ImageOk) {
    BmpLayout l;
    l.headerSize = headerSize;
    l.height = 1;
    l.bitCount = bitCount;
    l.compression = compression;
    l.masks = std::move(masks);
    // Rounds the row up to a multiple of 4 bytes, as stored rows require: 5 bytes would become 8,
    // while 4 stay 4.
    row.resize((row.size() + 3) / 4 * 4, 0);
    return decode(makeBmp(l, row), expected);
}

TEST(BmpReader, SixteenBitChannelsWidenToFullRange) {
    // 5-5-5 (the plain layout): white, and red 1 / green 16 / blue 30.
    const Image plain = decodeRgbRow(16, 0, {}, {0xff, 0x7f, 0x1e, 0x06});
    ASSERT_EQ(plain.components, 3);
    EXPECT_EQ(texel(plain, 0, 0), (std::vector<int>{255, 255, 255}));
    // The little-endian value 0x061e splits into 1, 16 and 30. Scaled by 255 / 31 they are about
    // 8.2, 131.6 and 246.8, which round to the expected values.
    EXPECT_EQ(texel(plain, 1, 0), (std::vector<int>{8, 132, 247}));
    // 5-6-5 through masks: green 1 of 63 and 63, red 31.
    const Image wide = decodeRgbRow(16, 3, {0xf800, 0x07e0, 0x001f}, {0x20, 0x00, 0xe0, 0xff});
    // Green has six bits here, so its step is 255 / 63 and a value of 1 becomes 4.
    EXPECT_EQ(texel(wide, 0, 0), (std::vector<int>{0, 4, 0}));
    EXPECT_EQ(texel(wide, 1, 0), (std::vector<int>{255, 255, 0}));
    // The same masks held inside a V4 header.
    const Image v4 = decodeRgbRow(16, 3, {0xf800, 0x07e0, 0x001f, 0}, {0x20, 0x00, 0xe0, 0xff}, 108);
    EXPECT_EQ(texel(v4, 1, 0), (std::vector<int>{255, 255, 0}));
}

TEST(BmpReader, ThirtyTwoBitTexelsWithAndWithoutAlpha) {
    const std::vector<uint8_t> row = {10, 20, 30, 40, 50, 60, 70, 80};
    // Plain: blue, green, red and an unused byte.
    const Image plain = decodeRgbRow(32, 0, {}, row);
    ASSERT_EQ(plain.components, 3);
    // The second texel is stored as 50, 60, 70, 80, and the 80 is dropped.
    EXPECT_EQ(texel(plain, 1, 0), (std::vector<int>{70, 60, 50}));
    // An alpha mask gives four components.
    const Image alpha = decodeRgbRow(32, 3, {0xff0000, 0xff00, 0xff, 0xff000000}, row, 124);
    ASSERT_EQ(alpha.components, 4);
    // The bytes 10, 20, 30, 40 form 0x281e140a, so the red mask 0xff0000 selects 30 and the alpha
    // mask the top byte, 40.
    EXPECT_EQ(texel(alpha, 0, 0), (std::vector<int>{30, 20, 10, 40}));
    // Any byte for any channel: red first, alpha in the lowest byte.
    const Image reordered = decodeRgbRow(32, 3, {0xff000000, 0xff0000, 0xff00, 0xff}, row, 56);
    // The red mask selects the highest byte, 80, and the alpha mask the lowest, 50.
    EXPECT_EQ(texel(reordered, 1, 0), (std::vector<int>{80, 70, 60, 50}));
    // Three masks after a 40-byte header: no alpha.
    const Image threeMasks = decodeRgbRow(32, 3, {0xff, 0xff00, 0xff0000}, row);
    ASSERT_EQ(threeMasks.components, 3);
    EXPECT_EQ(texel(threeMasks, 0, 0), (std::vector<int>{10, 20, 30}));
}

// A bit count, compression, mask set and header size that the reader must refuse together.
struct MaskCase {
    const char* name;
    unsigned bitCount, compression;
    std::vector<uint32_t> masks;
    uint32_t headerSize;
};

class BmpRefusedMasks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(BmpRefusedMasks, AreUnsupported) {
    const MaskCase& c = GetParam();
    // Eight bytes are enough for two texels at every bit count used, so no case can fail for lack
    // of data.
    decodeRgbRow(c.bitCount, c.compression, c.masks, std::vector<uint8_t>(8, 0x55), c.headerSize, ImageUnsupported);
}

// The cases cover alpha in 16 bits, a 5-5-6 split, channels wider than a byte, and overlapping or
// absent masks. They also cover an alpha mask eight bits wide that starts at bit 20, and masks
// given with 24-bit texels. The last case names no masks, so makeBmp leaves the header's mask
// fields at zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, BmpRefusedMasks,
    ::testing::Values(MaskCase{"Argb4444", 16, 3, {0x0f00, 0x00f0, 0x000f, 0xf000}, 124},
                      MaskCase{"Argb1555", 16, 3, {0x7c00, 0x03e0, 0x001f, 0x8000}, 124},
                      MaskCase{"Rgb556", 16, 3, {0xf800, 0x07c0, 0x003f}, 40},
                      MaskCase{"TenBitChannels", 32, 3, {0x3ff00000, 0x000ffc00, 0x000003ff}, 40},
                      MaskCase{"OverlappingChannels", 32, 3, {0xff0000, 0xff0000, 0xff}, 40},
                      MaskCase{"NoRedMask", 32, 3, {0, 0xff00, 0xff}, 40},
                      MaskCase{"ByteButNotOnAByteBoundary", 32, 3, {0xff0000, 0xff00, 0xff, 0x0ff00000}, 124},
                      MaskCase{"TwentyFourBitFields", 24, 3, {0xff0000, 0xff00, 0xff}, 40},
                      // An OS/2 2.x header has no masks; its compression 3 means Huffman.
                      MaskCase{"Os2HeaderHasNoMasks", 16, 3, {}, 64},
                      MaskCase{"ZeroMasksInAV5Header", 16, 3, {}, 124}),
    [](const ::testing::TestParamInfo<MaskCase>& param) { return std::string(param.param.name); });

}  // namespace
