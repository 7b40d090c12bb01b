// libFuzzer target: a camera path file, loaded as the demo loads path.pth and then played
// back: sampled at the keys, between them and past the end of the loop.
//
// CameraPath reads only from a named file, so every input is written to one in-memory file
// (memfd) and loaded through its /proc/self/fd name.

#include <sys/mman.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/camera_path.h"

namespace {

const std::string& pathFile() {
    static const std::string name = [] {
        const int fd = memfd_create("path.pth", 0);
        if (fd < 0) {
            std::perror("fuzz_camera_path: memfd_create");
            std::abort();
        }
        return "/proc/self/fd/" + std::to_string(fd);
    }();
    return name;
}

bool writeFile(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(pathFile().c_str(), "wb");  // truncates
    if (!file) return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!writeFile(data, size)) std::abort();
    CameraPath path;
    // A refused file is a clean answer; whatever is taken must be playable.
    if (!path.load(pathFile().c_str()) || path.count() == 0) return 0;
    // Positions at and between the first keys, at the loop's end and past it, and one taken
    // from the input's last four bytes (any float, NaN and infinities too).
    float last = 0;
    if (size >= sizeof last) std::memcpy(&last, data + size - sizeof last, sizeof last);
    for (int i = 0; i < path.count(); ++i) {
        const PathKey& k = path.key(i);
        const float values[] = {k.x, k.y, k.z, k.pitch, k.yaw, k.roll};
        for (const float v : values)
            if (!std::isfinite(v)) std::abort();
        if (std::fabs(k.x) > PathKeyReach || std::fabs(k.y) > PathKeyReach || std::fabs(k.z) > PathKeyReach)
            std::abort();
    }
    const float n = float(path.count());
    const float positions[] = {0, 0.5f, 1, 1.25f, 2.75f, n - 0.5f, n, n + 0.25f, 3 * n + 0.9f, last};
    for (const float t : positions) path.sample(t);
    return 0;
}
