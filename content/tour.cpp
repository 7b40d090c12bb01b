#include "content/tour.h"

#include <bit>
#include <cmath>
#include <numbers>

namespace {

// The angles are rounded to 1/256 degree and positions to the design grid, so the file's
// bytes do not depend on the last bits of the maths library.
float roundedAngle(double degrees) { return float(std::round(degrees * 256.0) / 256.0); }

void appendLittleEndian(std::vector<uint8_t>& out, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(word >> shift));
}

}  // namespace

std::vector<TourStop> tourStops() {
    // Half the loop: round the hall's east side, out along the north wing's east lane while
    // looking at the pane, across in front of it, and back along the west lane while the
    // view turns over the lit east wall towards the hall. The other half is the same turned
    // half round the hall's axis: the west side and the south wing.
    //
    // Stops lie at most about 220 apart: playback's speed at a stop is the distance between
    // its neighbours per key, so close stops keep it calm. The lanes keep 150 from the
    // corridor's axis, clear of the walls and of the low lamps' yokes.
    constexpr double hallRadius = 470;
    const DVec3 pillar{440, 200, 440};       // the north-east pillar, lit by the white ring
    const DVec3 sideLamps{248, 40, 1440};    // the east wall by the floor lamps
    const DVec3 pane{0, 250, 2000};          // under the last ceiling lamp
    const DVec3 hallFloor{0, -100, 0};       // in the wandering light's reach
    std::vector<TourStop> half;
    for (int degrees = -60; degrees <= 60; degrees += 20) {
        const double angle = degrees * std::numbers::pi / 180;
        const DVec3 at{hallRadius * std::cos(angle), 125 + 10 * std::cos(3 * angle), hallRadius * std::sin(angle)};
        half.push_back({at, degrees < 60 ? pillar : sideLamps});
    }
    const std::vector<TourStop> wing = {
        {{150, 115, 600}, sideLamps},           {{150, 110, 800}, pane},
        {{150, 115, 1000}, pane},               {{150, 120, 1200}, pane},
        {{150, 130, 1400}, pane},               {{120, 140, 1620}, pane},
        {{0, 150, 1720}, pane},                 {{-120, 140, 1620}, pane},
        {{-150, 130, 1450}, {248, 40, 1600}},   {{-150, 120, 1250}, {248, 40, 1250}},
        {{-150, 110, 1050}, hallFloor},         {{-150, 110, 850}, hallFloor},
        {{-150, 115, 620}, hallFloor},
    };
    half.insert(half.end(), wing.begin(), wing.end());

    std::vector<TourStop> stops = half;
    auto turned = [](const DVec3& p) { return DVec3{-p.x, p.y, -p.z}; };
    for (const TourStop& stop : half) stops.push_back({turned(stop.position), turned(stop.lookAt)});
    return stops;
}

std::vector<TourKey> tourKeys(const std::vector<TourStop>& stops) {
    std::vector<TourKey> keys;
    double previousYaw = 0;
    for (const TourStop& stop : stops) {
        const DVec3 view = stop.lookAt - stop.position;
        double yaw = std::atan2(view.x, view.z) * 180 / std::numbers::pi;
        if (!keys.empty()) yaw -= 360 * std::round((yaw - previousYaw) / 360);
        previousYaw = yaw;
        const double pitch = -std::atan2(view.y, std::hypot(view.x, view.z)) * 180 / std::numbers::pi;
        keys.push_back({float(snapToGrid(stop.position.x)), float(snapToGrid(stop.position.y)),
                        float(snapToGrid(stop.position.z)), roundedAngle(pitch), roundedAngle(yaw), 0.0f});
    }
    return keys;
}

std::vector<uint8_t> makeTourFile() {
    const std::vector<TourKey> keys = tourKeys(tourStops());
    std::vector<uint8_t> bytes;
    appendLittleEndian(bytes, uint32_t(keys.size()));
    for (const TourKey& key : keys)
        for (float value : {key.x, key.y, key.z, key.pitch, key.yaw, key.roll})
            appendLittleEndian(bytes, std::bit_cast<uint32_t>(value));
    return bytes;
}
