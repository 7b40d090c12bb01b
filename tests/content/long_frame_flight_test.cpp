// Free flight through the shipped level in frames of any length (a pause, a debugger, a laptop
// resume), with the walls the demo's frame gives it, and no GL. From every key of the tour in
// many directions, one long frame must leave the camera inside the level's closed skin (the
// generator's own model, not the tree the collision uses), on a way that passes through no
// solid polygon, and where frames of 20 ms of the same time would have taken it.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "app/camera_motion.h"
#include "base/text_tokenizer.h"
#include "content/level_build.h"
#include "content/level_file.h"
#include "content/tour.h"
#include "platform/virtual_keys.h"
#include "tests/content/level_checks.h"
#include "world/bsp_tree.h"
#include "world/demo_materials.h"
#include "world/level_reader.h"

namespace {

constexpr int DirectionsPerKey = 25;
constexpr int LongestFlightSteps = 400;  // of MaxFlightStep: 4000 units, eight seconds of flight
// A frame of 20 ms flies one MaxFlightStep.
constexpr float ShortFrameTime = MaxFlightStep / 0.005f;

const BspTree& shippedTree() {
    static const BspTree tree = [] {
        MaterialTable materials;
        addDemoMaterials(materials);
        const std::vector<uint8_t> bytes = makeLevelFile();
        TextTokenizer tokenizer;
        tokenizer.loadText({bytes.begin(), bytes.end()});
        std::vector<Polygon> polygons;
        parseLevel(tokenizer, polygons, materials, nullptr);
        BspTree built;
        built.build(std::move(polygons));
        return built;
    }();
    return tree;
}

const std::vector<PolygonLoop>& levelShell() {
    static const std::vector<PolygonLoop> shell = [] {
        const LevelModel level = buildLevel(defaultLevelPlan());
        std::vector<PolygonLoop> faces;
        for (const LevelFace* face : facesAsRead(level))
            if (face->role == FaceRole::Shell) faces.push_back(face->vertices);
        return faces;
    }();
    return shell;
}

bool crossesAWall(const Vec3& from, const Vec3& to) {
    Vec3 hitPoint;
    int hitPolygon = -1;
    return shippedTree().segmentBlocked(from, to, hitPoint, hitPolygon);
}

// The demo's walls; `way` collects where each step of the flight began.
Walls shippedWalls(std::vector<Vec3>* way = nullptr) {
    return {[way](Vec3& position, const Vec3& previous) {
                if (way && (way->empty() || !(way->back() == previous))) way->push_back(previous);
                return shippedTree().collide(position, previous, CameraRadius);
            },
            crossesAWall};
}

// Up held, the camera looking along direction.
ViewState flyingFrom(const TourKey& key) {
    ViewState view;
    view.camera.position = Vec3(key.x, key.y, key.z);
    view.startPose = view.camera;
    view.keyState[vk::Up] = 1;
    return view;
}

CameraAxes lookingAlong(const Vec3& direction) { return {{0, 0, 0}, {0, 0, 0}, direction * -1.0f}; }

DVec3 wide(const Vec3& v) { return {v.x, v.y, v.z}; }

TEST(LongFrameFlight, NeverCarriesTheCameraThroughAWall) {
    const std::vector<TourKey> keys = tourKeys(tourStops());
    ASSERT_GE(keys.size(), 16u);
    std::mt19937 random(22);
    std::normal_distribution<float> normal;
    std::uniform_int_distribution<int> steps(1, LongestFlightSteps);
    int flights = 0, leftTheLevel = 0, throughAWall = 0, unlikeShortFrames = 0;
    for (const TourKey& key : keys) {
        ASSERT_TRUE(isInside(levelShell(), {key.x, key.y, key.z}));
        for (int i = 0; i < DirectionsPerKey; ++i) {
            Vec3 direction(normal(random), normal(random), normal(random));
            direction.normalize();
            const CameraAxes axes = lookingAlong(direction);
            const int frames = steps(random);
            ++flights;

            ViewState longFrame = flyingFrom(key);
            std::vector<Vec3> way;
            moveCamera(longFrame, false, CameraPath(), axes, {frames * ShortFrameTime, 0}, shippedWalls(&way));
            const Vec3 end = longFrame.camera.position;
            way.push_back(end);

            if (!isInside(levelShell(), wide(end))) {
                if (++leftTheLevel <= 3)
                    ADD_FAILURE() << "from (" << key.x << ", " << key.y << ", " << key.z << ") along ("
                                  << direction.x << ", " << direction.y << ", " << direction.z << ") for "
                                  << frames * MaxFlightStep << " units: outside the level at (" << end.x << ", "
                                  << end.y << ", " << end.z << ")";
            }
            for (size_t k = 1; k < way.size(); ++k)
                if (crossesAWall(way[k - 1], way[k])) {
                    ++throughAWall;
                    break;
                }

            ViewState shortFrames = flyingFrom(key);
            for (int f = 0; f < frames; ++f)
                moveCamera(shortFrames, false, CameraPath(), axes, {ShortFrameTime, 0}, shippedWalls());
            if (std::sqrt(lengthSquared(shortFrames.camera.position - end)) > 0.01f) ++unlikeShortFrames;
        }
    }
    EXPECT_EQ(leftTheLevel, 0) << "of " << flights << " flights";
    EXPECT_EQ(throughAWall, 0) << "of " << flights << " flights";
    EXPECT_EQ(unlikeShortFrames, 0) << "of " << flights << " flights ended elsewhere than 20 ms frames take it";
}

}  // namespace
