#pragma once
// The demo's camera tour (path.pth): a closed loop through the hall and both wings. Each
// stop is a camera position and a point it looks at; the camera angles follow from them.

#include <cstdint>
#include <vector>

#include "content/level_geometry.h"

struct TourStop {
    DVec3 position;
    DVec3 lookAt;
};

// The stops in playing order; the path closes from the last back to the first.
std::vector<TourStop> tourStops();

// A camera key as the path file stores it: position, then pitch, yaw and roll in degrees.
struct TourKey {
    float x, y, z, pitch, yaw, roll;
};
// Angles for looking from a stop's position at its point: yaw turns from +z towards +x,
// positive pitch looks down (the view transform's conventions). Yaw is kept within 180
// degrees of the previous key's, so the loop never turns the long way.
std::vector<TourKey> tourKeys(const std::vector<TourStop>& stops);

// The path file: key count, then six little-endian floats per key.
std::vector<uint8_t> makeTourFile();
