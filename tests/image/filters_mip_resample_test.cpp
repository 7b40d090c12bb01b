#include <gtest/gtest.h>

#include <cstring>

#include "image/image_filters.h"
#include "image/mip_chain.h"
#include "image/resample.h"
#include "tests/image/image_test_support.h"

using image_testing::texel;

namespace {

Image makeImage(uint32_t width, uint32_t height, int components, const std::vector<uint8_t>& texels) {
    Image image;
    image.width = width;
    image.height = height;
    image.components = components;
    image.levels = 1;
    EXPECT_EQ(texels.size(), size_t(width) * height * components);
    image.pixels.allocate(texels.size());
    std::memcpy(image.pixels.data(), texels.data(), texels.size());
    return image;
}

// Records the windows the filter hands its kernel.
std::vector<std::vector<uint8_t>> windows;
int recordingKernel(uint8_t* out, const uint8_t* window, int) {
    windows.emplace_back(window, window + 9);
    out[0] = window[4];
    return 1;
}

TEST(NeighbourhoodFilter, ClampsTheWindowAtTheEdges) {
    windows.clear();
    Image one = makeImage(1, 1, 1, {42});
    EXPECT_EQ(applyNeighbourhoodFilter(one, recordingKernel, 1, 1, 1, 1, EdgeClamp, 1, 1, 1, 0), 1);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0], std::vector<uint8_t>(9, 42));

    windows.clear();
    Image row = makeImage(4, 1, 1, {1, 2, 3, 4});
    applyNeighbourhoodFilter(row, recordingKernel, 1, 1, 1, 1, EdgeClamp, 4, 1, 1, 0);
    ASSERT_EQ(windows.size(), 4u);
    EXPECT_EQ(windows[0], (std::vector<uint8_t>{1, 1, 2, 1, 1, 2, 1, 1, 2}));
    EXPECT_EQ(windows[3], (std::vector<uint8_t>{3, 4, 4, 3, 4, 4, 3, 4, 4}));
    EXPECT_EQ(row.pixels.data()[2], 3);

    Image small = makeImage(2, 2, 1, {1, 2, 3, 4});
    EXPECT_EQ(applyNeighbourhoodFilter(small, recordingKernel, 1, 1, 1, 1, EdgeClamp, 1, 1, 1, 0), 0);  // no room
    EXPECT_EQ(small.width, 2u);
}

// Records windows of two-component texels, two columns wide and one row high.
std::vector<std::vector<uint8_t>> pairWindows;
int recordingPairKernel(uint8_t* out, const uint8_t* window, int userValue) {
    pairWindows.emplace_back(window, window + 4);
    out[0] = uint8_t(userValue);
    return 1;
}

