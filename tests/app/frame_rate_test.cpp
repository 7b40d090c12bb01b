#include "app/frame_rate.h"

#include <gtest/gtest.h>

#include <vector>
#include <string>

namespace {

std::string afterFrames(const std::vector<float>& frameTimes) {
    FrameRateCounter counter;
    for (const float t : frameTimes) counter.add(t);
    return counter.text();
}

TEST(FrameRateCounter, ShowsNothingUntilAFrameHasARate) {
    EXPECT_EQ(afterFrames({}), "");
    EXPECT_EQ(afterFrames({0}), "");  // the first frame lasts 0
    EXPECT_EQ(afterFrames({0, 0, -5}), "");
}

struct RateCase {
    std::vector<float> frameTimes;
    const char* shown;
};

class FrameRates : public testing::TestWithParam<RateCase> {};

TEST_P(FrameRates, AreTheRoundedMeanOfTheLastEight) { EXPECT_EQ(afterFrames(GetParam().frameTimes), GetParam().shown); }

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameRates,
    testing::Values(
        // Eight 10 ms frames: 100 frames per second.
        RateCase{{1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000}, "100"},
        // Rates 50 and 69 average 59.5, which rounds up.
        RateCase{{2000, 100000.0f / 69}, "60"},
        RateCase{{2000, 100000.0f / 68}, "59"},
        // Frames without a rate are left out instead of dividing by zero.
        RateCase{{0, 1000, 0, 1000}, "100"},
        // Only the last eight count: the slow first frame has dropped out.
        RateCase{{100000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000}, "100"},
        RateCase{{100000, 1000, 1000, 1000, 1000, 1000, 1000, 1000}, "88"}));

}  // namespace
