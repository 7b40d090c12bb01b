#pragma once
// The two clocks the program times itself with.

#include <cstdint>

namespace platform {

// A monotonic counter and its rate in counts per second (nanoseconds here).
int64_t performanceCounter();
int64_t performanceFrequency();
// The processor's time-stamp counter (the monotonic counter where there is none).
int64_t timeStampCounter();

}  // namespace platform
