#include "content/tour.h"

#include <cmath>
#include <numbers>

#include "base/bit_copy.h"

namespace {

// The angles are rounded to 1/256 degree and positions to the design grid, so the file's
// bytes do not depend on the last bits of the maths library.
float roundedAngle(double degrees) { return float(std::round(degrees * 256.0) / 256.0); }

void appendLittleEndian(std::vector<uint8_t>& out, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(word >> shift));
}

}  // namespace

std::vector<TourStop> tourStops() {
    // Each stop looks at a point on the surfaces it shows. The stops were chosen view by view
    // for what the fixed lights reach at the stop's own time in the tour (key k at 2k seconds)
    // and at other times, on both lighting paths, turning at most 75 degrees a key and looking
    // mostly where the camera goes. The stretch between each antechamber and its corridor's
    // floor lamps lies beyond every light, so the tour crosses it looking at lit rooms.
    //
    // Stops lie at most about 225 apart: playback's speed at a stop is the distance between
    // its neighbours per key, so close stops keep it calm. The corridor's lanes keep 105 from
    // its axis, clear of the walls and of the low lamps' yokes.
    return {
        // The hall's east side from the south door round to the north one, looking across
        // the sunk floor at the lanterns, the hearth and the pillars.
        {{88, 150, -328}, {265, -100, 334}},
        {{228, 150, -252}, {-257, -100, 233}},
        {{318, 150, -120}, {-277, -100, 223}},
        {{338, 150, 38}, {-147, -100, 523}},
        {{283, 150, 188}, {-307, -98, 528}},
        {{166, 150, 297}, {-269, -33, 548}},
        // The north antechamber, its lamps and the corridor's lit floor ahead.
        {{166, 144, 452}, {-178, 24, 1047}},
        {{123, 140, 608}, {-178, 65, 908}},
        // Out along the corridor's east lane, then down at the floor and walls by the floor
        // lamps.
        {{102, 127, 826}, {-178, 28, 1310}},
        {{102, 117, 1051}, {-178, -87, 1536}},
        {{105, 111, 1277}, {-178, 4, 1352}},
        {{104, 114, 1502}, {-178, -3, 1340}},
        // Across the end, turning back.
        {{55, 146, 1714}, {-119, -100, 1062}},
        {{-93, 140, 1662}, {77, -100, 1026}},
        // Back along the west lane, rising over the stretch no lamp reaches, facing the lit
        // antechamber and the hall beyond it.
        {{-105, 118, 1439}, {50, -100, 857}},
        {{-103, 168, 1223}, {178, 25, 942}},
        {{-100, 253, 1015}, {586, 13, -173}},
        {{-109, 267, 798}, {317, 160, 372}},
        {{-137, 222, 610}, {598, 38, -125}},
        {{-173, 182, 458}, {227, -110, -234}},
        // The same round the hall's west side and through the south wing.
        {{-88, 150, 328}, {89, -100, -334}},
        {{-228, 150, 252}, {115, -100, -343}},
        {{-318, 150, 120}, {-141, -100, -542}},
        {{-338, 150, -38}, {147, -100, -523}},
        {{-283, 150, -188}, {307, -98, -528}},
        {{-166, 150, -297}, {178, -82, -1577}},
        {{-166, 144, -452}, {178, 24, -1047}},
        {{-123, 140, -608}, {178, 65, -909}},
        {{-102, 127, -826}, {178, 28, -1310}},
        {{-102, 117, -1051}, {178, 18, -1536}},
        {{-105, 111, -1277}, {178, 59, -1353}},
        {{-104, 114, -1502}, {178, 57, -1339}},
        {{-55, 146, -1714}, {178, -14, -846}},
        {{93, 140, -1662}, {-77, -100, -1026}},
        {{105, 118, -1439}, {-50, -100, -857}},
        {{103, 168, -1223}, {-178, 25, -942}},
        {{100, 253, -1015}, {3, 187, -654}},
        {{109, 267, -798}, {438, 41, 426}},
        {{137, 222, -610}, {419, 28, 444}},
        {{173, 182, -458}, {173, -1, 586}},
    };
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
            appendLittleEndian(bytes, bitCopy<uint32_t>(value));
    return bytes;
}
