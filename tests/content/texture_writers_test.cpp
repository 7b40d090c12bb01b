// The file writers: DDS headers and blocks (checked by decoding with libsquish), PNG and JPEG
// files read back with libpng and libjpeg.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "content/dds_writer.h"
#include "content/jpeg_writer.h"
#include "image/png_writer.h"
#include "tests/content/texture_test_decoders.h"

namespace {

using test_decoders::u32At;

// Alpha defaults to 255, so a caller names it only when it wants a picture that isn't opaque.
RgbaImage filled(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    RgbaImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* t = image.at(x, y);
            t[0] = r, t[1] = g, t[2] = b, t[3] = a;
        }
    return image;
}

// --- Mip chain -------------------------------------------------------------------------------

TEST(MipChain, HalvesEachSideOnItsOwnDownToOneTexel) {
    // The height reaches 1 at the second level and stays there while the width goes on halving, so
    // the chain ends only when both sides are 1.
    const std::vector<RgbaImage> chain = buildMipChain(RgbaImage(8, 2));
    const int expected[][2] = {{8, 2}, {4, 1}, {2, 1}, {1, 1}};
    ASSERT_EQ(chain.size(), 4u);
    for (size_t i = 0; i < chain.size(); ++i) {
        EXPECT_EQ(chain[i].width, expected[i][0]);
        EXPECT_EQ(chain[i].height, expected[i][1]);
    }
    // The longer side alone sets the count: 256 is 2 to the 8th, giving nine levels from 256 down
    // to 1, and 128 gives eight.
    EXPECT_EQ(buildMipChain(RgbaImage(256, 256)).size(), 9u);
    EXPECT_EQ(buildMipChain(RgbaImage(128, 256)).size(), 9u);
    EXPECT_EQ(buildMipChain(RgbaImage(64, 128)).size(), 8u);
}

TEST(MipChain, EachTexelIsTheRoundedMeanOfFour) {
    struct Case {
        uint8_t a, b, c, d, mean;
    };
    // Adding 2 before the shift rounds to nearest with halves upward: (3 + 2) >> 2 = 1, (6 + 2) >>
    // 2 = 2 for a mean of 1.5, and (255 + 2) >> 2 = 64 for 63.75. Plain truncation would give 0, 1
    // and 63.
    for (const Case& k : {Case{0, 1, 1, 1, 1}, Case{1, 1, 2, 2, 2}, Case{0, 0, 0, 255, 64}, Case{9, 9, 9, 9, 9}}) {
        RgbaImage image(2, 2);
        image.at(0, 0)[1] = k.a, image.at(1, 0)[1] = k.b, image.at(0, 1)[1] = k.c, image.at(1, 1)[1] = k.d;
        EXPECT_EQ(buildMipChain(image)[1].at(0, 0)[1], k.mean);
    }
}

TEST(MipChain, OneTexelWideLevelsAverageThePairAbove) {
    // A column has no right-hand neighbour, so each of the two texels above counts twice and the
    // same sum of four still works.
    RgbaImage column(1, 4);
    const uint8_t values[] = {10, 20, 30, 50};
    for (int y = 0; y < 4; ++y) column.at(0, y)[0] = values[y];
    const std::vector<RgbaImage> chain = buildMipChain(column);
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[1].at(0, 0)[0], 15);  // (10 + 10 + 20 + 20 + 2) >> 2
    EXPECT_EQ(chain[1].at(0, 1)[0], 40);
    // Built from the rounded level above, not from the source: (15 + 15 + 40 + 40 + 2) >> 2 = 28.
    EXPECT_EQ(chain[2].at(0, 0)[0], 28);
}

// --- DDS -------------------------------------------------------------------------------------

struct DdsCase {
    DxtFormat format;
    int width, height;
    size_t chainBytes;  // the blocks of every level
    const char* fourCc;
};

class DdsLayoutTest : public testing::TestWithParam<DdsCase> {};

