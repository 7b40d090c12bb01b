#pragma once
// Summary of a run of frame times, as the timedemo prints it.

#include <cstddef>
#include <span>

struct FrameTimeStats {
    size_t frames = 0;
    double seconds = 0;     // sum of the frame times
    double averageFps = 0;  // frames / seconds; 0 when no time passed
    double minMs = 0, averageMs = 0, maxMs = 0;
    double standardDeviationMs = 0;  // of the population of frame times
    // Mean frame time of the slowest 1 % and 0.1 % of the frames (at least one frame each):
    // what a player notices as stutter, where the average hides it.
    double onePercentLowMs = 0;
    double pointOnePercentLowMs = 0;
};

// Frame times in milliseconds, in any order. An empty run gives all zeros.
FrameTimeStats summarizeFrameTimes(std::span<const double> frameMs);
