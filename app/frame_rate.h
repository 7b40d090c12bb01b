#pragma once
// The frame-rate counter: the mean of the last eight frame rates, as the overlay shows it.

#include <array>
#include <string>

class FrameRateCounter {
public:
    // Records one frame of frameTime units (10 µs). Frames of 0 or less (the first frame,
    // two equal clock readings) have no rate and are left out.
    void add(float frameTime);
    // The mean of the recorded rates (at most the last eight) rounded to the nearest
    // integer; empty while no frame with a rate has been seen.
    std::string text() const;

private:
    static constexpr int Depth = 8;
    std::array<float, Depth> rates_{};  // oldest first
    int count_ = 0;
};
