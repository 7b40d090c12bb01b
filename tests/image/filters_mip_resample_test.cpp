/*
 * Tests the neighbourhood filter, the grey and normal-map conversions, the halving of mip levels
 * and resampling, on inputs small enough to work out by hand. makeImage builds a one-level image,
 * the function under test changes it in place, and the test reads the texels back. The filter
 * tests look inside by passing kernels that record their windows in lists at namespace scope, so a
 * list is cleared before its windows are counted. downsampleLevel works on bare byte arrays
 * instead of images.
 */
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
    // A wrong texel count is reported, but the copy still goes by the list's own length, which is
    // also the size asked for.
    EXPECT_EQ(texels.size(), size_t(width) * height * components);
    image.pixels.allocate(texels.size());
    std::memcpy(image.pixels.data(), texels.data(), texels.size());
    return image;
}

// Records the windows the filter hands its kernel.
std::vector<std::vector<uint8_t>> windows;
// Copies nine bytes, so it fits a 3 × 3 window of one component. Element 4 is the centre, which
// makes the filter reproduce the image.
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
    // A single row has no rows above or below, so it stands in for both. At x = 0 the left
    // neighbour is texel 0 itself, which gives 1, 1, 2 three times.
    Image row = makeImage(4, 1, 1, {1, 2, 3, 4});
    applyNeighbourhoodFilter(row, recordingKernel, 1, 1, 1, 1, EdgeClamp, 4, 1, 1, 0);
    ASSERT_EQ(windows.size(), 4u);
    EXPECT_EQ(windows[0], (std::vector<uint8_t>{1, 1, 2, 1, 1, 2, 1, 1, 2}));
    EXPECT_EQ(windows[3], (std::vector<uint8_t>{3, 4, 4, 3, 4, 4, 3, 4, 4}));
    EXPECT_EQ(row.pixels.data()[2], 3);

    Image small = makeImage(2, 2, 1, {1, 2, 3, 4});
    // The image has 2 × 2 texels but the output is given as 1 × 1, so the call returns 0 and the
    // image keeps its size.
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
    // Two texels of two components make four bytes. At the left edge the first texel stands in for
    // its missing neighbour. Window 3 starts row 1 and is clamped within that row, instead of
    // reaching back to the end of row 0.
    EXPECT_EQ(pairWindows[0], (std::vector<uint8_t>{1, 2, 1, 2}));
    EXPECT_EQ(pairWindows[2], (std::vector<uint8_t>{3, 4, 5, 6}));
    EXPECT_EQ(pairWindows[3], (std::vector<uint8_t>{7, 8, 7, 8}));
    EXPECT_EQ(image.components, 1);
    // 9 is the user value handed to the filter, which the kernel writes out.
    EXPECT_EQ(image.pixels.data()[5], 9);
}

TEST(ConvertToGrey, WeightsTheChannels) {
    Image image = makeImage(5, 1, 3, {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0});
    ASSERT_EQ(convertToGrey(image), ImageOk);
    EXPECT_EQ(image.components, 1);
    // Red, green and blue weigh 77, 151 and 28, which add up to 256, so white stays at 255.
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
    // Two black columns and a white one, this time as three components. The centre sees no
    // vertical difference, so green stays at 127, and a steep rise to the right, so red falls to
    // 3.
    Image rising = makeImage(3, 3, 3, {0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 255,
                                       0, 0, 0, 0, 0, 0, 255, 255, 255});
    ASSERT_EQ(convertHeightToNormalMap(rising), ImageOk);
    EXPECT_EQ(texel(rising, 1, 1), (std::vector<int>{3, 127, 158}));
}

TEST(NormalMap, RgbaHeightMapIsRefusedUnchanged) {
    Image rgba = makeImage(1, 1, 4, {1, 2, 3, 4});
    // Three components are accepted above but four are not, unlike in convertToGrey.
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
    // 3 / 4 rounds up to 1 and 6 / 4 = 1.5 rounds up to 2; truncation would give 0 and 1.
    EXPECT_EQ(downsampleTwoByTwo({0, 1, 1, 1}, 1, 0), (std::vector<int>{1}));
    EXPECT_EQ(downsampleTwoByTwo({1, 1, 2, 2}, 1, 0), (std::vector<int>{2}));
}

