/*
 * Turns successive counter readings into frame durations and adds them up as scene time, so each
 * tick() depends on the stamp the last one left.
 */
#include "app/frame_clock.h"

#include <memory>

FrameClock::FrameClock(std::function<int64_t()> now, int64_t ticksPerSecond)
    : now_(std::move(now)), ticksPerSecond_(ticksPerSecond > 0 ? ticksPerSecond : 1) {}

FrameTiming FrameClock::tick() {
    const int64_t now = now_();
    if (firstFrame_) {
        firstFrame_ = false;
        lastStamp_ = now;
    }
    // After a backward jump the lower reading becomes the new base, so time resumes from there.
    const int64_t elapsed = now > lastStamp_ ? now - lastStamp_ : 0;
    lastStamp_ = now;
    FrameTiming timing;
    timing.frameTime = float(double(elapsed) * TimeUnitsPerSecond / double(ticksPerSecond_));
    sceneTime_ += timing.frameTime;
    timing.sceneTime = sceneTime_;
    return timing;
}

FrameClock FrameClock::fixedStep(float frameTime) {
    // Counts in millionths of a time unit, so steps like 1666.67 units (60 per second)
    // keep their fraction.
    constexpr int64_t TicksPerUnit = 1000000;
    const int64_t step = int64_t(double(frameTime) * TicksPerUnit + 0.5);
    // Shared, so copies of the function advance one counter.
    auto ticks = std::make_shared<int64_t>(0);
    return FrameClock([ticks, step] { return *ticks += step; }, int64_t(TimeUnitsPerSecond) * TicksPerUnit);
}
