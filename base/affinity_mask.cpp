#include "base/affinity_mask.h"

#include <sched.h>

#include <cerrno>
#include <cstddef>

unsigned affinityMaskCores() {
    // Masks grow with the machine: start at the usual size and double while the kernel's is larger.
    for (size_t cpus = CPU_SETSIZE; cpus <= (size_t(1) << 16); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (!set) return 0;
        const size_t bytes = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(bytes, set);
        const int got = sched_getaffinity(0, bytes, set);
        const int count = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
        const int error = errno;
        CPU_FREE(set);
        if (got == 0) return unsigned(count);
        if (error != EINVAL) return 0;
    }
    return 0;
}
