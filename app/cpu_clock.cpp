#include "app/cpu_clock.h"

#include "platform/clock.h"

__extension__ typedef __int128 Int128;

int64_t measureCpuClock() {
    const int64_t frequency = platform::performanceFrequency();
    const int64_t counter0 = platform::performanceCounter();
    const int64_t stamp0 = platform::timeStampCounter();
    // Only has to take a few milliseconds; volatile keeps the optimiser from removing it.
    volatile int sink = 0;
    for (int i = 0; i < 2500000; ++i) sink = i;
    (void)sink;
    const int64_t counter1 = platform::performanceCounter();
    const int64_t stamp1 = platform::timeStampCounter();
    const int64_t elapsed = counter1 - counter0;
    if (elapsed <= 0) return frequency;
    // Multiply first, divide last; in 128 bits, because ticks times nanoseconds-per-second
    // overflows 64 bits after a few milliseconds at today's clock rates.
    return int64_t((Int128(stamp1 - stamp0) * frequency) / elapsed);
}
