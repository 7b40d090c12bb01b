/*
 * Works out a thread count from the affinity mask, the hardware threads and the CPU quota of the
 * process's control groups. usableCores reads two texts from /proc and passes them to
 * cgroupCpuQuota, which matches each group to the mounts that show it and has leastUpTo walk from
 * the group's directory up to the mount point for the smallest quota. Input that is absent or
 * cannot be parsed becomes nullopt on the way and sets no limit, so usableCoreCount then goes by
 * the cores alone. Only readSmallFile opens files; the parsing works on strings and a reader
 * passed in.
 */
#include "base/usable_cores.h"

#include "base/affinity_mask.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// A whole decimal number and nothing else; false for anything more or less.
bool parseInteger(const std::string& text, long long& value) {
    std::istringstream in(text);
    in >> value;
    // A number too large for long long sets fail as well, so it is refused and not clamped.
    if (in.fail()) return false;
    in >> std::ws;
    // White space after the number has been skipped by now, so "100000" with its new line passes
    // and "100000x" does not.
    return in.eof();
}

std::optional<double> quotaOver(long long quota, long long period) {
    // Zero and negative values mean no quota, which covers v1's -1 and keeps a zero period out of
    // the division.
    if (quota <= 0 || period <= 0) return std::nullopt;
    return double(quota) / double(period);
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    // getline reports no empty part after a final separator, so it is added here: "a," gives "a"
    // and "". An empty text gives no parts.
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

bool listHas(const std::string& commaList, const std::string& word) {
    // Whole items are compared, so "cpu" is not found in "cpuset,cpuacct".
    for (const std::string& item : split(commaList, ','))
        if (item == word) return true;
    return false;
}

// mountinfo writes a space in a path as \040, and likewise tabs, new lines and backslashes.
std::string unescapeMountPath(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
            // Three octal digits make one byte: \040 is 0 * 64 + 4 * 8 + 0 = 32, a space. A first
            // digit of at most 3 keeps the value within a byte, as \377 is 255.
            out.push_back(char((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

struct CgroupMount {
    std::string root;        // the hierarchy's directory shown at the mount point
    std::string mountPoint;
    std::string type;        // cgroup2, or cgroup for a v1 hierarchy
    std::string superOptions;  // a v1 hierarchy names its controllers here
};

// "36 27 0:32 /root /mount/point options [optional fields] - type source superoptions"
std::vector<CgroupMount> cgroupMounts(const std::string& mountInfo) {
    std::vector<CgroupMount> mounts;
    std::istringstream lines(mountInfo);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) words.push_back(word);
        // Words 0 to 5 are always there, but the number of optional fields after them varies, so
        // the dash is searched for from word 6. With one optional field it is word 7 and the type
        // word 8.
        size_t dash = 6;
        while (dash < words.size() && words[dash] != "-") ++dash;
        if (dash + 3 >= words.size()) continue;  // type, source and super options follow the dash
        const std::string& type = words[dash + 1];
        if (type != "cgroup2" && type != "cgroup") continue;
        // Paths are unescaped only after the line is split, since a decoded space would have cut a
        // path in two.
        mounts.push_back({unescapeMountPath(words[3]), unescapeMountPath(words[4]), type, words[dash + 3]});
    }
    return mounts;
}

// The group's path below the mount point: the part of path inside the mounted root, or the mount
// point itself when the group lies outside what is mounted (a container's view of the host's tree).
std::string pathBelowMount(const std::string& path, const std::string& root) {
    if (root == "/") return path;
    if (path == root) return "/";
    // The character after the prefix must be a slash: with root "/a/b", path "/a/b/c" gives "/c",
    // while "/a/bc" only shares the letters and falls through to "/".
    if (path.compare(0, root.size(), root) == 0 && path.size() > root.size() && path[root.size()] == '/')
        return path.substr(root.size());
    return "/";
}

// quotaAt(directory) for the group's directory and each one above it up to the mount point; the least.
std::optional<double> leastUpTo(const std::string& mountPoint, std::string relative,
                                const std::function<std::optional<double>(const std::string&)>& quotaAt) {
    std::optional<double> least;
    // A limit on a parent group binds its children too, so "/a/b" asks at mountPoint/a/b,
    // mountPoint/a and mountPoint. The end is tested after quotaAt, so that the mount point itself
    // is asked, and each round shortens relative, so the loop ends.
    for (;;) {
        while (relative.size() > 1 && relative.back() == '/') relative.pop_back();
        const std::string dir = relative == "/" || relative.empty() ? mountPoint : mountPoint + relative;
        const std::optional<double> here = quotaAt(dir);
        if (here && (!least || *here < *least)) least = here;
        if (relative == "/" || relative.empty()) return least;
        const size_t slash = relative.rfind('/');
        // A slash at 0 means the last component is being removed: "/a" becomes "/", which stands
        // for the mount point, where substr would give an empty string.
        relative = slash == 0 || slash == std::string::npos ? "/" : relative.substr(0, slash);
    }
}

std::optional<std::string> readSmallFile(const std::string& path) {
    // Files of /proc and of control groups say they are empty: read to the end, within a bound.
    constexpr size_t MaxBytes = size_t(4) << 20;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> text(std::in_place);
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // Both a read error and a text past the bound give nullopt, never a cut text. The sign is
        // tested first, as -1 turned into size_t would be a huge number. An empty file is not a
        // failure and gives an empty string.
        if (n < 0 || text->size() + size_t(n) > MaxBytes) text.reset();
        if (n <= 0 || !text) break;
        text->append(chunk, size_t(n));
    }
    ::close(fd);
    return text;
}

}  // namespace

std::optional<double> cpuQuotaFromCpuMax(const std::string& cpuMax) {
    std::istringstream in(cpuMax);
    std::string quota, period;
    if (!(in >> quota >> period)) return std::nullopt;
    long long q = 0, p = 0;
    if (quota == "max" || !parseInteger(quota, q) || !parseInteger(period, p)) return std::nullopt;
    return quotaOver(q, p);
}

std::optional<double> cpuQuotaFromCfs(const std::string& quotaMicroseconds, const std::string& periodMicroseconds) {
    long long q = 0, p = 0;
    if (!parseInteger(quotaMicroseconds, q) || !parseInteger(periodMicroseconds, p)) return std::nullopt;
    return quotaOver(q, p);
}

std::optional<double> cgroupCpuQuota(const std::string& procSelfCgroup, const std::string& mountInfo,
                                     const SmallFileReader& readFile) {
    const std::vector<CgroupMount> mounts = cgroupMounts(mountInfo);
    std::optional<double> least;
    // Keeps the smallest quota over all hierarchies and mounts; a nullopt leaves the one found so
    // far.
    const auto take = [&least](std::optional<double> quota) {
        if (quota && (!least || *quota < *least)) least = quota;
    };
    const auto v2At = [&readFile](const std::string& dir) -> std::optional<double> {
        const std::optional<std::string> text = readFile(dir + "/cpu.max");
        return text ? cpuQuotaFromCpuMax(*text) : std::nullopt;
    };
    const auto v1At = [&readFile](const std::string& dir) -> std::optional<double> {
        const std::optional<std::string> quota = readFile(dir + "/cpu.cfs_quota_us");
        // The period is read only when there is a quota, and either file missing means no limit
        // from this directory.
        const std::optional<std::string> period = quota ? readFile(dir + "/cpu.cfs_period_us") : std::nullopt;
        return period ? cpuQuotaFromCfs(*quota, *period) : std::nullopt;
    };
    std::istringstream lines(procSelfCgroup);
    // "hierarchy:controllers:path"; v2's line is "0::path".
    for (std::string line; std::getline(lines, line);) {
        const size_t first = line.find(':'), second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        // The path is everything after the second colon, so further colons stay part of it.
        const std::string path = line.substr(second + 1);
        if (path.empty() || path[0] != '/') continue;
        // "0::/a" is v2, as its controller list is empty; "4:cpu,cpuacct:/a" is v1 and counts
        // because its list names cpu.
        const bool v2 = line.compare(0, first, "0") == 0 && controllers.empty();
        if (!v2 && !listHas(controllers, "cpu")) continue;
        for (const CgroupMount& m : mounts) {
            // Each v1 hierarchy has a mount of its own, so the type is not enough there: the super
            // options must name cpu too, or the path would be looked up in another controller's
            // tree.
            if (v2 ? m.type != "cgroup2" : m.type != "cgroup" || !listHas(m.superOptions, "cpu")) continue;
            const std::string relative = pathBelowMount(path, m.root);
            if (v2)
                take(leastUpTo(m.mountPoint, relative, v2At));
            else
                take(leastUpTo(m.mountPoint, relative, v1At));
        }
    }
    return least;
}

unsigned usableCoreCount(unsigned affinityCores, unsigned hardwareThreads, std::optional<double> quota) {
    unsigned cores = affinityCores > 0 ? affinityCores : hardwareThreads > 0 ? hardwareThreads : 1;
    // Rounded up, a quota of 1.5 on 64 cores gives 2 and one of 0.5 gives 1, while 100 on 8 cores
    // changes nothing. The comparison is made in double before the cast, so a quota too large for
    // unsigned is never converted.
    if (quota && *quota > 0 && std::isfinite(*quota) && std::ceil(*quota) < double(cores))
        cores = unsigned(std::ceil(*quota));
    return cores > 0 ? cores : 1;
}

unsigned usableCores() {
    const std::optional<std::string> groups = readSmallFile("/proc/self/cgroup");
    // Each step runs only if the one before gave something, so a system without these /proc files
    // ends with no quota.
    const std::optional<std::string> mounts = groups ? readSmallFile("/proc/self/mountinfo") : std::nullopt;
    const std::optional<double> quota = mounts ? cgroupCpuQuota(*groups, *mounts, readSmallFile) : std::nullopt;
    return usableCoreCount(affinityMaskCores(), std::thread::hardware_concurrency(), quota);
}
