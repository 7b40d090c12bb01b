#include "app/camera_path.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/file_bytes.h"
#include "base/file_problem.h"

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

std::string countOf(int64_t n, const char* thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// The keys a file gave that the path could not take.
struct LeftOut {
    int notFinite = 0;
    int beyondReach = 0;
    bool incompleteKey = false;
    bool any() const { return notFinite || beyondReach || incompleteKey; }
    std::string text() const {
        std::vector<std::string> parts;
        if (notFinite) parts.push_back(countOf(notFinite, "key") + " with values that are not finite numbers");
        if (beyondReach)
            parts.push_back(countOf(beyondReach, "key") + " farther than " + std::to_string(int(PathKeyReach)) +
                            " units from the origin");
        if (incompleteKey) parts.push_back("an incomplete last key");
        std::string list;
        for (size_t i = 0; i < parts.size(); ++i)
            list += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
        return list;
    }
};

}  // namespace

int CameraPath::addKey(float x, float y, float z, float pitch, float yaw, float roll) {
    if (count() >= MaxCameraPathKeys) return -1;
    keys_.push_back({x, y, z, pitch, yaw, roll});
    return int(keys_.size()) - 1;
}

bool CameraPath::load(const char* fileName, std::string* note) {
    std::string ignored;
    std::string& said = note ? *note : ignored;
    said.clear();
    const std::string name = fileName;
    FileBytes file;
    if (const FileReadResult read = readWholeFile(fileName, MaxCameraPathFileBytes, file); read != FileReadResult::Ok) {
        const std::string why = fileProblem(name);
        said = why.empty() ? name + " " + describeFileRead(read) : "cannot read " + name + ": " + why;
        return false;
    }
    const std::span<const uint8_t> bytes = file.bytes();
    if (bytes.size() < CountBytes) {
        said = name + " is not a camera path: it is " + std::to_string(bytes.size()) + " bytes long";
        return false;
    }
    int32_t announced = 0;
    std::memcpy(&announced, bytes.data(), CountBytes);
    if (announced < 0) {
        said = name + " is not a camera path: it announces " + std::to_string(announced) + " keys";
        return false;
    }

    // Only the keys announced are looked at; bytes behind them are ignored.
    const size_t whole = std::min((bytes.size() - CountBytes) / KeyBytes, size_t(announced));
    std::vector<PathKey> keys;
    LeftOut leftOut;
    leftOut.incompleteKey = whole < size_t(announced) && (bytes.size() - CountBytes) % KeyBytes != 0;
    for (size_t i = 0; i < whole; ++i) {
        PathKey key;
        std::memcpy(&key, bytes.data() + CountBytes + i * KeyBytes, KeyBytes);
        const float values[] = {key.x, key.y, key.z, key.pitch, key.yaw, key.roll};
        if (!std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); }))
            ++leftOut.notFinite;
        else if (std::fabs(key.x) > PathKeyReach || std::fabs(key.y) > PathKeyReach || std::fabs(key.z) > PathKeyReach)
            ++leftOut.beyondReach;
        else
            keys.push_back(key);
    }
    // Only a file that announces no key may give an empty path.
    if (keys.empty() && announced > 0) {
        said = name + " has no usable key" + (leftOut.any() ? " (" + leftOut.text() + ")" : "") +
               ": the path was not loaded";
        return false;
    }
    if (leftOut.any())
        said = name + ": left out " + leftOut.text() + "; " + std::to_string(keys.size()) + " keys loaded";
    const int64_t missing = int64_t(announced) - int64_t(whole) - (leftOut.incompleteKey ? 1 : 0);
    if (missing > 0)
        said += (said.empty() ? name + ": " : "; ") + std::string("the file ends ") + countOf(missing, "key") +
                " short of the " + std::to_string(announced) + " it announces";
    keys_ = std::move(keys);
    return true;
}

bool CameraPath::save(const char* fileName, std::string* error) const {
    // Replaced only once the new file is complete, so an interrupted save leaves the old one.
    const int32_t count = int32_t(keys_.size());
    std::vector<uint8_t> bytes(CountBytes + keys_.size() * KeyBytes);
    std::memcpy(bytes.data(), &count, CountBytes);
    if (!keys_.empty()) std::memcpy(bytes.data() + CountBytes, keys_.data(), keys_.size() * KeyBytes);
    std::string ignored;
    return replaceFileAtomically(fileName, bytes, error ? *error : ignored);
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