TEST(DownsampleLevel, NormalsAreAveragedAndRenormalised) {
    const auto four = [](std::vector<uint8_t> t) {
        std::vector<uint8_t> all;
        for (int i = 0; i < 4; ++i) all.insert(all.end(), t.begin(), t.end());
        return all;
    };
    // Four equal normals do not come back bit for bit: the long component drops from 255 to 254.
    EXPECT_EQ(downsampleTwoByTwo(four({127, 127, 255}), 3, NormalMapFlag), (std::vector<int>{127, 127, 254}));
    EXPECT_EQ(downsampleTwoByTwo(four({255, 127, 127}), 3, NormalMapFlag), (std::vector<int>{254, 127, 127}));
    // Two opposite pairs add up to nothing: straight up.
    EXPECT_EQ(downsampleTwoByTwo({255, 127, 127, 0, 128, 128, 255, 127, 127, 0, 128, 128}, 3, NormalMapFlag),
              (std::vector<int>{127, 127, 255}));
}

TEST(DownsampleLevel, OneTexelWideOrHighPairsATexelWithItself) {
    // The single column is paired with itself, so the first result is (10 + 10 + 20 + 20) / 4 =
    // 15.
    std::vector<uint8_t> column = {10, 20, 30, 40}, out(2);
    downsampleLevel(out.data(), column.data(), 1, 4, 1, 0);
    EXPECT_EQ(out, (std::vector<uint8_t>{15, 35}));
    std::vector<uint8_t> row = {10, 20}, one(1);
    downsampleLevel(one.data(), row.data(), 2, 1, 1, 0);
    EXPECT_EQ(one[0], 15);
}

// 3 x 2 grey texels resampled to 4 x 4, texels worked out by hand. Columns sample the source
// at floor(i * 2 * 256 / 3) / 256 = 0, 170/256, 1 + 85/256, 2; rows at floor(j * 256 / 3) / 256
// = 0, 85/256, 170/256 and, for the last row, 1 - 1/256 (one less). Each texel is
// (s00 (256 - xf)(256 - yf) + s10 xf (256 - yf) + s01 (256 - xf) yf + s11 xf yf) >> 16,
// truncated, not rounded.
struct HandTexel {
    uint32_t x, y;
    int value;
};

TEST(ResampleImage, InterpolatesTexelsWorkedOutByHand) {
    Image image = makeImage(3, 2, 1, {10, 110, 250,  //
                                      50, 30, 200});
    ASSERT_TRUE(resampleImage(image, 4, 4));
    ASSERT_EQ(image.width, 4u);
    ASSERT_EQ(image.height, 4u);
    const HandTexel texels[] = {
        {0, 0, 10},   // on a source texel
        {3, 0, 250},  // the last column samples the last source column exactly
        // xf = 170, yf = 0: (10 * 86 + 110 * 170) * 256 >> 16 = 19560 >> 8 = 76.4.
        {1, 0, 76},
        // xf = 170, yf = 85: weights 86 * 171, 170 * 171, 86 * 85, 170 * 85 on 10, 110, 50, 30:
        // 4143760 >> 16 = 63.2.
        {1, 1, 63},
        // xf = 85, yf = 170 between 110, 250, 30, 200: weights 171 * 86, 85 * 86, 171 * 170,
        // 85 * 170: 7207260 >> 16 = 109.97, which truncates to 109.
        {2, 2, 109},
        // Last row, yf = 255 of the first row: (10 + 255 * 50) >> 8 = 49.8, so 49, not the 50 below it.
        {0, 3, 49},
    };
    for (const HandTexel& t : texels) EXPECT_EQ(texel(image, t.x, t.y), std::vector<int>{t.value}) << t.x << ", " << t.y;
}

TEST(ResampleImage, SizesOfOneGiveSoundTexels) {
    Image centre = makeImage(3, 3, 1, {0, 0, 0, 0, 90, 0, 0, 0, 0});
    // 90 is the middle texel. A single output texel has no first and last position to spread over
    // the source, so the centre is sampled and not the corner, which is 0.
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
    // The smaller levels would no longer match a resampled level 0, so the chain bit and the level
    // count must go back to a single level.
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
