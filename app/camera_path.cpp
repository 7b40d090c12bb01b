/*
 * Keeps the keys of a camera loop, moves them to and from disk, and blends between them for
 * playback. The file is a 32-bit count followed by the PathKey records copied byte for byte, so
 * the struct's layout and the machine's byte order are the file format. Loading filters the
 * records into a separate list that replaces the held keys only at the very end, while sampling
 * reads four keys around the playback position and blends each pose value on its own.
 */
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
#include "base/loop_curve.h"

namespace {

constexpr size_t CountBytes = 4;
constexpr size_t KeyBytes = sizeof(PathKey);

std::string countOf(int64_t n, const char* thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// The keys a file gave that the path could not take.
struct LeftOut {
    // A key is counted under one reason only: one that is both infinite and far away counts as not
    // finite.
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
        // Joins the parts as prose: two give "a and b", three give "a, b and c".
        for (size_t i = 0; i < parts.size(); ++i)
            list += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
        return list;
    }
};

}  // namespace

int CameraPath::addKey(float x, float y, float z, float pitch, float yaw, float roll) {
    // Keeps a saved path readable: 1,048,575 keys take 25,165,804 bytes, just under the limit that
    // load accepts.
    if (count() >= MaxCameraPathKeys) return -1;
    keys_.push_back({x, y, z, pitch, yaw, roll});
    return int(keys_.size()) - 1;
}

bool CameraPath::load(const char* fileName, std::string* note) {
    std::string ignored;
    // Gives the messages below a target even when the caller passed no note.
    std::string& said = note ? *note : ignored;
    said.clear();
    const std::string name = fileName;
    FileBytes file;
    if (const FileReadResult read = readWholeFile(fileName, MaxCameraPathFileBytes, file); read != FileReadResult::Ok) {
        // The reason found for the file name is preferred; the read result's own description
        // stands in when there is none.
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
    // Must come before the casts to size_t below, where a negative count would turn into a huge
    // one.
    if (announced < 0) {
        said = name + " is not a camera path: it announces " + std::to_string(announced) + " keys";
        return false;
    }

    // Only the keys announced are looked at; bytes behind them are ignored.
    const size_t whole = std::min((bytes.size() - CountBytes) / KeyBytes, size_t(announced));
    std::vector<PathKey> keys;
    LeftOut leftOut;
    // A partial record matters only if it belongs to an announced key. With 60 bytes after the
    // count, two keys are whole and 12 bytes remain: an incomplete key if three were announced,
    // ignored trailing bytes if two were.
    leftOut.incompleteKey = whole < size_t(announced) && (bytes.size() - CountBytes) % KeyBytes != 0;
    for (size_t i = 0; i < whole; ++i) {
        PathKey key;
        std::memcpy(&key, bytes.data() + CountBytes + i * KeyBytes, KeyBytes);
        const float values[] = {key.x, key.y, key.z, key.pitch, key.yaw, key.roll};
        // Tested before the distance, because comparisons with NaN are false and such a key would
        // pass the reach check.
        if (!std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); }))
            ++leftOut.notFinite;
        else if (std::fabs(key.x) > PathKeyReach || std::fabs(key.y) > PathKeyReach || std::fabs(key.z) > PathKeyReach)
            ++leftOut.beyondReach;
        else
            keys.push_back(key);
    }
    // Only a file that announces no key may give an empty path.
    if (keys.empty() && announced > 0) {
        // The bracket is dropped when nothing was left out, as in a file that ends right after its
        // count.
        said = name + " has no usable key" + (leftOut.any() ? " (" + leftOut.text() + ")" : "") +
               ": the path was not loaded";
        return false;
    }
    if (leftOut.any())
        said = name + ": left out " + leftOut.text() + "; " + std::to_string(keys.size()) + " keys loaded";
    // The partial key is already reported as left out, so it is not counted again: 10 announced, 2
    // whole and 1 partial leave 7 missing.
    const int64_t missing = int64_t(announced) - int64_t(whole) - (leftOut.incompleteKey ? 1 : 0);
    if (missing > 0)
        said += (said.empty() ? name + ": " : "; ") + std::string("the file ends ") + countOf(missing, "key") +
                " short of the " + std::to_string(announced) + " it announces";
    // No failure can follow, so each refusal above leaves the held keys untouched.
    keys_ = std::move(keys);
    return true;
}

bool CameraPath::save(const char* fileName, std::string* error) const {
    // Replaced only once the new file is complete, so an interrupted save leaves the old one.
    const int32_t count = int32_t(keys_.size());
    std::vector<uint8_t> bytes(CountBytes + keys_.size() * KeyBytes);
    std::memcpy(bytes.data(), &count, CountBytes);
    // The data pointer of an empty vector may be null, which memcpy must not be given even for
    // zero bytes. An empty path is written as a bare count of 0, which load accepts.
    if (!keys_.empty()) std::memcpy(bytes.data() + CountBytes, keys_.data(), keys_.size() * KeyBytes);
    std::string ignored;
    return replaceFileAtomically(fileName, bytes, error ? *error : ignored);
}

PathKey CameraPath::sample(float t) const {
    const int64_t n = int64_t(keys_.size());
    // The lookups below need at least one key to index.
    if (n == 0) return {};
    const LoopSpan span = loopSpanAt(t, n);
    const float e = span.e;
    const PathKey& k0 = keys_[size_t(span.k0)];
    const PathKey& k1 = keys_[size_t(span.k1)];
    const PathKey& k2 = keys_[size_t(span.k2)];
    const PathKey& k3 = keys_[size_t(span.k3)];

    // Each angle is unwrapped against the already unwrapped one before it, not the recorded one,
    // so that an adjustment carries on through the rest of the four. Positions do not wrap and go
    // into the curve as recorded.
    auto angle = [&](float PathKey::*field) {
        const float a0 = k0.*field;
        const float a1 = unwrapAgainst(a0, k1.*field);
        const float a2 = unwrapAgainst(a1, k2.*field);
        const float a3 = unwrapAgainst(a2, k3.*field);
        return loopCubic(a0, a1, a2, a3, e);
    };
    auto position = [&](float PathKey::*field) { return loopCubic(k0.*field, k1.*field, k2.*field, k3.*field, e); };

    return {position(&PathKey::x), position(&PathKey::y), position(&PathKey::z),
            angle(&PathKey::pitch), angle(&PathKey::yaw), angle(&PathKey::roll)};
}