TEST(NeighbourhoodFilter, AnyWindowShapeAndComponentCount) {
    pairWindows.clear();
    Image image = makeImage(3, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // One column to the left, none to the right, none above or below.
    EXPECT_EQ(applyNeighbourhoodFilter(image, recordingPairKernel, 1, 0, 0, 0, EdgeClamp, 3, 2, 1, 9), 1);
    ASSERT_EQ(pairWindows.size(), 6u);
    EXPECT_EQ(pairWindows[0], (std::vector<uint8_t>{1, 2, 1, 2}));
    EXPECT_EQ(pairWindows[2], (std::vector<uint8_t>{3, 4, 5, 6}));
    EXPECT_EQ(pairWindows[3], (std::vector<uint8_t>{7, 8, 7, 8}));
    EXPECT_EQ(image.components, 1);
    EXPECT_EQ(image.pixels.data()[5], 9);
}

TEST(ConvertToGrey, WeightsTheChannels) {
    Image image = makeImage(5, 1, 3, {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0});
    ASSERT_EQ(convertToGrey(image), ImageOk);
    EXPECT_EQ(image.components, 1);
    EXPECT_EQ(std::vector<uint8_t>(image.pixels.data(), image.pixels.data() + 5),
              (std::vector<uint8_t>{255, 77, 150, 28, 0}));  // (151 × 255 + 128) >> 8 = 150
    Image rgba = makeImage(1, 1, 4, {255, 0, 0, 9});
    EXPECT_EQ(convertToGrey(rgba), ImageOk);
    EXPECT_EQ(rgba.pixels.data()[0], 77);
    Image pair = makeImage(1, 1, 2, {1, 2});
    EXPECT_EQ(convertToGrey(pair), ImageNotApplicable);
    EXPECT_EQ(pair.components, 2);
}

TEST(NormalMap, FlatAndRisingHeights) {
    Image flat = makeImage(3, 3, 1, std::vector<uint8_t>(9, 80));
    ASSERT_EQ(convertHeightToNormalMap(flat), ImageOk);
    ASSERT_EQ(flat.components, 3);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(texel(flat, x, y), (std::vector<int>{127, 127, 255}));
    Image rising = makeImage(3, 3, 3, {0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 255,
                                       0, 0, 0, 0, 0, 0, 255, 255, 255});
    ASSERT_EQ(convertHeightToNormalMap(rising), ImageOk);
    EXPECT_EQ(texel(rising, 1, 1), (std::vector<int>{3, 127, 158}));
}

TEST(NormalMap, RgbaHeightMapIsRefusedUnchanged) {
    Image rgba = makeImage(1, 1, 4, {1, 2, 3, 4});
    EXPECT_EQ(convertHeightToNormalMap(rgba), ImageNotApplicable);
    EXPECT_EQ(rgba.components, 4);
    EXPECT_EQ(rgba.pixels.data()[3], 4);
}

std::vector<int> downsampleTwoByTwo(const std::vector<uint8_t>& texels, int components, uint32_t flags) {
    std::vector<uint8_t> out(size_t(components), 0);
    downsampleLevel(out.data(), texels.data(), 2, 2, components, flags);
    return std::vector<int>(out.begin(), out.end());
}

TEST(DownsampleLevel, PlainAverageRounds) {
    EXPECT_EQ(downsampleTwoByTwo({0, 1, 1, 1}, 1, 0), (std::vector<int>{1}));
    EXPECT_EQ(downsampleTwoByTwo({1, 1, 2, 2}, 1, 0), (std::vector<int>{2}));
}

TEST(DownsampleLevel, NormalsAreAveragedAndRenormalised) {
    const auto four = [](std::vector<uint8_t> t) {
        std::vector<uint8_t> all;
        for (int i = 0; i < 4; ++i) all.insert(all.end(), t.begin(), t.end());
        return all;
    };
    EXPECT_EQ(downsampleTwoByTwo(four({127, 127, 255}), 3, NormalMapFlag), (std::vector<int>{127, 127, 254}));
    EXPECT_EQ(downsampleTwoByTwo(four({255, 127, 127}), 3, NormalMapFlag), (std::vector<int>{254, 127, 127}));
    // Two opposite pairs add up to nothing: straight up.
    EXPECT_EQ(downsampleTwoByTwo({255, 127, 127, 0, 128, 128, 255, 127, 127, 0, 128, 128}, 3, NormalMapFlag),
              (std::vector<int>{127, 127, 255}));
}

TEST(DownsampleLevel, OneTexelWideOrHighPairsATexelWithItself) {
    std::vector<uint8_t> column = {10, 20, 30, 40}, out(2);
    downsampleLevel(out.data(), column.data(), 1, 4, 1, 0);
    EXPECT_EQ(out, (std::vector<uint8_t>{15, 35}));
    std::vector<uint8_t> row = {10, 20}, one(1);
    downsampleLevel(one.data(), row.data(), 2, 1, 1, 0);
    EXPECT_EQ(one[0], 15);
}

// The bilinear formula written out once more, for sizes above 1.
std::vector<uint8_t> referenceResample(const Image& in, uint32_t w2, uint32_t h2) {
    const uint32_t w = in.width, h = in.height;
    const int comps = in.components;
    std::vector<uint8_t> out;
    for (uint32_t j = 0; j < h2; ++j) {
        int64_t fy = int64_t(j) * (h - 1) * 256 / (h2 - 1);
        if (j == h2 - 1) fy -= 1;
        for (uint32_t i = 0; i < w2; ++i) {
            const int64_t fx = int64_t(i) * (w - 1) * 256 / (w2 - 1);
            const int64_t xi = fx / 256, xf = fx % 256, yi = fy / 256, yf = fy % 256;
            for (int c = 0; c < comps; ++c) {
                const auto s = [&](int64_t x, int64_t y) {
                    if (x >= w) x = w - 1;
                    if (y >= h) y = h - 1;
                    return int64_t(in.pixels.data()[(y * w + x) * comps + c]);
                };
                out.push_back(uint8_t((s(xi, yi) * (256 - xf) * (256 - yf) + s(xi + 1, yi) * xf * (256 - yf) +
                                       s(xi, yi + 1) * (256 - xf) * yf + s(xi + 1, yi + 1) * xf * yf) >> 16));
            }
        }
    }
    return out;
}

TEST(ResampleImage, FollowsTheFixedPointFormula) {
    std::vector<uint8_t> texels;
    for (int i = 0; i < 3 * 4 * 2; ++i) texels.push_back(uint8_t(i * 37 % 251));
    for (auto [w2, h2] : {std::pair<uint32_t, uint32_t>{5, 7}, {2, 2}, {8, 3}, {3, 4}}) {
        Image image = makeImage(3, 4, 2, texels);
        const std::vector<uint8_t> expected = referenceResample(image, w2, h2);
        ASSERT_TRUE(resampleImage(image, w2, h2));
        EXPECT_EQ(std::vector<uint8_t>(image.pixels.data(), image.pixels.data() + image.pixels.size()), expected);
    }
}

TEST(ResampleImage, SizesOfOneGiveSoundTexels) {
    Image centre = makeImage(3, 3, 1, {0, 0, 0, 0, 90, 0, 0, 0, 0});
    ASSERT_TRUE(resampleImage(centre, 1, 1));
    EXPECT_EQ(centre.pixels.data()[0], 90);
    Image single = makeImage(1, 1, 3, {7, 8, 9});
    ASSERT_TRUE(resampleImage(single, 4, 2));
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(texel(single, x, y), (std::vector<int>{7, 8, 9}));
    Image column = makeImage(1, 3, 1, {10, 10, 10});
    ASSERT_TRUE(resampleImage(column, 1, 4));
    EXPECT_EQ(texel(column, 0, 3), (std::vector<int>{10}));
}

TEST(ResampleImage, DropsAChainAndRefusesBlocks) {
    Image chained = makeImage(3, 1, 1, {1, 2, 3});
    chained.format = MipChainBit;
    chained.levels = 2;
    ASSERT_TRUE(resampleImage(chained, 4, 1));
    EXPECT_EQ(chained.format, 0u);
    EXPECT_EQ(chained.levels, 1u);
    Image blocks = makeImage(4, 4, 1, std::vector<uint8_t>(16, 0));
    blocks.format = CompressionDxt1;
    EXPECT_FALSE(resampleImage(blocks, 2, 2));
    Image image = makeImage(1, 1, 1, {1});
    EXPECT_FALSE(resampleImage(image, 16385, 1));
    EXPECT_FALSE(resampleImage(image, 0, 1));
}

}  // namespace
