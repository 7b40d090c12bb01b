// Whether the tour looks at what the lights reach, from the level as the demo reads it and the
// light layout alone (no GL). The renderer draws a polygon black unless a light passes its
// light test (Polygon::isLitBy), and a light adds nothing beyond its radius. A pixel is counted
// as surely in reach when the polygon under it passes that test for some light and the point
// lies within that light's smallest radius from every place its animation can take it: then no
// frame leaves it without that light. Unlit polygons show their texture whatever the lights do.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/level_file.h"
#include "content/light_layout.h"
#include "tests/content/tour_checks.h"
#include "world/bsp_tree.h"
#include "world/demo_materials.h"
#include "world/level_reader.h"
#include "world/light.h"

namespace {

// The frame's view: 75 degrees high, 4:3 as the captures, sampled by a grid of rays.
constexpr double FieldOfViewY = 75;
constexpr double Aspect = 4.0 / 3.0;
constexpr int RayColumns = 24, RayRows = 18;
constexpr float FarEnough = 10000;  // beyond the level's extent
// A moving light's test is tried at places this far apart across its reach box.
constexpr double ReachGridStep = 25;

constexpr double SampleStep = 0.1;  // in keys
// The measure: the share of the view surely in reach, over every stretch of the tour one key
// long (two seconds of playback), in any single frame, and in the tour's median frame. (A
// level whose tour looks into a wing's unlit end for three keys gives 0 there; its median
// frame is about 0.3.)
constexpr double StretchKeys = 1;
constexpr double LeastStretchShare = 0.25;
constexpr double LeastFrameShare = 0.15;
constexpr double LeastMedianShare = 0.5;

struct ReachModel {
    BspTree tree;
    std::vector<std::vector<int>> lightsOf;  // per tree polygon, the lights that can pass its test
};

bool canPassTest(const Polygon& polygon, const PlacedLight& placed) {
    Light light;
    light.radius = placed.maxRadius;
    const Vec3& low = placed.reachMin;
    const Vec3& high = placed.reachMax;
    auto steps = [](float from, float to) { return std::max(1, int(std::ceil((to - from) / ReachGridStep))); };
    const int nx = steps(low.x, high.x), ny = steps(low.y, high.y), nz = steps(low.z, high.z);
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j)
            for (int k = 0; k <= nz; ++k) {
                light.position = Vec3(low.x + (high.x - low.x) * float(i) / float(nx),
                                      low.y + (high.y - low.y) * float(j) / float(ny),
                                      low.z + (high.z - low.z) * float(k) / float(nz));
                if (polygon.isLitBy(light)) return true;
            }
    return false;
}

const ReachModel& reachModel() {
    static const ReachModel model = [] {
        ReachModel m;
        MaterialTable materials;
        addDemoMaterials(materials);
        const std::vector<uint8_t> bytes = makeLevelFile();
        TextTokenizer tokenizer;
        tokenizer.loadText({bytes.begin(), bytes.end()});
        std::vector<Polygon> polygons;
        parseLevel(tokenizer, polygons, materials, nullptr);
        m.tree.build(std::move(polygons));
        const auto lights = lightLayout();
        for (const Polygon& polygon : m.tree.polygons()) {
            std::vector<int> reaching;
            for (int i = 0; i < LightCount; ++i)
                if (canPassTest(polygon, lights[size_t(i)])) reaching.push_back(i);
            m.lightsOf.push_back(reaching);
        }
        return m;
    }();
    return model;
}

// How far p can be from the light at the farthest place of its reach box.
double farthestDistance(const Vec3& p, const Vec3& low, const Vec3& high) {
    const double dx = std::max(std::fabs(double(p.x) - low.x), std::fabs(double(p.x) - high.x));
    const double dy = std::max(std::fabs(double(p.y) - low.y), std::fabs(double(p.y) - high.y));
    const double dz = std::max(std::fabs(double(p.z) - low.z), std::fabs(double(p.z) - high.z));
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The share of a pose's view surely in reach: each ray to the first polygon it meets from its
// front, as the frame sees them.
double reachableShare(const PathKey& pose) {
    static const auto lights = lightLayout();
    const ReachModel& model = reachModel();
    const DVec3 forward = viewDirection(pose);
    const double yaw = pose.yaw * std::numbers::pi / 180;
    const DVec3 right{std::cos(yaw), 0, -std::sin(yaw)};
    const DVec3 up = cross(forward, right);
    const double tanY = std::tan(FieldOfViewY / 2 * std::numbers::pi / 180), tanX = tanY * Aspect;
    const Vec3 eye(pose.x, pose.y, pose.z);
    int reachable = 0;
    for (int row = 0; row < RayRows; ++row)
        for (int column = 0; column < RayColumns; ++column) {
            const double sx = ((column + 0.5) / RayColumns * 2 - 1) * tanX;
            const double sy = ((row + 0.5) / RayRows * 2 - 1) * tanY;
            const DVec3 d = normalized(forward + right * sx + up * sy);
            const Vec3 to = eye + Vec3(float(d.x), float(d.y), float(d.z)) * FarEnough;
            Vec3 hit;
            int polygon = -1;
            if (!model.tree.segmentBlocked(eye, to, hit, polygon)) continue;
            bool lit = model.tree.polygons()[size_t(polygon)].flags & PolyUnlit;
            for (int i : model.lightsOf[size_t(polygon)]) {
                const PlacedLight& light = lights[size_t(i)];
                lit = lit || farthestDistance(hit, light.reachMin, light.reachMax) < light.minRadius;
            }
            reachable += lit;
        }
    return double(reachable) / (RayColumns * RayRows);
}

TEST(TourReach, EveryStretchOfTheTourLooksAtSurfacesTheLightsReach) {
    const CameraPath tour = loadedTour();
    ASSERT_GT(tour.count(), 0);
    std::vector<double> shares;
    for (const PathKey& pose : tourSamples(tour, SampleStep)) shares.push_back(reachableShare(pose));
    shares.pop_back();  // the loop's end is its start
    const size_t window = size_t(std::lround(StretchKeys / SampleStep));
    double leastStretch = 1, leastFrame = 1;
    double leastStretchAt = 0, leastFrameAt = 0;
    for (size_t i = 0; i < shares.size(); ++i) {
        double sum = 0;
        for (size_t k = 0; k < window; ++k) sum += shares[(i + k) % shares.size()];
        if (sum / double(window) < leastStretch) leastStretch = sum / double(window), leastStretchAt = double(i) * SampleStep;
        if (shares[i] < leastFrame) leastFrame = shares[i], leastFrameAt = double(i) * SampleStep;
    }
    EXPECT_GE(leastStretch, LeastStretchShare) << "the stretch from key " << leastStretchAt;
    EXPECT_GE(leastFrame, LeastFrameShare) << "at key " << leastFrameAt;
    std::vector<double> sorted = shares;
    std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
    EXPECT_GE(sorted[sorted.size() / 2], LeastMedianShare);
}

}  // namespace
