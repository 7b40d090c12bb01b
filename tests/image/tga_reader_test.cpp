/*
 * Decodes TGA files built byte by byte in memory and compares single texels with worked-out
 * values. A test changes the fields it cares about in a default header, makeTga serialises that
 * with the colour map and texel bytes, and decode runs the reader and checks its result code.
 * Colours are stored blue first, so expected values are the stored bytes reversed. Where a test
 * decodes several times with one header, settings from earlier steps carry on into later ones.
 */
#include <gtest/gtest.h>

#include "image/image_readers.h"
#include "tests/image/image_test_support.h"

using image_testing::Bytes;
using image_testing::texel;

namespace {

// The defaults describe an uncompressed 2 × 2 true-colour image without ID field or colour map, so
// a test names only what differs.
struct TgaHeader {
    unsigned idLength = 0, colourMapType = 0, imageType = 2, mapFirst = 0, mapLength = 0, mapBits = 0;
    unsigned width = 2, height = 2, depth = 24, descriptor = 0;
};

// Header, ID field, colour map and texel data.
std::vector<uint8_t> makeTga(const TgaHeader& h, const std::vector<uint8_t>& map, const std::vector<uint8_t>& data) {
    Bytes b;
    // The order of these calls is the file layout: 8 bytes here and 10 in the next statement make
    // the 18-byte header. mapLength is written as given, not derived from the map, so a test has
    // to keep the two in step.
    b.u8(h.idLength).u8(h.colourMapType).u8(h.imageType).u16(h.mapFirst).u16(h.mapLength).u8(h.mapBits);
    b.u16(0).u16(0).u16(h.width).u16(h.height).u8(h.depth).u8(h.descriptor);
    b.fill(h.idLength, 'i').append(map).append(data);
    return b.data;
}

// EXPECT_EQ, because ASSERT_EQ cannot be used in a function that returns a value. After a mismatch
// the test goes on with whatever the image holds.
Image decode(const std::vector<uint8_t>& file, int expected = ImageOk) {
    Image image;
    EXPECT_EQ(decodeTga(file.data(), file.size(), image), expected);
    return image;
}

// Stored rows of a 2 × 2 24-bit image, bottom row first, as B, G, R.
const std::vector<uint8_t> bottomUp = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};

