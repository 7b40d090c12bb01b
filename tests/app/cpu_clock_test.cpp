#include "app/cpu_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/clock.h"

TEST(CpuClock, AgreesWithALongerIndependentMeasurement) {
    // The quick busy-wait measurement must give the same rate as timing the counter over a
    // much longer, sleeping interval: the rate cannot depend on how long the wait took.
    const auto wallStart = std::chrono::steady_clock::now();
    const int64_t stampStart = platform::timeStampCounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int64_t stampEnd = platform::timeStampCounter();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double reference = double(stampEnd - stampStart) / seconds;

    const int64_t measured = measureCpuClock();
    ASSERT_GT(measured, 0);
    EXPECT_NEAR(double(measured) / reference, 1.0, 0.1);
}