TEST_P(DdsLayoutTest, HeaderDescribesTheWholeChain) {
    const DdsCase& c = GetParam();
    const std::vector<RgbaImage> chain = buildMipChain(filled(c.width, c.height, 90, 160, 30));
    const std::vector<uint8_t> file = encodeDds(chain, c.format);
    // The 128 bytes ahead of the blocks are the four-byte magic and the 124-byte header, whose own
    // size field is checked at offset 4.
    ASSERT_EQ(file.size(), 128 + c.chainBytes);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "DDS ");
    EXPECT_EQ(u32At(file, 4), 124u);
    // Caps, height, width, pixel format, mip count and linear size: each bit declares that the
    // matching field is filled in.
    EXPECT_EQ(u32At(file, 8), 0x1u | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000);
    EXPECT_EQ(u32At(file, 12), static_cast<uint32_t>(c.height));
    EXPECT_EQ(u32At(file, 16), static_cast<uint32_t>(c.width));
    const size_t blockBytes = c.format == DxtFormat::Dxt1 ? 8 : 16;
    // The linear size covers the top level only, unlike chainBytes. For 256x256 DXT1 it is 64 * 64
    // * 8 = 32768. The sides here are multiples of 4, so the divisions lose nothing.
    EXPECT_EQ(u32At(file, 20), (c.width / 4) * (c.height / 4) * blockBytes);
    EXPECT_EQ(u32At(file, 28), chain.size());
    EXPECT_EQ(u32At(file, 76), 32u);
    EXPECT_EQ(u32At(file, 80), 0x4u);
    EXPECT_EQ(std::string(file.begin() + 84, file.begin() + 88), c.fourCc);
    // The texture bit together with the complex and mipmap bits, which belong only to a file with
    // more than one level.
    EXPECT_EQ(u32At(file, 108), 0x1000u | 0x8 | 0x400000);
}

// A level smaller than a block still takes a whole one. 64x128 needs 512 + 128 + 32 + 8 + 2 + 1 +
// 1 + 1 = 685 blocks, which at 8 bytes each make 5480; DXT5 blocks take 16 bytes, hence twice the
// DXT1 size for 256x256.
INSTANTIATE_TEST_SUITE_P(Formats, DdsLayoutTest,
                         testing::Values(DdsCase{DxtFormat::Dxt1, 256, 256, 43704, "DXT1"},
                                         DdsCase{DxtFormat::Dxt5, 256, 256, 87408, "DXT5"},
                                         DdsCase{DxtFormat::Dxt1, 128, 256, 21864, "DXT1"},
                                         DdsCase{DxtFormat::Dxt1, 64, 128, 5480, "DXT1"}));

TEST(DdsWriter, SingleLevelHasNoMipCount) {
    const std::vector<uint8_t> file = encodeDds({filled(8, 8, 1, 2, 3)}, DxtFormat::Dxt1);
    ASSERT_EQ(file.size(), 128u + 4 * 8);
    // Three places must agree that there is no chain: the count, its flag in the header, and the
    // caps, which keep the texture bit alone.
    EXPECT_EQ(u32At(file, 28), 0u);
    EXPECT_EQ(u32At(file, 8) & 0x20000, 0u);
    EXPECT_EQ(u32At(file, 108), 0x1000u);
}

// A refusal is an empty result. The cases are no level at all, a second level that did not shrink,
// one whose height shrank too far (8x8 must be followed by 4x4), and a level without texels.
TEST(DdsWriter, RefusesLevelsThatDoNotHalve) {
    EXPECT_TRUE(encodeDds({}, DxtFormat::Dxt1).empty());
    EXPECT_TRUE(encodeDds({RgbaImage(8, 8), RgbaImage(8, 8)}, DxtFormat::Dxt1).empty());
    EXPECT_TRUE(encodeDds({RgbaImage(8, 8), RgbaImage(4, 2)}, DxtFormat::Dxt5).empty());
    EXPECT_TRUE(encodeDds({RgbaImage(0, 0)}, DxtFormat::Dxt5).empty());
}

