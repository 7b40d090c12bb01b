#include "app/frame_rate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/frame_clock.h"

void FrameRateCounter::add(float frameTime) {
    if (!(frameTime > 0)) return;
    std::rotate(rates_.begin(), rates_.begin() + 1, rates_.end());
    rates_.back() = float(TimeUnitsPerSecond / frameTime);
    count_ = std::min(count_ + 1, Depth);
}

std::string FrameRateCounter::text() const {
    if (count_ == 0) return {};
    float sum = 0;
    for (int i = Depth - count_; i < Depth; ++i) sum += rates_[size_t(i)];
    const float average = sum / float(count_);
    // A rate beyond int's range (a frame of a few units on a huge clock) is shown capped.
    const double rounded = std::min(std::floor(double(average) + 0.5), 2147483647.0);
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(rounded));
    return text;
}
