// The cores a process may use: its affinity, within a control group's CPU quota, from the
// texts the system gives (cgroup v2 and v1, nested groups, a container's view of the tree).

#include "base/usable_cores.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <thread>

namespace {

struct QuotaCase {
    const char* text;
    std::optional<double> quota;
};

TEST(CpuQuota, CgroupV2CpuMax) {
    const QuotaCase cases[] = {
        {"max 100000\n", std::nullopt}, {"150000 100000\n", 1.5}, {"200000 100000", 2.0},
        {"50000 100000\n", 0.5},        {"100000\n", std::nullopt}, {"", std::nullopt},
        {"0 100000\n", std::nullopt},   {"100000 0\n", std::nullopt}, {"-1 100000\n", std::nullopt},
        {"12x 100000\n", std::nullopt},
    };
    for (const QuotaCase& c : cases) EXPECT_EQ(cpuQuotaFromCpuMax(c.text), c.quota) << '"' << c.text << '"';
}

TEST(CpuQuota, CgroupV1CfsQuotaOverPeriod) {
    EXPECT_EQ(cpuQuotaFromCfs("-1\n", "100000\n"), std::nullopt);
    EXPECT_EQ(cpuQuotaFromCfs("250000\n", "100000\n"), 2.5);
    EXPECT_EQ(cpuQuotaFromCfs("100000", "50000"), 2.0);
    EXPECT_EQ(cpuQuotaFromCfs("100000\n", "0\n"), std::nullopt);
    EXPECT_EQ(cpuQuotaFromCfs("", "100000\n"), std::nullopt);
    EXPECT_EQ(cpuQuotaFromCfs("lots\n", "100000\n"), std::nullopt);
}

// Control-group files by path; a missing one cannot be read.
struct FakeFiles {
    std::map<std::string, std::string> files;
    SmallFileReader reader() const {
        return [this](const std::string& path) -> std::optional<std::string> {
            const auto found = files.find(path);
            if (found == files.end()) return std::nullopt;
            return found->second;
        };
    }
};

const std::string v2Mount = "30 25 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n";
const std::string v1Mounts =
    "36 27 0:32 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "37 36 0:33 / /sys/fs/cgroup/cpu,cpuacct rw,relatime shared:12 - cgroup cgroup rw,cpu,cpuacct\n"
    "38 36 0:34 / /sys/fs/cgroup/cpuset rw,relatime - cgroup cgroup rw,cpuset\n"
    "39 36 0:35 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";

TEST(CgroupCpuQuota, V2TakesTheLeastQuotaOfTheGroupAndThoseAboveIt) {
    FakeFiles fs;
    fs.files["/sys/fs/cgroup/cpu.max"] = "max 100000\n";
    fs.files["/sys/fs/cgroup/user.slice/cpu.max"] = "300000 100000\n";
    fs.files["/sys/fs/cgroup/user.slice/job/cpu.max"] = "max 100000\n";
    const std::string self = "0::/user.slice/job\n";
    EXPECT_EQ(cgroupCpuQuota(self, v2Mount, fs.reader()), 3.0);
    fs.files["/sys/fs/cgroup/user.slice/job/cpu.max"] = "150000 100000\n";
    EXPECT_EQ(cgroupCpuQuota(self, v2Mount, fs.reader()), 1.5);
    // A group without the cpu controller has no cpu.max: the ones above still count.
    fs.files.erase("/sys/fs/cgroup/user.slice/job/cpu.max");
    EXPECT_EQ(cgroupCpuQuota(self, v2Mount, fs.reader()), 3.0);
    fs.files.clear();
    EXPECT_EQ(cgroupCpuQuota(self, v2Mount, fs.reader()), std::nullopt);
}

TEST(CgroupCpuQuota, V1ReadsTheCpuHierarchyAlone) {
    FakeFiles fs;
    const std::string self =
        "12:cpuset:/docker/abc\n4:cpu,cpuacct:/docker/abc\n1:name=systemd:/docker/abc\n0::/docker/abc\n";
    fs.files["/sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_quota_us"] = "200000\n";
    fs.files["/sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_period_us"] = "100000\n";
    fs.files["/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us"] = "-1\n";
    fs.files["/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us"] = "100000\n";
    // The cpuset hierarchy is another controller, whatever its files say.
    fs.files["/sys/fs/cgroup/cpuset/docker/abc/cpu.cfs_quota_us"] = "10000\n";
    fs.files["/sys/fs/cgroup/cpuset/docker/abc/cpu.cfs_period_us"] = "100000\n";
    EXPECT_EQ(cgroupCpuQuota(self, v1Mounts, fs.reader()), 2.0);
    // v2's hierarchy beside it, with a lower quota of its own: the least of both.
    fs.files["/sys/fs/cgroup/unified/docker/abc/cpu.max"] = "100000 100000\n";
    EXPECT_EQ(cgroupCpuQuota(self, v1Mounts, fs.reader()), 1.0);
}

TEST(CgroupCpuQuota, AContainerSeesItsOwnGroupAtTheMountPoint) {
    // The mount shows the host's /docker/abc as its root: the group's files are at the mount
    // point itself, and nothing above it is visible.
    const std::string mounts = "30 25 0:26 /docker/abc /sys/fs/cgroup ro,nosuid - cgroup2 cgroup2 rw\n";
    FakeFiles fs;
    fs.files["/sys/fs/cgroup/cpu.max"] = "400000 100000\n";
    EXPECT_EQ(cgroupCpuQuota("0::/docker/abc\n", mounts, fs.reader()), 4.0);
    EXPECT_EQ(cgroupCpuQuota("0::/docker/abc/inner\n", mounts, fs.reader()), 4.0);
    fs.files["/sys/fs/cgroup/inner/cpu.max"] = "100000 100000\n";
    EXPECT_EQ(cgroupCpuQuota("0::/docker/abc/inner\n", mounts, fs.reader()), 1.0);
    // A cgroup namespace shows the group as / already.
    EXPECT_EQ(cgroupCpuQuota("0::/\n", mounts, fs.reader()), 4.0);
}

TEST(CgroupCpuQuota, MountPointsWithSpacesAndUnusableTexts) {
    const std::string mounts = "30 25 0:26 / /mnt/my\\040groups rw - cgroup2 cgroup2 rw\n";
    FakeFiles fs;
    fs.files["/mnt/my groups/job/cpu.max"] = "250000 100000\n";
    EXPECT_EQ(cgroupCpuQuota("0::/job\n", mounts, fs.reader()), 2.5);
    EXPECT_EQ(cgroupCpuQuota("", mounts, fs.reader()), std::nullopt);
    EXPECT_EQ(cgroupCpuQuota("garbage\n0:x\n", mounts, fs.reader()), std::nullopt);
    EXPECT_EQ(cgroupCpuQuota("0::/job\n", "a b c\n- - -\n", fs.reader()), std::nullopt);
}

struct CountCase {
    unsigned affinity, hardware;
    std::optional<double> quota;
    unsigned expected;
};

TEST(UsableCoreCount, AffinityWithinTheQuotaRoundedUp) {
    const CountCase cases[] = {
        {3, 15, std::nullopt, 3},  // taskset -c 0-2 on a 15-thread machine
        {15, 15, std::nullopt, 15}, {15, 15, 2.0, 2},  {15, 15, 1.5, 2}, {15, 15, 0.5, 1},
        {2, 64, 8.0, 2},            {0, 8, std::nullopt, 8},  // affinity unknown: the hardware's
        {0, 0, std::nullopt, 1},    {0, 0, 4.0, 1},    {4, 4, 100.0, 4},
    };
    for (const CountCase& c : cases)
        EXPECT_EQ(usableCoreCount(c.affinity, c.hardware, c.quota), c.expected)
            << c.affinity << " cores, " << c.hardware << " hardware, quota " << c.quota.value_or(-1);
}

// This process, narrowed to one core as taskset does, in a child of its own.
TEST(UsableCores, FollowTheAffinityMask) {
    EXPECT_GE(usableCores(), 1u);
    EXPECT_LE(usableCores(), std::max(1u, std::thread::hardware_concurrency()));
    const pid_t child = fork();
    if (child == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu() >= 0 ? sched_getcpu() : 0, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(100);
        _exit(int(usableCores()));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