// Passes the source levels' sizes on, so that decoded[i] can be compared with chain[i] byte for
// byte. The flags must name the squish format that matches the one the file was encoded with.
std::vector<RgbaImage> decodeChain(const std::vector<uint8_t>& file, const std::vector<RgbaImage>& chain, int flags) {
    std::vector<std::pair<int, int>> sizes;
    for (const RgbaImage& level : chain) sizes.emplace_back(level.width, level.height);
    return test_decoders::decodeDdsLevels(file, sizes, flags);
}

TEST(DdsWriter, Dxt1BlocksDecodeToTheSourceOnEveryLevel) {
    // A ramp across between two colours: on every level, each block holds four evenly spaced
    // colours on a line, which DXT1 represents up to its 5-6-5 rounding.
    RgbaImage image(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* t = image.at(x, y);
            // With x at most 15 the products stay within 0 to 240, so neither ramp wraps round in
            // its byte.
            t[0] = static_cast<uint8_t>(x * 16), t[1] = static_cast<uint8_t>(255 - x * 16), t[2] = 128, t[3] = 255;
        }
    const std::vector<RgbaImage> chain = buildMipChain(image);
    const std::vector<RgbaImage> decoded = decodeChain(encodeDds(chain, DxtFormat::Dxt1), chain, squish::kDxt1);
    for (size_t level = 0; level < chain.size(); ++level) {
        double total = 0;
        for (size_t i = 0; i < chain[level].texels.size(); ++i) {
            const int error = std::abs(decoded[level].texels[i] - chain[level].texels[i]);
            // Five-bit channels have steps of about 8, so single bytes may be off by more than the
            // mean allows. The bound here catches one bad block, the mean below a small error
            // spread over the level.
            ASSERT_LE(error, 12) << "level " << level << " byte " << i;
            total += error;
        }
        EXPECT_LT(total / chain[level].texels.size(), 4.0) << "level " << level;
    }
}

TEST(DdsWriter, Dxt5KeepsAlphaCoverage) {
    // The opaque square straddles all four blocks, so each holds a 2x2 patch of 255 among zeros.
    // Those two alphas can be a block's end points, which is why the top level is compared
    // exactly.
    RgbaImage image = filled(8, 8, 255, 255, 255, 0);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x) image.at(x, y)[3] = 255;
    const std::vector<RgbaImage> chain = buildMipChain(image);
    const std::vector<RgbaImage> decoded = decodeChain(encodeDds(chain, DxtFormat::Dxt5), chain, squish::kDxt5);
    for (size_t i = 3; i < image.texels.size(); i += 4) ASSERT_EQ(decoded[0].texels[i], image.texels[i]);
    // This texel averages source texels 2 to 3 both ways, all opaque, so the expected alpha is
    // 255.
    EXPECT_NEAR(decoded[1].at(1, 1)[3], chain[1].at(1, 1)[3], 2);
}

// --- PNG -------------------------------------------------------------------------------------

// The chunk types in file order.
std::vector<std::string> pngChunks(const std::vector<uint8_t>& file) {
    std::vector<std::string> chunks;
    // Starts after the 8-byte signature. A chunk is a big-endian length, a type, the data and a
    // CRC, so the step is 12 more than the length: an IHDR with 13 bytes of data at 8 puts the
    // next chunk at 33. The loop condition keeps the length and type inside the file.
    for (size_t at = 8; at + 8 <= file.size();) {
        const uint32_t length = static_cast<uint32_t>(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
        chunks.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at) + 4, file.begin() + static_cast<std::ptrdiff_t>(at) + 8);
        at += 12 + length;
    }
    return chunks;
}

std::vector<uint8_t> encodePng(int width, int height, int channels, const uint8_t* texels) {
    std::vector<uint8_t> file;
    // A side that isn't positive returns the empty file from here, before the casts to unsigned.
    // The leading :: picks the writer itself, not these overloads.
    if (width > 0 && height > 0)
        ::encodePng(texels, uint32_t(width), uint32_t(height), channels, file, PngCompression::Smallest);
    return file;
}

