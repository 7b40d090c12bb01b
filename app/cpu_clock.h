#pragma once

#include <cstdint>

// Ticks of the processor's time-stamp counter per second, measured against the monotonic
// clock over a short busy wait.
int64_t measureCpuClock();
