#pragma once
// A closed loop of recorded camera poses, stored in path.pth and played back along a
// smooth curve through every key.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A path of a million keys is 24 MB; no recorded tour comes near it.
inline constexpr uint64_t MaxCameraPathFileBytes = uint64_t(24) << 20;
// The most keys such a file holds (1,048,575): a path never grows past what it can be read
// back as.
inline constexpr int MaxCameraPathKeys = int((MaxCameraPathFileBytes - 4) / 24);

struct PathKey {
    float x = 0, y = 0, z = 0;
    float pitch = 0, yaw = 0, roll = 0;  // degrees, as recorded (not wrapped)
};
static_assert(sizeof(PathKey) == 24, "a key is six packed floats, as in the file");

// How far from the origin, along any axis, a key may stand: the far plane's distance. A
// camera beyond it sees nothing of a level around the origin, and positions like 1e27 leave
// the view matrix no precision at all.
inline constexpr float PathKeyReach = 32000;

class CameraPath {
public:
    void clear() { keys_.clear(); }
    // Appends a key and returns its index; -1, adding nothing, when the path already holds
    // MaxCameraPathKeys.
    int addKey(float x, float y, float z, float pitch, float yaw, float roll);
    // Replaces the keys with the file's, once it has been read whole and found good: a count
    // of zero or more, then the keys. Keys with a value that is not a finite number, or a
    // position beyond PathKeyReach, are left out, and so is an incomplete last key; bytes
    // behind the announced keys are ignored. False, with the keys as they were, when the file
    // cannot be read (not a regular file, or larger than MaxCameraPathFileBytes), is shorter
    // than a count, announces fewer than zero keys or has keys but none that can be used. note (when given) says why it was refused, or what was left out
    // of a file that was taken; empty when it was taken whole.
    bool load(const char* fileName, std::string* note = nullptr);
    // Writes all keys, replacing the file only once the new one is complete. Returns false
    // (and leaves the old file as it was) when the file cannot be written, with error (when
    // given) saying why.
    bool save(const char* fileName, std::string* error = nullptr) const;
    // The pose at position t (in keys, t >= 0) on the loop. An empty path gives a zero pose.
    PathKey sample(float t) const;
    int count() const { return int(keys_.size()); }
    const PathKey& key(int index) const { return keys_[std::size_t(index)]; }

private:
    std::vector<PathKey> keys_;
};