std::vector<uint8_t> encodePng(const GreyImage& image) {
    return encodePng(image.width, image.height, 1, image.texels.data());
}

TEST(PngWriter, GreyRoundTripsAsEightBitGrey) {
    GreyImage image(5, 3);
    // Fifteen texels times 17 end at 238, so every value is distinct and a shifted or swapped
    // texel shows.
    for (size_t i = 0; i < image.texels.size(); ++i) image.texels[i] = static_cast<uint8_t>(i * 17);
    const std::vector<uint8_t> file = encodePng(image);
    ASSERT_GT(file.size(), 8u);
    EXPECT_EQ(test_decoders::pngColourType(file), PNG_COLOR_TYPE_GRAY);
    EXPECT_EQ(test_decoders::pngBitDepth(file), 8);
    const test_decoders::Decoded decoded = test_decoders::decodePng(file, PNG_FORMAT_GRAY, 1);
    EXPECT_EQ(decoded.width, 5);
    EXPECT_EQ(decoded.height, 3);
    EXPECT_EQ(decoded.texels, image.texels);
}

TEST(PngWriter, RgbRoundTrips) {
    // The last texel has three different channel values, so a swapped channel order would show.
    const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
    const test_decoders::Decoded decoded = test_decoders::decodePng(encodePng(2, 2, 3, rgb.data()), PNG_FORMAT_RGB, 3);
    EXPECT_EQ(decoded.width, 2);
    EXPECT_EQ(decoded.texels, rgb);
}

TEST(PngWriter, WritesNoGammaOrOtherAncillaryChunks) {
    // A gAMA chunk would make the reader apply a gamma correction to the heights.
    const std::vector<uint8_t> file = encodePng(GreyImage(4, 4));
    const std::vector<std::string> chunks = pngChunks(file);
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks.front(), "IHDR");
    EXPECT_EQ(chunks.back(), "IEND");
    // The image data may be split over several IDAT chunks, so their number is left open.
    for (size_t i = 1; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i], "IDAT");
}

TEST(PngWriter, RefusesUnsupportedShapes) {
    const uint8_t texels[16] = {};
    // Five channels would need 20 bytes and the array has 16, so the refusal has to come before
    // the texels are read.
    EXPECT_TRUE(encodePng(2, 2, 5, texels).empty());
    EXPECT_TRUE(encodePng(2, 2, 0, texels).empty());
    EXPECT_TRUE(encodePng(0, 2, 1, texels).empty());
}

// --- JPEG ------------------------------------------------------------------------------------

TEST(JpegWriter, RoundTripsCloseToTheSource) {
    std::vector<uint8_t> rgb(16 * 8 * 3);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* t = &rgb[(y * 16 + x) * 3];
            t[0] = static_cast<uint8_t>(x * 16), t[1] = static_cast<uint8_t>(y * 32), t[2] = 100;
        }
    const std::vector<uint8_t> file = encodeJpegRgb(16, 8, rgb.data(), 95);
    const test_decoders::Decoded jpeg = test_decoders::decodeJpeg(file);
    EXPECT_EQ(jpeg.width, 16);
    EXPECT_EQ(jpeg.height, 8);
    // The loop below indexes the decoded bytes by the source's positions, which fits only with
    // three components.
    ASSERT_EQ(jpeg.components, 3);
    const std::vector<uint8_t>& decoded = jpeg.texels;
    double total = 0;
    for (size_t i = 0; i < rgb.size(); ++i) {
        const int error = std::abs(decoded[i] - rgb[i]);
        ASSERT_LE(error, 24) << "byte " << i;
        total += error;
    }
    EXPECT_LT(total / rgb.size(), 4.0);
    // The same input must give the same bytes on a second run.
    EXPECT_EQ(encodeJpegRgb(16, 8, rgb.data(), 95), file);
}

TEST(JpegWriter, RefusesAnEmptyImage) {
    const uint8_t rgb[3] = {};
    EXPECT_TRUE(encodeJpegRgb(0, 1, rgb, 90).empty());
}

}  // namespace
