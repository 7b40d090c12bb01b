/*
 * Builds small PCX files in memory and checks the size, texels or refusal that decodePcx gives.
 * Tests start from a PcxLayout, change the fields they are about and pass it to makePcx with data
 * that is already run-length encoded; decode then runs the reader and checks its result code. In
 * that data a byte with both top bits set holds a repeat count in its low six bits for the byte
 * after it, and other bytes stand for themselves.
 */
#include <gtest/gtest.h>

#include "image/image_readers.h"
#include "tests/image/image_test_support.h"

using image_testing::Bytes;
using image_testing::texel;

namespace {

// The defaults describe a valid picture of 2 by 1 texels, since the maximums are inclusive: xMax 1
// less xMin 0, plus 1, is a width of 2.
struct PcxLayout {
    unsigned manufacturer = 0x0a, bitsPerPixel = 8, planes = 1, bytesPerLine = 2;
    unsigned xMin = 0, yMin = 0, xMax = 1, yMax = 0;
    bool palette = true;
};

// The data is appended as given and not checked against the layout, which lets tests make short or
// contradictory files.
std::vector<uint8_t> makePcx(const PcxLayout& l, const std::vector<uint8_t>& data) {
    Bytes b;
    b.u8(l.manufacturer).u8(5).u8(1).u8(l.bitsPerPixel).u16(l.xMin).u16(l.yMin).u16(l.xMax).u16(l.yMax);
    // The plane count belongs at offset 65 and the line length at 66, so zeros pad up to 65, and
    // again from 68 to the end of the 128-byte header.
    b.fill(65 - b.size(), 0).u8(l.planes).u16(l.bytesPerLine).fill(128 - 68, 0).append(data);
    if (l.palette) {
        b.u8(0x0c);
        // The three components follow different formulas, so a swapped channel shows: index 5
        // gives 5, 250, 2.
        for (unsigned i = 0; i < 256; ++i) b.u8(i).u8(255 - i).u8(i / 2);
    }
    return b.data;
}

// Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value.
Image decode(const std::vector<uint8_t>& file, int expected = ImageOk) {
    Image image;
    EXPECT_EQ(decodePcx(file.data(), file.size(), image), expected);
    return image;
}

TEST(PcxReader, SizeIsTheMaximumsPlusOne) {
    PcxLayout l;
    l.xMax = 639;
    l.yMax = 479;
    l.bytesPerLine = 640;
    // Runs of 63 zeros: 0xff 0x00.
    Bytes data;
    // 307200 texels take 4877 runs, which overshoot the end by 51. As 640 is no multiple of 63,
    // runs also cross rows.
    for (size_t done = 0; done < 640 * 480; done += 63) data.u8(0xff).u8(0);
    const Image image = decode(makePcx(l, data.data));
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);
    EXPECT_EQ(texel(image, 639, 479), (std::vector<int>{0, 255, 0}));
}

TEST(PcxReader, EightBitIndicesUseThePaletteBehindItsMarker) {
    PcxLayout l;
    // 0xc2 0x05: two texels of index 5 in one run.
    const Image image = decode(makePcx(l, {0xc2, 0x05}));
    EXPECT_EQ(texel(image, 1, 0), (std::vector<int>{5, 250, 2}));
    l.palette = false;  // no marker: a grey ramp
    // 0xc5 has both top bits set, so as a value it needs a run of one, 0xc1, before it.
    EXPECT_EQ(texel(decode(makePcx(l, {0xc1, 0xc5, 0x07})), 0, 0), (std::vector<int>{0xc5, 0xc5, 0xc5}));
}

TEST(PcxReader, ThreePlanesAreInterleaved) {
    PcxLayout l;
    l.planes = 3;
    l.palette = false;
    // R0 R1 G0 G1 B0 B1
    const Image image = decode(makePcx(l, {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(texel(image, 0, 0), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(texel(image, 1, 0), (std::vector<int>{2, 4, 6}));
}

TEST(PcxReader, BytesPerLineIsTheRowStrideForOddWidths) {
    PcxLayout l;
    l.xMax = 2;
    l.yMax = 1;
    l.bytesPerLine = 4;
    l.planes = 3;
    l.palette = false;
    // Planes of 4 bytes each (the fourth is padding); the run 0xc3 9 crosses into row 1.
    const Image image = decode(
        makePcx(l, {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 0xc3, 9, 20, 30, 99, 40, 50, 60, 99, 70, 80, 90, 99}));
    // A row is 12 bytes. The run of three 9s fills the last blue texel, the blue padding and the
    // first red texel of row 1; a stride of 3 would read 99 as a texel.
    EXPECT_EQ(texel(image, 2, 0), (std::vector<int>{3, 6, 9}));
    EXPECT_EQ(texel(image, 0, 1), (std::vector<int>{9, 40, 70}));
    EXPECT_EQ(texel(image, 2, 1), (std::vector<int>{30, 60, 90}));
}

TEST(PcxReader, ZeroCountRunWritesNothing) {
    PcxLayout l;
    l.palette = false;
    // The zero count still consumes its value byte 0x33, so the texels are 1 and 2.
    const Image image = decode(makePcx(l, {0xc0, 0x33, 0x01, 0x02}));
    EXPECT_EQ(texel(image, 0, 0), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(texel(image, 1, 0), (std::vector<int>{2, 2, 2}));
}

TEST(PcxReader, RunPastTheImageStopsAtItsEnd) {
    PcxLayout l;
    l.palette = false;
    // The run asks for 63 texels where the row has two.
    EXPECT_EQ(texel(decode(makePcx(l, {0xff, 0x09})), 1, 0), (std::vector<int>{9, 9, 9}));
}

TEST(PcxReader, RefusesUnsupportedLayoutsAndShortData) {
    PcxLayout l;
    l.palette = false;
    decode(makePcx(l, {0xc1}), ImageUnsupported);  // ends inside the first line
    l.bitsPerPixel = 4;
    l.planes = 4;
    decode(makePcx(l, {0, 0, 0, 0, 0, 0, 0, 0}), ImageUnsupported);
    l.bitsPerPixel = 1;
    l.planes = 8;
    decode(makePcx(l, std::vector<uint8_t>(16, 0)), ImageUnsupported);
    // Starting again from the defaults leaves one cause for each refusal below.
    l = PcxLayout();
    l.bytesPerLine = 1;  // less than the width
    decode(makePcx(l, {0, 0}), ImageUnsupported);
    l = PcxLayout();
    // 4 - 5 + 1 gives a width of zero.
    l.xMin = 5;
    l.xMax = 4;
    decode(makePcx(l, {0, 0}), ImageUnsupported);
    l = PcxLayout();
    l.manufacturer = 0x0b;
    decode(makePcx(l, {0, 0}), ImageUnsupported);
    // The first byte is the right one, but 60 bytes cannot hold the 128-byte header.
    decode(std::vector<uint8_t>(60, 0x0a), ImageUnsupported);
}

}  // namespace
