// The glow sprites: bright in the middle, black at every border (they are blended additively and
// wrap with repeat), round, and the corona has rays.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/sprite_recipes.h"
#include "content/texture_assets.h"
#include "tests/content/texture_test_decoders.h"

namespace {

std::vector<uint8_t> assetBytes(const std::string& name) {
    for (const AssetFile& asset : textureAndMusicAssets())
        if (asset.name == name) return asset.make();
    return {};
}

int borderMaximum(const GreyImage& image) {
    int highest = 0;
    for (int i = 0; i < image.width; ++i)
        highest = std::max({highest, +image.at(i, 0), +image.at(i, image.height - 1), +image.at(0, i),
                            +image.at(image.width - 1, i)});
    return highest;
}

int centreValue(const GreyImage& image) { return image.at(image.width / 2, image.height / 2); }

TEST(PearlSprite, IsARoundGlowOnBlack) {
    const GreyImage glow = recipes::pearlGlow();
    ASSERT_EQ(glow.width, 128);
    ASSERT_EQ(glow.height, 128);
    EXPECT_EQ(borderMaximum(glow), 0);
    EXPECT_GE(centreValue(glow), 250);
    // Falls off steadily from the middle and looks the same in every direction.
    int previous = 256;
    for (int x = 64; x < 128; x += 8) {
        EXPECT_LE(glow.at(x, 64), previous);
        previous = glow.at(x, 64);
        EXPECT_EQ(glow.at(x, 64), glow.at(64, x));
        EXPECT_EQ(glow.at(x, 64), glow.at(127 - x, 64));
    }
}

TEST(PearlSprite, FileIsAnRgbJpegOfTheGlow) {
    const test_decoders::Decoded jpeg = test_decoders::decodeJpeg(assetBytes("pearl.jpg"));
    ASSERT_EQ(jpeg.width, 128);
    ASSERT_EQ(jpeg.height, 128);
    ASSERT_EQ(jpeg.components, 3);
    const GreyImage glow = recipes::pearlGlow();
    double total = 0;
    for (size_t i = 0; i < glow.texels.size(); ++i)
        for (int c = 0; c < 3; ++c) total += std::abs(jpeg.texels[i * 3 + c] - glow.texels[i]);
    EXPECT_LT(total / (glow.texels.size() * 3), 2.0);
    EXPECT_LE(jpeg.texels[0], 3);  // corners stay black through the compression
}

TEST(CoronaSprite, IsAGlowWithRaysOnBlack) {
    const GreyImage corona = recipes::coronaRays();
    ASSERT_EQ(corona.width, 256);
    ASSERT_EQ(corona.height, 256);
    EXPECT_EQ(borderMaximum(corona), 0);
    EXPECT_GE(centreValue(corona), 230);
    // Rays: around a circle of half the radius the brightness varies a lot, unlike a plain glow.
    int lowest = 255, highest = 0;
    for (int step = 0; step < 720; ++step) {
        const double angle = step * 3.14159265358979 / 360;
        const int x = 128 + static_cast<int>(std::lround(64 * std::cos(angle)));
        const int y = 128 + static_cast<int>(std::lround(64 * std::sin(angle)));
        lowest = std::min<int>(lowest, corona.at(x, y));
        highest = std::max<int>(highest, corona.at(x, y));
    }
    EXPECT_GT(highest, 2 * lowest + 20);
}

TEST(CoronaSprite, FileIsAGreyPngOfTheCorona) {
    const std::vector<uint8_t> file = assetBytes("Corona2.png");
    EXPECT_EQ(test_decoders::pngColourType(file), 0);
    const test_decoders::Decoded png = test_decoders::decodePng(file, PNG_FORMAT_GRAY, 1);
    EXPECT_EQ(png.width, 256);
    EXPECT_TRUE(png.texels == recipes::coronaRays().texels);
}

}  // namespace
