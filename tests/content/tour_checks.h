#pragma once
// The generated camera tour as playback reads and samples it, for the content tests.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <vector>

#include "app/camera_path.h"
#include "content/level_geometry.h"
#include "content/tour.h"
#include "tests/support/test_paths.h"

// The tour through the path file, as the demo loads it.
inline CameraPath loadedTour() {
    const std::vector<uint8_t> bytes = makeTourFile();
    const std::string dir = testing_paths::makeTempDir();
    const std::string path = dir + "/path.pth";
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    CameraPath tour;
    EXPECT_TRUE(tour.load(path.c_str()));
    std::filesystem::remove_all(dir);
    return tour;
}

// Poses every `step` keys round the whole loop, the first at key 0 and the last back at it.
inline std::vector<PathKey> tourSamples(const CameraPath& tour, double step) {
    std::vector<PathKey> samples;
    const int steps = int(std::lround(tour.count() / step));
    for (int i = 0; i <= steps; ++i) samples.push_back(tour.sample(float(i * step)));
    return samples;
}

inline DVec3 positionOf(const PathKey& key) { return {key.x, key.y, key.z}; }

// Where a pose looks: yaw turns from +z towards +x, positive pitch looks down.
inline DVec3 viewDirection(const PathKey& key) {
    const double yaw = key.yaw * std::numbers::pi / 180, pitch = key.pitch * std::numbers::pi / 180;
    return {std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
}
