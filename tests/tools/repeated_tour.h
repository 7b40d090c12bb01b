#pragma once
// A run directory's path.pth made longer or shorter: the generated tour's keys again and
// again, to a given count (a contact sheet of thousands of keys takes minutes).

#include <string>

#include "app/camera_path.h"
#include "tests/support/run_directory.h"

inline bool writeRepeatedTour(const RunDirectory& files, int count) {
    CameraPath tour, path;
    const std::string file = files.file("run/path.pth");
    if (!tour.load(file.c_str()) || tour.count() == 0) return false;
    for (int k = 0; k < count; ++k) {
        const PathKey& key = tour.key(k % tour.count());
        path.addKey(key.x, key.y, key.z, key.pitch, key.yaw, key.roll);
    }
    return path.save(file.c_str());
}
