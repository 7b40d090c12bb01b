#include "app/frame_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A clock fed from a list of readings, one per frame, at 1000 ticks per second.
class ScriptedClock {
public:
    explicit ScriptedClock(std::vector<int64_t> readings)
        : readings_(std::move(readings)), clock_([this] { return readings_[next_++]; }, 1000) {}
    FrameTiming tick() { return clock_.tick(); }

private:
    std::vector<int64_t> readings_;
    size_t next_ = 0;
    FrameClock clock_;
};

TEST(FrameClock, FirstFrameLastsNothing) {
    ScriptedClock clock({5000, 5020});
    const FrameTiming first = clock.tick();
    EXPECT_EQ(first.frameTime, 0.0f);
    EXPECT_EQ(first.sceneTime, 0.0);
    EXPECT_EQ(first.moveStep(), 0.0f);
    // 20 ms: 2000 units of 10 µs, and free flight moves 10 units.
    const FrameTiming second = clock.tick();
    EXPECT_FLOAT_EQ(second.frameTime, 2000.0f);
    EXPECT_DOUBLE_EQ(second.sceneTime, 2000.0);
    EXPECT_FLOAT_EQ(second.moveStep(), 10.0f);
}

TEST(FrameClock, EqualOrBackwardReadingsGiveEmptyFrames) {
    ScriptedClock clock({100, 100, 90, 110});
    clock.tick();
    EXPECT_EQ(clock.tick().frameTime, 0.0f);
    EXPECT_EQ(clock.tick().frameTime, 0.0f);  // never negative time
    const FrameTiming after = clock.tick();
    EXPECT_FLOAT_EQ(after.frameTime, 2000.0f);  // from the last reading, 90
    EXPECT_DOUBLE_EQ(after.sceneTime, 2000.0);
}

TEST(FrameClock, SceneTimeKeepsGrowingAfterWeeksOfRunning) {
    // Thirty days in, a float sum would have a step of 16384 units and drop 10 ms frames.
    const int64_t month = int64_t(30) * 24 * 3600 * 1000;
    ScriptedClock clock({0, month, month + 10, month + 20, month + 30});
    clock.tick();
    const double start = clock.tick().sceneTime;
    EXPECT_DOUBLE_EQ(start, double(float(30.0 * 24 * 3600 * TimeUnitsPerSecond)));  // one frame is a float
    for (int frame = 1; frame <= 3; ++frame) EXPECT_DOUBLE_EQ(clock.tick().sceneTime, start + 1000.0 * frame);
}

TEST(FrameClock, FixedStepGivesTheSameFramesEveryRun) {
    for (const float step : {1000.0f, 1666.67f}) {
        FrameClock clock = FrameClock::fixedStep(step);
        EXPECT_EQ(clock.tick().frameTime, 0.0f) << step;
        double expected = 0;
        for (int frame = 0; frame < 600; ++frame) {
            const FrameTiming timing = clock.tick();
            expected += timing.frameTime;
            EXPECT_NEAR(timing.frameTime, step, 1e-3) << step;
        }
        EXPECT_DOUBLE_EQ(clock.sceneTime(), expected);
        EXPECT_NEAR(clock.sceneTime(), 600.0 * step, 1e-2) << step;
    }
}

}  // namespace
