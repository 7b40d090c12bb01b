// The generated textures and music as files: the list, byte-identical regeneration, and each
// file's format, size and levels as independent decoders see them.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "content/texture_assets.h"
#include "content/texture_recipes.h"
#include "tests/content/texture_test_decoders.h"

namespace {

using test_decoders::u32At;

// Each file generated once per test run; the determinism test makes its own second copy.
const std::vector<uint8_t>& generated(const std::string& name) {
    // References into a std::map survive later insertions, so a caller may keep one result while
    // asking for another file.
    static std::map<std::string, std::vector<uint8_t>> files;
    auto found = files.find(name);
    if (found != files.end()) return found->second;
    for (const AssetFile& asset : textureAndMusicAssets())
        if (asset.name == name) return files[name] = asset.make();
    // ADD_FAILURE records the failure but does not return, so an empty entry is handed back;
    // callers check for emptiness or size before they index.
    ADD_FAILURE() << "no asset " << name;
    return files[name];
}

TEST(TextureAssets, ListsTheSceneTexturesInLoadOrderAndTheMusic) {
    const char* const expected[][2] = {
        {"Font2.dds", "Textures/Font2.dds"},
        {"pearl.jpg", "Textures/pearl.jpg"},
        {"Corona2.png", "Textures/Corona2.png"},
        {"wood.dds", "Textures/wood.dds"},
        {"woodBump.png", "Textures/woodBump.png"},
        {"Fieldstone.dds", "Textures/Fieldstone.dds"},
        {"FieldstoneBump.png", "Textures/FieldstoneBump.png"},
        {"brickfloor.dds", "Textures/brickfloor.dds"},
        {"brickfloorBump.png", "Textures/brickfloorBump.png"},
        {"metal.dds", "Textures/metal.dds"},
        {"metalBump.png", "Textures/metalBump.png"},
        {"rnd_lite1.dds", "Textures/rnd_lite1.dds"},
        {"rnd_lite1Bump.png", "Textures/rnd_lite1Bump.png"},
        {"Raza.mod", "run/Raza.mod"},
    };
    // AssetFile entries are compared by position, so the order of the list is part of what is
    // tested.
    const std::vector<AssetFile> assets = textureAndMusicAssets();
    // Fatal, because the loop below indexes the expected table by the position in the actual list.
    ASSERT_EQ(assets.size(), std::size(expected));
    for (size_t i = 0; i < assets.size(); ++i) {
        EXPECT_EQ(assets[i].name, expected[i][0]);
        EXPECT_EQ(assets[i].relativePath, expected[i][1]);
        EXPECT_NE(assets[i].make, nullptr);
    }
}

// Runs once per entry of the asset list itself, so a new asset is covered without a change here.
class EveryAsset : public testing::TestWithParam<AssetFile> {};

TEST_P(EveryAsset, RegeneratesByteForByte) {
    const std::vector<uint8_t>& first = generated(GetParam().name);
    // Without this check, two empty results would compare equal below.
    ASSERT_FALSE(first.empty());
    // Calls make again and compares with the cached first result. The comparison sits inside
    // EXPECT_TRUE so that a mismatch does not dump whole files.
    EXPECT_TRUE(GetParam().make() == first);
}

INSTANTIATE_TEST_SUITE_P(Files, EveryAsset, testing::ValuesIn(textureAndMusicAssets()),
                         [](const testing::TestParamInfo<AssetFile>& param) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "Font2.dds" becomes "Font2_dds".
                             std::string name = param.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Ties one recipe to the two files made from it, with the size both must have.
struct MaterialCase {
    const char* colourFile;
    const char* bumpFile;
    paint::MaterialTextures (*recipe)();
    int width, height;
};

const MaterialCase kMaterials[] = {
    {"wood.dds", "woodBump.png", recipes::woodPlanks, 256, 256},
    {"Fieldstone.dds", "FieldstoneBump.png", recipes::fieldstone, 256, 256},
    {"brickfloor.dds", "brickfloorBump.png", recipes::brickFloor, 256, 256},
    {"metal.dds", "metalBump.png", recipes::rivetedMetal, 128, 256},
    {"rnd_lite1.dds", "rnd_lite1Bump.png", recipes::roundLamp, 64, 128},
};

class MaterialFiles : public testing::TestWithParam<MaterialCase> {};

// Paints each recipe once and keeps it under its colour file name, which must therefore be unique
// in the table. The colour and bump tests share the result.
const paint::MaterialTextures& painted(const MaterialCase& c) {
    static std::map<std::string, paint::MaterialTextures> textures;
    auto found = textures.find(c.colourFile);
    // The assignment belongs to the last branch alone, so the recipe runs only when nothing was
    // found.
    return found != textures.end() ? found->second : textures[c.colourFile] = c.recipe();
}

TEST_P(MaterialFiles, ColourMapIsDxt1WithTheWholeMipChain) {
    const MaterialCase& c = GetParam();
    const std::vector<uint8_t>& file = generated(c.colourFile);
    const auto sizes = test_decoders::chainSizes(c.width, c.height);
    size_t chainBytes = 0;
    // DXT1 stores each block of 4 x 4 texels in 8 bytes, and partial blocks round up. A 256 x 256
    // level takes 64 x 64 x 8 = 32768 bytes, while 2 x 2 and 1 x 1 still take 8 each.
    for (auto [w, h] : sizes) chainBytes += static_cast<size_t>((w + 3) / 4) * ((h + 3) / 4) * 8;
    // The 128 bytes are the 4-byte magic and the 124-byte header. Fatal, because the checks below
    // read at fixed offsets.
    ASSERT_EQ(file.size(), 128 + chainBytes);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "DDS ");
    EXPECT_EQ(u32At(file, 12), static_cast<uint32_t>(c.height));
    EXPECT_EQ(u32At(file, 16), static_cast<uint32_t>(c.width));
    // The mip count includes the full-size level: nine for 256 x 256 and for 128 x 256, eight for
    // 64 x 128.
    EXPECT_EQ(u32At(file, 28), sizes.size());
    EXPECT_EQ(std::string(file.begin() + 84, file.begin() + 88), "DXT1");
}

TEST_P(MaterialFiles, ColourMapDecodesCloseToTheRecipe) {
    const MaterialCase& c = GetParam();
    const RgbaImage& source = painted(c).colour;
    // Asks for the top level only; the mip levels behind it are left unread.
    const std::vector<RgbaImage> levels =
        test_decoders::decodeDdsLevels(generated(c.colourFile), {{c.width, c.height}}, squish::kDxt1);
    // The decoder returns an empty list when the file is too short, so this must hold before
    // levels[0] is used.
    ASSERT_EQ(levels.size(), 1u);
    double total = 0;
    // The bytes promote to int before the subtraction, so differences can be negative. The mean
    // runs over all four channels, alpha included.
    for (size_t i = 0; i < source.texels.size(); ++i) total += std::abs(levels[0].texels[i] - source.texels[i]);
    EXPECT_LT(total / source.texels.size(), 4.0);
}

TEST_P(MaterialFiles, BumpMapIsTheRecipesHeightsAsEightBitGrey) {
    const MaterialCase& c = GetParam();
    const std::vector<uint8_t>& file = generated(c.bumpFile);
    EXPECT_EQ(test_decoders::pngColourType(file), 0);
    EXPECT_EQ(test_decoders::pngBitDepth(file), 8);
    const test_decoders::Decoded decoded = test_decoders::decodePng(file, PNG_FORMAT_GRAY, 1);
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(decoded.height, c.height);
    // PNG is lossless, so the heights must match exactly, unlike the colours above.
    EXPECT_TRUE(decoded.texels == painted(c).height.texels);
}

INSTANTIATE_TEST_SUITE_P(Materials, MaterialFiles, testing::ValuesIn(kMaterials),
                         [](const testing::TestParamInfo<MaterialCase>& param) {
                             return std::string(param.param.colourFile).substr(0, std::string(param.param.colourFile).find('.'));
                         });

}  // namespace
