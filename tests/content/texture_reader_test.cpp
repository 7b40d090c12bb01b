// The generated textures as the demo reads them: through loadImage and our own readers, with
// the sizes, formats and mip chains the scene expects, and bump maps that become normal maps.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "content/font_atlas.h"
#include "content/texture_assets.h"
#include "content/texture_recipes.h"
#include "image/dxt_decode.h"
#include "image/image_filters.h"
#include "image/load_image.h"
#include "image/mip_chain.h"
#include "tests/support/test_paths.h"

namespace {

// The generated files, written once per test run into a directory of their own.
std::string generatedPath(const std::string& name) {
    // Both statics are set up on the first call and last for the whole process, so a path once
    // returned can be used by later tests.
    static const std::string directory = testing_paths::makeTempDir();
    static std::map<std::string, std::string> written;
    auto found = written.find(name);
    if (found != written.end()) return found->second;
    for (const AssetFile& asset : textureAndMusicAssets())
        if (asset.name == name) {
            const std::vector<uint8_t> bytes = asset.make();
            const std::string path = directory + "/" + name;
            // The stream is a temporary, closed and flushed at the end of this statement, so the
            // file is complete before its path goes out. Binary mode keeps bytes that look like
            // newlines from being translated on Windows.
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
            return written[name] = path;
        }
    // Nothing is stored for an unknown name, so each request for it reports a failure again.
    ADD_FAILURE() << "no asset " << name;
    return {};
}

// What the loader must report for one file. The values are written out by hand rather than taken
// from the recipes, so a change of size or format has to be repeated in the table.
struct ReadCase {
    const char* file;
    uint32_t width, height;
    int components;
    uint32_t compression;
    bool mipChain;
};

const ReadCase kFiles[] = {
    {"Font2.dds", 512, 512, 4, CompressionDxt5, true},
    {"pearl.jpg", 128, 128, 3, CompressionNone, false},
    {"Corona2.png", 256, 256, 3, CompressionNone, false},  // grey files arrive as RGB
    {"wood.dds", 256, 256, 3, CompressionDxt1, true},
    {"woodBump.png", 256, 256, 3, CompressionNone, false},
    {"Fieldstone.dds", 256, 256, 3, CompressionDxt1, true},
    {"FieldstoneBump.png", 256, 256, 3, CompressionNone, false},
    {"brickfloor.dds", 256, 256, 3, CompressionDxt1, true},
    {"brickfloorBump.png", 256, 256, 3, CompressionNone, false},
    {"metal.dds", 128, 256, 3, CompressionDxt1, true},
    {"metalBump.png", 128, 256, 3, CompressionNone, false},
    {"rnd_lite1.dds", 64, 128, 3, CompressionDxt1, true},
    {"rnd_lite1Bump.png", 64, 128, 3, CompressionNone, false},
};

class ReadThroughLoader : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadThroughLoader, HasTheSizeFormatAndLevelsTheSceneExpects) {
    const ReadCase& c = GetParam();
    Image image;
    // Fatal, since the fields of the image mean nothing after a failed load.
    ASSERT_EQ(loadImage(generatedPath(c.file).c_str(), image), ImageOk);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.components, c.components);
    EXPECT_EQ(image.compression(), c.compression);
    EXPECT_EQ(image.hasMipChain(), c.mipChain);
    if (c.mipChain) {
        EXPECT_EQ(image.levels, mipChainLevelCount(c.width, c.height));
        // Levels count from zero, so the offset of level number image.levels lies just past the
        // last one. That makes it the size of the whole chain, with nothing missing and nothing
        // left over.
        EXPECT_EQ(image.pixels.size(), levelOffset(c.width, c.height, c.components, c.compression, image.levels));
    }
}

INSTANTIATE_TEST_SUITE_P(SceneTextures, ReadThroughLoader, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<ReadCase>& param) {
                             // Replaces the dot because GoogleTest allows only letters, digits and
                             // underscores in these names.
                             std::string name = param.param.file;
                             for (char& c : name)
                                 if (c == '.') c = '_';
                             return name;
                         });

// Pairs a bump file with the recipe whose heights it must hold.
struct BumpCase {
    const char* file;
    paint::MaterialTextures (*recipe)();
};

class BumpThroughLoader : public testing::TestWithParam<BumpCase> {};