TEST(TgaReader, BottomUpRowsComeOutTopRowFirstAsRgb) {
    const Image image = decode(makeTga({}, {}, bottomUp));
    ASSERT_EQ(image.components, 3);
    // The top left texel is the first of the last stored row: 9, 8, 7 reversed.
    EXPECT_EQ(texel(image, 0, 0), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(texel(image, 1, 1), (std::vector<int>{4, 5, 6}));
}

TEST(TgaReader, TopDownDescriptorBitKeepsTheStoredOrder) {
    TgaHeader h;
    h.descriptor = 0x20;
    const Image image = decode(makeTga(h, {}, bottomUp));
    EXPECT_EQ(texel(image, 0, 0), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(texel(image, 1, 1), (std::vector<int>{10, 11, 12}));
}

TEST(TgaReader, RightToLeftDescriptorBitMirrorsRows) {
    TgaHeader h;
    // 0x20 keeps the first stored row on top and 0x10 mirrors it, so its second texel, 6, 5, 4,
    // lands at x = 0.
    h.descriptor = 0x30;
    const Image image = decode(makeTga(h, {}, bottomUp));
    EXPECT_EQ(texel(image, 0, 0), (std::vector<int>{4, 5, 6}));
}

TEST(TgaReader, RunLengthPacketsRepeatAndCopyAcrossRows) {
    TgaHeader h;
    h.imageType = 10;
    h.width = 7;
    h.height = 1;
    // 0x83: one texel four times; 0x02: three texels copied.
    const Image image = decode(makeTga(h, {}, {0x83, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(texel(image, x, 0), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(texel(image, 6, 0), (std::vector<int>{12, 11, 10}));
}

TEST(TgaReader, RunPastTheImageStopsAtItsEnd) {
    TgaHeader h;
    h.imageType = 10;
    h.width = 2;
    h.height = 1;
    // 0xff asks for 127 + 1 = 128 texels where only two fit; the surplus is dropped and the file
    // still counts as good.
    const Image image = decode(makeTga(h, {}, {0xff, 1, 2, 3}));
    EXPECT_EQ(texel(image, 1, 0), (std::vector<int>{3, 2, 1}));
}

TEST(TgaReader, DataEndingBeforeTheImageIsCompleteIsRefused) {
    TgaHeader rle;
    rle.imageType = 10;
    // The run yields two of the four texels before the data ends. A refused file must leave no
    // pixels behind.
    EXPECT_TRUE(decode(makeTga(rle, {}, {0x81, 1, 2, 3}), ImageUnsupported).pixels.empty());
    decode(makeTga({}, {}, std::vector<uint8_t>(bottomUp.begin(), bottomUp.end() - 1)), ImageUnsupported);
    // Ten bytes are fewer than the header alone takes.
    decode(std::vector<uint8_t>(10, 0), ImageUnsupported);
}

struct SixteenBitCase {
    uint16_t value;
    // The low four bits give the number of attribute bits per texel.
    unsigned descriptor;
    std::vector<int> rgba;
};

class TgaSixteenBit : public ::testing::TestWithParam<SixteenBitCase> {};

TEST_P(TgaSixteenBit, ExpandsFiveBitsByShiftingWithTheTopBitAsAlpha) {
    TgaHeader h;
    h.width = h.height = 1;
    h.depth = 16;
    h.descriptor = GetParam().descriptor;
    const Image image = decode(makeTga(h, {}, Bytes().u16(GetParam().value).data));
    ASSERT_EQ(image.components, 4);
    // Five bits shifted left by three reach 31 × 8 = 248, not 255.
    EXPECT_EQ(texel(image, 0, 0), GetParam().rgba);
}

INSTANTIATE_TEST_SUITE_P(Values, TgaSixteenBit,
                         ::testing::Values(SixteenBitCase{0xffff, 1, {248, 248, 248, 255}},
                                           SixteenBitCase{0x7c00, 1, {248, 0, 0, 0}},
                                           SixteenBitCase{0x801f, 1, {0, 0, 248, 255}},
                                           // No attribute bits: the top bit is no alpha.
                                           SixteenBitCase{0x7c00, 0, {248, 0, 0, 255}}));

TEST(TgaReader, ColourMapBehindTheIdFieldGivesTheColours) {
    TgaHeader h;
    h.idLength = 5;
    h.colourMapType = 1;
    h.imageType = 1;
    h.mapLength = 2;
    h.mapBits = 24;
    h.width = 2;
    h.height = 1;
    h.depth = 8;
    // Index 1 comes first and picks the second entry, 40, 50, 60. Without skipping the five ID
    // bytes, the map would be read from the wrong place.
    const Image image = decode(makeTga(h, {10, 20, 30, 40, 50, 60}, {1, 0}));
    ASSERT_EQ(image.components, 3);
    EXPECT_EQ(texel(image, 0, 0), (std::vector<int>{60, 50, 40}));
    EXPECT_EQ(texel(image, 1, 0), (std::vector<int>{30, 20, 10}));
}

TEST(TgaReader, ColourMapsOfAnySizeEntryWidthAndFirstIndex) {
    TgaHeader h;
    h.colourMapType = 1;
    h.imageType = 9;
    h.mapFirst = 10;
    h.mapLength = 300;  // more than 256 entries: the texels still start behind all of them
    h.mapBits = 16;
    h.width = 3;
    h.height = 1;
    h.depth = 8;
    Bytes map;
    for (unsigned i = 0; i < 300; ++i) map.u16(i == 0 ? 0x7c00 : i == 245 ? 0x001f : 0);
    // Index 10 is entry 0, 255 is entry 245, 5 is before the map: black.
    const Image image = decode(makeTga(h, map.data, {0x02, 10, 255, 5}));
    EXPECT_EQ(texel(image, 0, 0), (std::vector<int>{248, 0, 0}));
    EXPECT_EQ(texel(image, 1, 0), (std::vector<int>{0, 0, 248}));
    EXPECT_EQ(texel(image, 2, 0), (std::vector<int>{0, 0, 0}));

    h.mapFirst = 0;
    h.mapLength = 1;
    h.mapBits = 32;
    h.width = 2;
    // Index 7 lies behind the single entry and gives opaque black, so its alpha is 255 rather than
    // 0.
    const Image withAlpha = decode(makeTga(h, {1, 2, 3, 4}, {0x01, 0, 7}));
    ASSERT_EQ(withAlpha.components, 4);
    EXPECT_EQ(texel(withAlpha, 0, 0), (std::vector<int>{3, 2, 1, 4}));
    EXPECT_EQ(texel(withAlpha, 1, 0), (std::vector<int>{0, 0, 0, 255}));
}

TEST(TgaReader, EightBitsWithoutAColourMapReadAsGrey) {
    TgaHeader h;
    h.imageType = 3;
    h.width = 2;
    h.height = 1;
    h.depth = 8;
    EXPECT_EQ(texel(decode(makeTga(h, {}, {7, 9})), 1, 0), (std::vector<int>{9, 9, 9}));
    h.imageType = 1;  // colour-mapped, but the file has no map
    EXPECT_EQ(texel(decode(makeTga(h, {}, {7, 9})), 0, 0), (std::vector<int>{7, 7, 7}));
}

TEST(TgaReader, UnsupportedDepthsAndTypes) {
    TgaHeader h;
    h.depth = 12;
    // Sixteen bytes are more than four texels need at either depth, so the refusal cannot come
    // from short data.
    decode(makeTga(h, {}, std::vector<uint8_t>(16, 0)), ImageUnsupported);
    h.depth = 24;
    h.imageType = 0;
    decode(makeTga(h, {}, std::vector<uint8_t>(16, 0)), ImageUnsupported);
    // Back to a valid type, which leaves the zero width as the only reason to refuse.
    h.imageType = 2;
    h.width = 0;
    decode(makeTga(h, {}, {}), ImageUnsupported);
}

}  // namespace
