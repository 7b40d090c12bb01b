#include "app/camera_path.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/file_bytes.h"

namespace {

constexpr size_t CountBytes = 4;
constexpr size_t KeyBytes = sizeof(PathKey);

// Brings a[j] within 180 degrees of its predecessor by whole turns. Subtracting one turn at
// a time matches the recorded behaviour bit for bit. Absurd values must not loop for ever:
// a gap of many turns is first cut to at most half a turn (remainder is exact, where
// subtracting a product of 360 loses the result once the gap passes 2^53), and the loop
// stops where a float is too coarse for a turn to change it (from 2^33, about 8.6e9
// degrees, a float's step is 1024 and value - 360 rounds back to value).
float unwrapAgainst(float previous, float value) {
    if (!std::isfinite(previous) || !std::isfinite(value)) return value;
    const double gap = double(value) - previous;
    if (std::fabs(gap) > 360.0 * 64) value = float(double(previous) + std::remainder(gap, 360.0));
    if (value > previous) {
        for (float turned; value - previous > 180 && (turned = value - 360) != value;) value = turned;
    } else {
        for (float turned; previous - value > 180 && (turned = value + 360) != value;) value = turned;
    }
    return value;
}

float cubic(float p0, float p1, float p2, float p3, float e) {
    const float a = p0 - p1;
    const float p = (p3 - p2) - a;
    return p1 + e * (e * ((a - p) + e * p) + (p2 - p0));
}

}  // namespace

int CameraPath::addKey(float x, float y, float z, float pitch, float yaw, float roll) {
    keys_.push_back({x, y, z, pitch, yaw, roll});
    return int(keys_.size()) - 1;
}

bool CameraPath::load(const char* fileName) {
    clear();
    FileBytes file;
    if (readWholeFile(fileName, MaxCameraPathFileBytes, file) != FileReadResult::Ok) return false;
    int32_t announced = 0;
    if (file.size() >= CountBytes) std::memcpy(&announced, file.data(), CountBytes);
    // Never trust the count for the allocation: take what is there, up to the count.
    const size_t complete = (file.size() - std::min(file.size(), CountBytes)) / KeyBytes;
    const size_t count = announced > 0 ? std::min(complete, size_t(announced)) : 0;
    keys_.resize(count);
    if (count > 0) std::memcpy(keys_.data(), file.data() + CountBytes, count * KeyBytes);
    return true;
}

bool CameraPath::save(const char* fileName) const {
    // Replaced only once the new file is complete, so an interrupted save leaves the old one.
    const int32_t count = int32_t(keys_.size());
    std::vector<uint8_t> bytes(CountBytes + keys_.size() * KeyBytes);
    std::memcpy(bytes.data(), &count, CountBytes);
    if (!keys_.empty()) std::memcpy(bytes.data() + CountBytes, keys_.data(), keys_.size() * KeyBytes);
    std::string error;
    return replaceFileAtomically(fileName, bytes, error);
}

PathKey CameraPath::sample(float t) const {
    const int64_t n = int64_t(keys_.size());
    if (n == 0) return {};
    // Whole keys and fraction; fmod keeps any finite position on the loop without overflow.
    if (!(t >= 0) || !std::isfinite(t)) t = 0;
    const double whole = std::floor(double(t));
    const float e = float(double(t) - whole);
    const int64_t base = int64_t(std::fmod(whole, double(n)));
    const PathKey& k0 = keys_[size_t((base + n - 1) % n)];
    const PathKey& k1 = keys_[size_t(base)];
    const PathKey& k2 = keys_[size_t((base + 1) % n)];
    const PathKey& k3 = keys_[size_t((base + 2) % n)];

    auto angle = [&](float PathKey::*field) {
        const float a0 = k0.*field;
        const float a1 = unwrapAgainst(a0, k1.*field);
        const float a2 = unwrapAgainst(a1, k2.*field);
        const float a3 = unwrapAgainst(a2, k3.*field);
        return cubic(a0, a1, a2, a3, e);
    };
    auto position = [&](float PathKey::*field) { return cubic(k0.*field, k1.*field, k2.*field, k3.*field, e); };

    return {position(&PathKey::x), position(&PathKey::y), position(&PathKey::z),
            angle(&PathKey::pitch), angle(&PathKey::yaw), angle(&PathKey::roll)};
}
