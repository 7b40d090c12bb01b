#include "app/frame_time_stats.h"

#include <gtest/gtest.h>

#include <vector>

TEST(FrameTimeStats, EmptyRunIsAllZero) {
    const FrameTimeStats s = summarizeFrameTimes({});
    EXPECT_EQ(s.frames, 0u);
    EXPECT_EQ(s.averageFps, 0);
    EXPECT_EQ(s.maxMs, 0);
}

TEST(FrameTimeStats, SteadyRun) {
    const std::vector<double> ms(50, 20.0);
    const FrameTimeStats s = summarizeFrameTimes(ms);
    EXPECT_EQ(s.frames, 50u);
    EXPECT_DOUBLE_EQ(s.seconds, 1.0);
    EXPECT_DOUBLE_EQ(s.averageFps, 50.0);
    EXPECT_DOUBLE_EQ(s.minMs, 20.0);
    EXPECT_DOUBLE_EQ(s.maxMs, 20.0);
    EXPECT_DOUBLE_EQ(s.standardDeviationMs, 0.0);
    EXPECT_DOUBLE_EQ(s.onePercentLowMs, 20.0);
}

// 1000 frames, unsorted: 990 of 10 ms, 9 of 50 ms, one of 100 ms. The slowest 1 % (ten
// frames) average 55 ms, the slowest 0.1 % is the single 100 ms frame.
TEST(FrameTimeStats, LowsAverageTheSlowestShare) {
    std::vector<double> ms(1000, 10.0);
    for (int i = 0; i < 9; ++i) ms[size_t(100 * i + 7)] = 50.0;
    ms[500] = 100.0;
    const FrameTimeStats s = summarizeFrameTimes(ms);
    EXPECT_DOUBLE_EQ(s.onePercentLowMs, 55.0);
    EXPECT_DOUBLE_EQ(s.pointOnePercentLowMs, 100.0);
    EXPECT_DOUBLE_EQ(s.minMs, 10.0);
    EXPECT_DOUBLE_EQ(s.maxMs, 100.0);
    EXPECT_DOUBLE_EQ(s.averageMs, (990 * 10.0 + 9 * 50.0 + 100.0) / 1000);
    EXPECT_DOUBLE_EQ(s.seconds, 10.45);
    EXPECT_DOUBLE_EQ(s.averageFps, 1000 / 10.45);
}

TEST(FrameTimeStats, StandardDeviationOfThePopulation) {
    const std::vector<double> ms = {2, 4, 4, 4, 5, 5, 7, 9};
    EXPECT_DOUBLE_EQ(summarizeFrameTimes(ms).standardDeviationMs, 2.0);
}

// A run too short for 1 % to hold a whole frame still reports its slowest frame.
TEST(FrameTimeStats, ShortRunLowsAreTheSlowestFrame) {
    const std::vector<double> ms = {16, 33, 17};
    const FrameTimeStats s = summarizeFrameTimes(ms);
    EXPECT_DOUBLE_EQ(s.onePercentLowMs, 33.0);
    EXPECT_DOUBLE_EQ(s.pointOnePercentLowMs, 33.0);
}