TEST_P(BumpThroughLoader, HoldsTheRecipesHeightsAndBecomesANormalMap) {
    Image image;
    ASSERT_EQ(loadImage(generatedPath(GetParam().file).c_str(), image), ImageOk);
    // Paints the recipe afresh and keeps its height map by value, so nothing refers to the
    // temporary it came from.
    const GreyImage heights = GetParam().recipe().height;
    // The loader spreads one grey byte over three channels, so 65536 heights become 196608 bytes.
    // Fatal, as it bounds the indexing below.
    ASSERT_EQ(image.pixels.size(), heights.texels.size() * 3);
    for (size_t i = 0; i < heights.texels.size(); ++i)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(image.pixels.data()[i * 3 + c], heights.texels[i]) << "texel " << i;

    // Works in place and overwrites the heights, so the comparison above has to come first.
    ASSERT_EQ(convertHeightToNormalMap(image), ImageOk);
    EXPECT_EQ(image.components, 3);
    // Real bumps: many texels lean well away from straight up (127, 127, 255).
    size_t leaning = 0;
    // The third byte is the upward part of the normal: 255 on flat ground and lower the more the
    // surface tilts.
    for (size_t i = 0; i < heights.texels.size(); ++i)
        if (image.pixels.data()[i * 3 + 2] < 235) ++leaning;
    // One texel in fifty: more than 1310 for a 256 x 256 map, more than 163 for the 64 x 128 lamp.
    EXPECT_GT(leaning, heights.texels.size() / 50);
}

INSTANTIATE_TEST_SUITE_P(Materials, BumpThroughLoader,
                         testing::Values(BumpCase{"woodBump.png", recipes::woodPlanks},
                                         BumpCase{"FieldstoneBump.png", recipes::fieldstone},
                                         BumpCase{"brickfloorBump.png", recipes::brickFloor},
                                         BumpCase{"metalBump.png", recipes::rivetedMetal},
                                         BumpCase{"rnd_lite1Bump.png", recipes::roundLamp}),
                         [](const testing::TestParamInfo<BumpCase>& param) {
                             const std::string name = param.param.file;
                             return name.substr(0, name.find('.'));
                         });

TEST(FontThroughLoader, CellOfAHasCoverageAndCellOfSpaceHasNone) {
    Image image;
    ASSERT_EQ(loadImage(generatedPath("Font2.dds").c_str(), image), ImageOk);
    // Replaces the DXT5 blocks with plain texels in the same image. Until then the per-texel
    // indexing below would land inside compressed blocks.
    ASSERT_EQ(decompressImage(image), ImageOk);
    ASSERT_EQ(image.components, 4);
    // Adds up the alpha of one character's cell, as a measure of how much of it the glyph covers.
    auto coverage = [&](int byte) {
        long sum = 0;
        const int cell = font_atlas::kCellSize;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                // The atlas has 16 cells to a row, so the high four bits of the character give the
                // row and the low four the column. 'A' is 0x41: row 4, column 1, starting at texel
                // 4 * cell * width + cell.
                const size_t texel = static_cast<size_t>((byte >> 4) * cell + y) * image.width + (byte & 15) * cell + x;
                sum += image.pixels.data()[texel * 4 + 3];
            }
        return sum;
    };
    // As much as 40 fully opaque texels, 10200 in all; thin or partly covered strokes add their
    // share.
    EXPECT_GT(coverage('A'), 255 * 40);
    // Exactly zero, so no neighbouring glyph may spill into the blank cell.
    EXPECT_EQ(coverage(' '), 0);
    EXPECT_GT(coverage(0xE9), 255 * 20);  // é
    // White glyphs: the colour of every texel is the decoder's white (248, 252, 248).
    for (size_t i = 0; i < static_cast<size_t>(image.width) * image.height; i += 97) {
        // 248 is 31 x 8 and 252 is 63 x 4, the highest five-bit and six-bit values shifted up to a
        // byte. The samples include fully transparent texels, which must be white too, or
        // filtering would darken the glyph edges. The stride of 97 is odd, so the samples move
        // through all the columns of the 512-wide atlas.
        ASSERT_EQ(image.pixels.data()[i * 4], 248);
        ASSERT_EQ(image.pixels.data()[i * 4 + 1], 252);
    }
}

TEST(SpritesThroughLoader, AreBlackAtTheCornersAndBrightInTheMiddle) {
    for (const char* file : {"pearl.jpg", "Corona2.png"}) {
        Image image;
        ASSERT_EQ(loadImage(generatedPath(file).c_str(), image), ImageOk) << file;
        const uint8_t* texels = image.pixels.data();
        // Three bytes per texel, as both sprites arrive as RGB. For the 128 x 128 pearl this is
        // (64 * 128 + 64) * 3 = 24768.
        const size_t middle = (static_cast<size_t>(image.height / 2) * image.width + image.width / 2) * 3;
        // Not exactly zero, because JPEG compression may shift black slightly.
        EXPECT_LE(texels[0], 3) << file;
        EXPECT_GE(texels[middle], 200) << file;
    }
}

}  // namespace
