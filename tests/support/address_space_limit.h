#pragma once
// Work run in a child process with a limit on its address space (RLIMIT_AS, as ulimit -v sets):
// what it has mapped when it starts plus a headroom, so that an allocation larger than the
// headroom fails wherever the test process stands. Large allocations are mapped on their own
// there (not served from free memory the heap kept from earlier tests), so one of a few
// megabytes is enough to fail. The child reports through its exit status; no test macro runs in it.

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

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

struct ChildResult {
    bool exited = false;  // false: killed by a signal (a crash, an abort on an uncaught exception)
    int status = -1;      // the exit status, or the signal
    std::string describe() const {
        return exited ? "exited with status " + std::to_string(status) : "was killed by signal " + std::to_string(status);
    }
};

// Runs work in a forked child limited to headroom bytes above what it maps at the start;
// work's result (0 to 255) becomes the child's exit status. With threadStacks set, every thread
// the child starts asks for a stack of that many bytes, so that with a headroom below it no
// thread can start at all.
inline ChildResult runLimited(uint64_t headroom, const std::function<int()>& work, size_t threadStacks = 0) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (threadStacks > 0) {
            pthread_attr_t attributes;
            pthread_attr_init(&attributes);
            pthread_attr_setstacksize(&attributes, threadStacks);
            if (pthread_setattr_default_np(&attributes) != 0) _exit(250);
        }
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
        malloc_trim(0);
        const rlim_t limit = rlim_t(mappedNow() + headroom);
        const rlimit wanted{limit, limit};
        if (setrlimit(RLIMIT_AS, &wanted) != 0) _exit(251);
        const int result = work();
        std::fflush(nullptr);
        _exit(result);
    }
    ChildResult result;
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return result;
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return result;
}

}  // namespace address_space
