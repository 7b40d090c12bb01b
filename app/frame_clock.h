#pragma once
// The frame clock: turns readings of a time source into each frame's duration and the
// scene time, both in units of 10 µs (100000 per second). The source is injected: the
// demo reads the processor's time-stamp counter, tools step by a fixed amount.

#include <cstdint>
#include <functional>

inline constexpr double TimeUnitsPerSecond = 100000.0;

struct FrameTiming {
    float frameTime = 0;    // this frame's duration
    double sceneTime = 0;   // every frame time so far, this one included
    // Distance free flight moves in this frame: 500 world units per second.
    float moveStep() const { return frameTime * 0.005f; }
};

class FrameClock {
public:
    // now() returns ticks of a counter that runs at ticksPerSecond.
    FrameClock(std::function<int64_t()> now, int64_t ticksPerSecond);

    // Reads the source once. The first frame lasts 0; a source that goes backwards gives
    // frames of 0 rather than negative time.
    FrameTiming tick();

    double sceneTime() const { return sceneTime_; }

    // A source that advances by a fixed number of time units at every reading, for runs
    // that must give the same frames every time.
    static FrameClock fixedStep(float frameTime);

private:
    std::function<int64_t()> now_;
    int64_t ticksPerSecond_;
    int64_t lastStamp_ = 0;
    bool firstFrame_ = true;
    // Kept in double: a float sum stops growing after a few days, freezing every animation.
    double sceneTime_ = 0;
};
