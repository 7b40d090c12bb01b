#pragma once
// How many threads of work the process can run at once: the cores it may be scheduled on (its
// affinity mask, which taskset and container runtimes narrow), no more than the CPU quota of its
// control group where one is set (a container allowed 2 CPUs of a 64-core host gets 2 threads'
// worth of time, however many cores it sees).

#include <functional>
#include <optional>
#include <string>

// A quota in CPUs from a control group's files, nullopt when none is set or the text is not one:
// cgroup v2's cpu.max ("max 100000": none, "150000 100000": 1.5), and v1's cpu.cfs_quota_us
// ("-1": none) over cpu.cfs_period_us.
std::optional<double> cpuQuotaFromCpuMax(const std::string& cpuMax);
std::optional<double> cpuQuotaFromCfs(const std::string& quotaMicroseconds, const std::string& periodMicroseconds);

// Reads a small file whole; nullopt when it cannot be read.
using SmallFileReader = std::function<std::optional<std::string>(const std::string& path)>;

// The quota of the process's control groups, v2 and v1 alike: the least set on its group or any
// group above it, up to the root of the hierarchy as mounted. procSelfCgroup and mountInfo are
// the texts of /proc/self/cgroup and /proc/self/mountinfo; the groups' files are read by readFile.
std::optional<double> cgroupCpuQuota(const std::string& procSelfCgroup, const std::string& mountInfo,
                                     const SmallFileReader& readFile);

// Threads worth running: the cores of the affinity mask (when it could not be read, 0, the
// hardware threads; 0 there too counts as 1), no more than the quota rounded up, at least 1.
unsigned usableCoreCount(unsigned affinityCores, unsigned hardwareThreads, std::optional<double> quota);

// usableCoreCount for this process, from the system.
unsigned usableCores();
