// The overlay font: which character each byte shows, glyphs in their own cells, and the DDS file.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/font_atlas.h"
#include "content/texture_assets.h"
#include "tests/content/texture_test_decoders.h"

namespace {

using font_atlas::kCellSize;

// Rendered on first use and then shared by the tests, which only read it.
const GreyImage& coverage() {
    static const GreyImage atlas = font_atlas::renderCoverage();
    return atlas;
}

// The atlas is a grid of 16 by 16 cells: the low four bits of the byte pick the column and the
// high four the row. 'A' is 0x41, so its cell is column 1, row 4, starting at x = kCellSize, y = 4
// * kCellSize.
long cellSum(const GreyImage& atlas, int byte) {
    long sum = 0;
    for (int y = 0; y < kCellSize; ++y)
        for (int x = 0; x < kCellSize; ++x) sum += atlas.at((byte & 15) * kCellSize + x, (byte >> 4) * kCellSize + y);
    return sum;
}

TEST(FontAtlas, MapsBytesToAsciiWindows1252AndLatin1) {
    struct Case {
        int byte;
        uint32_t character;
    };
    // 0 means that nothing is drawn, as for control codes, both kinds of space and bytes such as
    // 0x81 that have no character. From 0x80 to 0x9F the mapping follows Windows-1252, so 0x80 is
    // the euro sign, U+20AC; the Latin-1 bytes above 0xA0 stand for themselves.
    const Case cases[] = {{0, 0},          {10, 0},          {' ', 0},         {'!', '!'},      {'A', 'A'},
                          {'~', '~'},      {0x7F, 0},        {0x80, 0x20AC},   {0x81, 0},       {0x85, 0x2026},
                          {0x99, 0x2122},  {0x9F, 0x0178},   {0xA0, 0},        {0xA9, 0xA9},    {0xE9, 0xE9},
                          {0xFF, 0xFF}};
    for (const Case& c : cases)
        EXPECT_EQ(font_atlas::characterForByte(static_cast<uint8_t>(c.byte)), c.character) << "byte " << c.byte;
}

TEST(FontAtlas, CoversTheWholeGrid) {
    EXPECT_EQ(coverage().width, 512);
    EXPECT_EQ(coverage().height, 512);
}

TEST(FontAtlas, EveryCharacterHasInkAndEveryOtherCellIsEmpty) {
    // Stops here if the font could not be rendered, before the loop reads texels that do not
    // exist.
    ASSERT_FALSE(coverage().texels.empty());
    for (int byte = 0; byte < 256; ++byte) {
        const bool drawn = font_atlas::characterForByte(static_cast<uint8_t>(byte)) != 0;
        // 255 is one fully covered texel, so a single stray dot is not enough to pass as a glyph.
        if (drawn) EXPECT_GT(cellSum(coverage(), byte), 255) << "byte " << byte;
        else EXPECT_EQ(cellSum(coverage(), byte), 0) << "byte " << byte;
    }
    EXPECT_GT(cellSum(coverage(), 'A'), 255 * 40);
    EXPECT_EQ(cellSum(coverage(), ' '), 0);
}

TEST(FontAtlas, GlyphsKeepClearOfTheirCellsEdges) {
    // Filtered sampling at a cell's edge reads a texel of the next cell; that texel must be empty.
    for (int byte = 0; byte < 256; ++byte) {
        const int left = (byte & 15) * kCellSize, top = (byte >> 4) * kCellSize;
        // One index walks the top, bottom, left and right edges together.
        for (int i = 0; i < kCellSize; ++i) {
            ASSERT_EQ(coverage().at(left + i, top), 0) << "byte " << byte;
            ASSERT_EQ(coverage().at(left + i, top + kCellSize - 1), 0) << "byte " << byte;
            ASSERT_EQ(coverage().at(left, top + i), 0) << "byte " << byte;
            ASSERT_EQ(coverage().at(left + kCellSize - 1, top + i), 0) << "byte " << byte;
        }
    }
}

TEST(FontAtlas, GlyphsAreCentredAndShareABaseline) {
    // Returns the mean x weighted by coverage, and the lowest row with solid ink. The 0.5 measures
    // from texel centres, so a symmetric glyph averages exactly kCellSize / 2. Values of 128 or
    // less are taken as soft edges and do not count for the bottom. The byte must have a glyph, or
    // the sum divided by is zero.
    auto centroid = [](int byte) {
        double sum = 0, sx = 0, lowest = 0;
        for (int y = 0; y < kCellSize; ++y)
            for (int x = 0; x < kCellSize; ++x) {
                const int v = coverage().at((byte & 15) * kCellSize + x, (byte >> 4) * kCellSize + y);
                sum += v, sx += v * (x + 0.5);
                if (v > 128) lowest = std::max(lowest, static_cast<double>(y));
            }
        return std::pair{sx / sum, lowest};
    };
    // None of these has a descender, so their lowest ink should lie on the baseline, with 'H' as
    // the reference.
    for (int byte : {'H', 'O', 'x', 'm', '#'}) {
        const auto [x, bottom] = centroid(byte);
        EXPECT_NEAR(x, kCellSize / 2.0, 1.0) << static_cast<char>(byte);
        EXPECT_EQ(bottom, centroid('H').second) << static_cast<char>(byte);
    }
}

// An image without texels is how renderCoverage reports a font it cannot load.
TEST(FontAtlas, MissingFontGivesNothing) {
    EXPECT_TRUE(font_atlas::renderCoverage("/nonexistent/font.ttf").texels.empty());
}

TEST(FontAtlas, FileIsDxt5WhiteWithCoverageAsAlpha) {
    // Stays empty if no asset has the name, and the size check then stops the test before the
    // header is read.
    std::vector<uint8_t> file;
    for (const AssetFile& asset : textureAndMusicAssets())
        if (asset.name == "Font2.dds") file = asset.make();
    ASSERT_GT(file.size(), 128u);
    // A DDS file starts with 4 magic bytes and a 124-byte header, with the format code at offset
    // 84, height at 12, width at 16 and the number of mip levels at 28. Halving 512 down to 1
    // takes 10 levels.
    EXPECT_EQ(std::string(file.begin() + 84, file.begin() + 88), "DXT5");
    EXPECT_EQ(test_decoders::u32At(file, 12), 512u);
    EXPECT_EQ(test_decoders::u32At(file, 16), 512u);
    EXPECT_EQ(test_decoders::u32At(file, 28), 10u);  // the whole chain, as mipmapped sampling needs

    // One size is passed, so just the largest level is decoded and compared.
    const std::vector<RgbaImage> levels = test_decoders::decodeDdsLevels(file, {{512, 512}}, squish::kDxt5);
    ASSERT_EQ(levels.size(), 1u);
    double error = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const uint8_t* texel = levels[0].at(x, y);
            ASSERT_EQ(texel[0], 255);
            ASSERT_EQ(texel[1], 255);
            ASSERT_EQ(texel[2], 255);
            error += std::abs(texel[3] - coverage().at(x, y));
        }
    // DXT5 stores alpha with loss, so the coverage is held to a mean error below one step of 255
    // instead of an exact match. The uniform white survives unchanged and is checked texel by
    // texel.
    EXPECT_LT(error / (512.0 * 512.0), 1.0);
}

}  // namespace
