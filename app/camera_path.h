#pragma once
// A closed loop of recorded camera poses, stored in path.pth and played back along a
// smooth curve through every key.

#include <cstddef>
#include <cstdint>
#include <vector>

// A path of a million keys is 24 MB; no recorded tour comes near it.
inline constexpr uint64_t MaxCameraPathFileBytes = uint64_t(24) << 20;

struct PathKey {
    float x = 0, y = 0, z = 0;
    float pitch = 0, yaw = 0, roll = 0;  // degrees, as recorded (not wrapped)
};
static_assert(sizeof(PathKey) == 24, "a key is six packed floats, as in the file");

class CameraPath {
public:
    void clear() { keys_.clear(); }
    int addKey(float x, float y, float z, float pitch, float yaw, float roll);
    // Replaces the keys with the file's. A missing file gives an empty path; a file shorter
    // than its count says keeps the complete keys. Returns false when it could not be read
    // (not a regular file, or larger than MaxCameraPathFileBytes).
    bool load(const char* fileName);
    // Writes all keys, replacing the file only once the new one is complete. Returns false
    // (and leaves the old file as it was) when the file cannot be written.
    bool save(const char* fileName) const;
    // The pose at position t (in keys, t >= 0) on the loop. An empty path gives a zero pose.
    PathKey sample(float t) const;
    int count() const { return int(keys_.size()); }
    const PathKey& key(int index) const { return keys_[std::size_t(index)]; }

private:
    std::vector<PathKey> keys_;
};
