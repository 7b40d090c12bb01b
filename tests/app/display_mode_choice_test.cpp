#include "app/display_mode_choice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::DisplayMode;

std::vector<DisplayMode> modes(std::initializer_list<std::array<uint32_t, 4>> rows) {
    std::vector<DisplayMode> list;
    int index = 0;
    for (const auto& r : rows) list.push_back({r[0], r[1], r[2], r[3], index++});
    return list;
}

struct ModeCase {
    const char* name;
    std::vector<DisplayMode> available;
    int32_t width, height, bpp, refresh;
    int expectedIndex;  // -1: nothing chosen
};

class ChooseDisplayMode : public testing::TestWithParam<ModeCase> {};

TEST_P(ChooseDisplayMode, PicksTheClosestMode) {
    const ModeCase& c = GetParam();
    const auto chosen = chooseDisplayMode(c.available, c.width, c.height, c.bpp, c.refresh);
    if (c.expectedIndex < 0) {
        EXPECT_FALSE(chosen.has_value());
    } else {
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(chosen->index, c.expectedIndex);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseDisplayMode,
    testing::Values(
        ModeCase{"nearestRefresh",
                 modes({{32, 1024, 768, 60}, {32, 1024, 768, 75}, {32, 800, 600, 85}}), 1024, 768, 32, 85, 1},
        ModeCase{"exactMatch", modes({{32, 640, 480, 60}, {32, 1024, 768, 85}, {16, 1024, 768, 85}}), 1024, 768,
                 32, 85, 1},
        // No 32-bit modes and none deeper: the largest depth below.
        ModeCase{"missingDepthTakesLargestBelow",
                 modes({{16, 1024, 768, 60}, {24, 1024, 768, 60}, {8, 1024, 768, 60}}), 1024, 768, 32, 60, 1},
        ModeCase{"missingDepthPrefersSmallestAbove",
                 modes({{32, 1024, 768, 60}, {24, 1024, 768, 60}, {16, 640, 480, 60}}), 1024, 768, 20, 60, 1},
        ModeCase{"noWidthInRange", modes({{32, 4096, 2160, 60}, {32, 2048, 1536, 60}}), 1024, 768, 32, 60, -1},
        ModeCase{"noModes", {}, 1024, 768, 32, 60, -1},
        // Equally close widths: the first one in list order wins.
        ModeCase{"firstOfEquallyClose", modes({{32, 700, 500, 60}, {32, 900, 500, 60}}), 800, 500, 32, 60, 0},
        ModeCase{"closestHeightAfterWidth",
                 modes({{32, 800, 600, 60}, {32, 800, 500, 60}, {32, 1024, 768, 60}}), 800, 480, 32, 60, 1},
        // Removal moves the last mode into the gap, which decides which survivor comes first.
        ModeCase{"removalOrderDecidesFirst",
                 modes({{16, 640, 480, 60}, {32, 640, 480, 60}, {32, 640, 480, 60}}), 640, 480, 32, 60, 2},
        // A display that reports no refresh rate still gets its mode.
        ModeCase{"unknownRefresh", modes({{32, 1024, 768, 0}}), 1024, 768, 32, 85, 0}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
