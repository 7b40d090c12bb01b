/*
 * Reads the system's monotonic clock in nanoseconds and, on x86, the processor's own counter,
 * whose rate performanceFrequency does not give.
 */
#include "platform/clock.h"

#include <time.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace platform {

int64_t performanceCounter() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened before multiplying: 2 s and 5 ns give 2000000005.
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t performanceFrequency() { return 1000000000; }

int64_t timeStampCounter() {
#if defined(__x86_64__) || defined(__i386__)
    return int64_t(__rdtsc());
#else
    return performanceCounter();
#endif
}

}  // namespace platform
