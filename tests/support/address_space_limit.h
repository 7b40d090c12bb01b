#pragma once
// Work run under a limit on the address space (RLIMIT_AS, as ulimit -v sets): what the process
// has mapped when the work starts plus a headroom, so that an allocation larger than the
// headroom fails wherever the test stands. The work runs in a fresh copy of the test program
// that runs this test alone (a "threadsafe" death test), not in a fork of a process whose heap
// keeps the free memory of earlier tests, which would serve what should fail. Large
// allocations are mapped on their own, so one of a few megabytes is enough to fail. The work
// reports through its exit status.
//
//   const auto work = [&] { ...; return status; };
//   EXPECT_STATUS_UNDER_ADDRESS_LIMIT(address_space::Limit{headroom}, work, expected);

#include <gtest/gtest.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>

namespace address_space {

// Bytes of address space the process has mapped now.
inline uint64_t mappedNow() {
    unsigned long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    return uint64_t(pages) * uint64_t(sysconf(_SC_PAGESIZE));
}

struct Limit {
    uint64_t headroom;        // bytes above what the process maps when the work starts
    size_t threadStacks = 0;  // when set, the stack every thread asks for: above the headroom,
                              // no thread can start at all
};

// Sets the limit and ends the process with work's result (0 to 255).
[[noreturn]] inline void exitUnderLimit(const Limit& limit, const std::function<int()>& work) {
    if (limit.threadStacks > 0) {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, limit.threadStacks);
        if (pthread_setattr_default_np(&attributes) != 0) _exit(250);
    }
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    malloc_trim(0);
    const rlim_t bytes = rlim_t(mappedNow() + limit.headroom);
    const rlimit wanted{bytes, bytes};
    if (setrlimit(RLIMIT_AS, &wanted) != 0) _exit(251);
    const int result = work();
    std::fflush(nullptr);
    _exit(result);
}

}  // namespace address_space

// work: a named callable (a lambda written in the macro's arguments would split at its commas).
#define EXPECT_STATUS_UNDER_ADDRESS_LIMIT(limit, work, expected)                                             \
    do {                                                                                                    \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                                    \
        EXPECT_EXIT(address_space::exitUnderLimit((limit), (work)), ::testing::ExitedWithCode(expected), ""); \
    } while (false)
