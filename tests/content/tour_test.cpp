// The camera tour sampled the way playback samples it, against the generated level.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "content/level_build.h"
#include "content/light_layout.h"
#include "tests/content/level_checks.h"
#include "tests/content/tour_checks.h"

namespace {

constexpr double SampleStep = 0.01;  // in keys, as the playback check requires
// In level units, the least distance from the eye to any polygon.
constexpr double CameraRadius = 50;

std::vector<PathKey> samplesOf(const CameraPath& tour) { return tourSamples(tour, SampleStep); }

// Rays and distances use all the faces; the inside test uses the shell alone.
struct LevelFaces {
    std::vector<PolygonLoop> all, shell;
};
// Built once and shared by the tests. The level is initialised first because the lambda reads it,
// and the loops are copied out of its faces.
const LevelFaces& levelFaces() {
    static const LevelModel level = buildLevel(defaultLevelPlan());
    static const LevelFaces faces = [] {
        LevelFaces f;
        for (const LevelFace* face : facesAsRead(level)) {
            f.all.push_back(face->vertices);
            if (face->role == FaceRole::Shell) f.shell.push_back(face->vertices);
        }
        return f;
    }();
    return faces;
}

// Meets each polygon's plane, then checks that the point lies on the polygon. Facing is ignored,
// so a polygon counts from behind too. With a plane at z = 100, a start at z = 40 and a direction
// of 0.5 along z, t is 60 / 0.5 = 120. The result is empty when nothing is met.
std::optional<DVec3> firstHit(const std::vector<PolygonLoop>& polygons, const DVec3& from, const DVec3& direction) {
    std::optional<DVec3> nearest;
    double nearestT = 1e30;
    for (const PolygonLoop& polygon : polygons) {
        const DVec3 n = frontNormal(polygon);
        const double along = dot(n, direction);
        if (along == 0) continue;
        const double t = dot(n, polygon[0] - from) / along;
        // Drops planes behind or at the start, and those no nearer than the best hit, before the
        // costlier distance test.
        if (t <= 0 || t >= nearestT) continue;
        const DVec3 hit = from + direction * t;
        if (distanceToPolygon(polygon, hit) < 1e-6) {
            nearestT = t;
            nearest = hit;
        }
    }
    return nearest;
}

TEST(Tour, FileHoldsAClosedLoopOfAtLeastSixteenKeys) {
    const std::vector<uint8_t> bytes = makeTourFile();
    ASSERT_GE(bytes.size(), 4u);
    // The count is little-endian and 24 bytes per key follow it, so sixteen keys make a file of
    // 388 bytes.
    const uint32_t count = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                           uint32_t(bytes[3]) << 24;
    EXPECT_GE(count, 16u);
    EXPECT_EQ(bytes.size(), 4 + 24 * size_t(count));
    const CameraPath tour = loadedTour();
    EXPECT_EQ(tour.count(), int(count));
    for (int i = 0; i < tour.count(); ++i) EXPECT_EQ(tour.key(i).roll, 0.0f);
}

TEST(Tour, EverySampleKeepsTheCameraRadiusFromEveryPolygon) {
    const LevelFaces& faces = levelFaces();
    double closest = 1e30;
    for (const PathKey& sample : samplesOf(loadedTour())) {
        const DVec3 at = positionOf(sample);
        // Distance alone would also pass for a camera outside the level, so each sample must be
        // within the shell as well.
        EXPECT_TRUE(isInside(faces.shell, at)) << at.x << ", " << at.y << ", " << at.z;
        closest = std::min(closest, nearestDistance(faces.all, at));
    }
    EXPECT_GE(closest, CameraRadius);
}

TEST(Tour, VisitsTheHallAndTheFarEndOfBothWings) {
    bool hall = false, north = false, south = false;
    for (const PathKey& sample : samplesOf(loadedTour())) {
        // The hall is judged by horizontal distance from the origin and the wings by z alone;
        // different samples may satisfy each.
        hall = hall || std::hypot(sample.x, sample.z) < 600;
        north = north || sample.z > 1600;
        south = south || sample.z < -1600;
    }
    EXPECT_TRUE(hall);
    EXPECT_TRUE(north);
    EXPECT_TRUE(south);
}

TEST(Tour, MovesAndTurnsCalmly) {
    // Playback advances half a key per second, so one sample step is 1/50 s.
    constexpr double stepSeconds = SampleStep * 2;
    const std::vector<PathKey> samples = samplesOf(loadedTour());
    double fastest = 0, quickestTurn = 0, steepest = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        fastest = std::max(fastest, length(positionOf(samples[i]) - positionOf(samples[i - 1])) / stepSeconds);
        // Whole keys restart the interpolation's unwrapping, so compare modulo a turn.
        const double turn = std::remainder(double(samples[i].yaw) - samples[i - 1].yaw, 360.0);
        // From 359 to 1 degrees the raw difference of -358 becomes 2, which over 0.02 s is 100
        // degrees per second.
        quickestTurn = std::max(quickestTurn, std::fabs(turn) / stepSeconds);
        steepest = std::max(steepest, std::fabs(double(samples[i].pitch)));
    }
    // Per sample step these limits come to 5 units of travel and 1.2 degrees of turn.
    EXPECT_LT(fastest, 250.0);      // units per second
    EXPECT_LT(quickestTurn, 60.0);  // degrees per second
    EXPECT_LT(steepest, 30.0);      // degrees
}

TEST(Tour, LooksAtLitSurfacesFromEveryKey) {
    const LevelFaces& faces = levelFaces();
    const CameraPath tour = loadedTour();
    const auto lights = lightLayout();
    for (int i = 0; i < tour.count(); ++i) {
        const PathKey& key = tour.key(i);
        const std::optional<DVec3> hit = firstHit(faces.all, positionOf(key), viewDirection(key));
        // Stops the test here, since the hit is dereferenced below.
        ASSERT_TRUE(hit.has_value()) << "key " << i;
        bool lit = false;
        for (const PlacedLight& light : lights) {
            // Nearest place the light can take, anywhere in its reach.
            const DVec3 nearest{std::clamp(hit->x, double(light.reachMin.x), double(light.reachMax.x)),
                                std::clamp(hit->y, double(light.reachMin.y), double(light.reachMax.y)),
                                std::clamp(hit->z, double(light.reachMin.z), double(light.reachMax.z))};
            // Clamping gives the closest point of the reach box: for x from 0 to 100 and a hit at
            // 130 it is 100, and a hit inside the box has distance 0. Using the largest radius
            // too, this asks whether a light can ever reach the point, not whether it does in
            // every frame.
            lit = lit || length(*hit - nearest) < light.maxRadius;
        }
        EXPECT_TRUE(lit) << "key " << i << " looks at " << hit->x << ", " << hit->y << ", " << hit->z;
    }
}

}  // namespace
