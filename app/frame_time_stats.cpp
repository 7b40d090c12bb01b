/*
 * Sorts a copy of the frame times slowest first, so that the extremes sit at its ends and the
 * slowest shares are prefixes of it.
 */
#include "app/frame_time_stats.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

namespace {

// Mean of the slowest share of the frames, sorted slowest first.
double slowestMean(const std::vector<double>& slowestFirst, double share) {
    // The share is rounded down but never to zero, which would divide by zero: 250 frames give 2
    // for 1 % and 1 for 0.1 %.
    const size_t count = std::max<size_t>(1, size_t(double(slowestFirst.size()) * share));
    return std::accumulate(slowestFirst.begin(), slowestFirst.begin() + long(count), 0.0) / double(count);
}

}  // namespace

FrameTimeStats summarizeFrameTimes(std::span<const double> frameMs) {
    FrameTimeStats stats;
    if (frameMs.empty()) return stats;
    std::vector<double> slowestFirst(frameMs.begin(), frameMs.end());
    std::sort(slowestFirst.begin(), slowestFirst.end(), std::greater<>());

    const double totalMs = std::accumulate(slowestFirst.begin(), slowestFirst.end(), 0.0);
    const double n = double(slowestFirst.size());
    stats.frames = slowestFirst.size();
    stats.seconds = totalMs / 1000.0;
    // Frames over total time, not the mean of the rates: 10 ms and 30 ms give 50, not 66.7.
    stats.averageFps = totalMs > 0 ? n / stats.seconds : 0;
    stats.maxMs = slowestFirst.front();
    stats.minMs = slowestFirst.back();
    stats.averageMs = totalMs / n;
    double squares = 0;
    for (double ms : slowestFirst) squares += (ms - stats.averageMs) * (ms - stats.averageMs);
    stats.standardDeviationMs = std::sqrt(squares / n);
    stats.onePercentLowMs = slowestMean(slowestFirst, 0.01);
    stats.pointOnePercentLowMs = slowestMean(slowestFirst, 0.001);
    return stats;
}
