// Tours made for maps of our own: two rooms joined by a corridor, each lit; the tour's keys and
// the curve the camera flies between them checked against the tree with the demo's own
// collision and line of sight, finely.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/loop_curve.h"
#include "tests/support/editor_map_text.h"
#include "world/bsp_tree.h"
#include "world/demo_materials.h"
#include "world/editor_map.h"
#include "world/map_tour.h"

namespace {

using namespace map_fixture;

constexpr float CameraRadius = 50;

struct BuiltMap {
    EditorMap map;
    BspTree tree;
};

// Room A (x -1024..-256), a corridor 192 wide and 192 high, and room B (x 256..768) stretching
// far along y, so that its light is round a corner from the corridor. Every brush subtracts.
std::string twoRooms(const std::string& more) {
    return beginMap(brushActor(box("CSG_Subtract", -1024, -384, 0, -256, 384, 384)) +
                    brushActor(box("CSG_Subtract", -256, -96, 0, 256, 96, 192)) +
                    brushActor(box("CSG_Subtract", 256, -384, 0, 768, 1152, 384)) + more);
}

const std::string lights = actor("Light", "   Location=(X=-640.000000,Y=0.000000,Z=300.000000)\n") +
                           actor("Light", "   Location=(X=512.000000,Y=1000.000000,Z=300.000000)\n");

BuiltMap build(const std::string& text) {
    BuiltMap built;
    MaterialTable materials;
    addDemoMaterials(materials);
    EXPECT_EQ(readEditorMap(text, materials, built.map), MapReadStatus::Ok);
    built.tree.build(built.map.polygons);
    return built;
}

bool sphereClear(const BspTree& tree, const Vec3& p, float radius) {
    Vec3 moved = p;
    return !tree.collide(moved, p, radius);
}

bool crossesNoWall(const BspTree& tree, const Vec3& a, const Vec3& b) {
    Vec3 hit;
    int polygon;
    return !tree.segmentBlocked(a, b, hit, polygon) && !tree.segmentBlocked(b, a, hit, polygon);
}

// Every key and every point of the flown curve, a unit apart, keeps the camera's sphere clear
// and in open space, and no step between them crosses a wall.
void expectTourClear(const BspTree& tree, const MapTour& tour) {
    ASSERT_FALSE(tour.keys.empty());
    const float reach = 100000;
    for (size_t i = 0; i < tour.keys.size(); ++i) {
        const TourKey& k = tour.keys[i];
        const Vec3 at(k.x, k.y, k.z);
        EXPECT_TRUE(sphereClear(tree, at, CameraRadius)) << "key " << i;
        EXPECT_TRUE(inOpenSpace(tree, at, reach)) << "key " << i;
        EXPECT_TRUE(std::isfinite(k.pitch) && std::isfinite(k.yaw) && std::isfinite(k.roll)) << "key " << i;
    }
    const size_t n = tour.keys.size();
    Vec3 previous = tourPosition(tour.keys, 0);
    int faults = 0;
    for (size_t span = 0; span < n; ++span) {
        const TourKey &a = tour.keys[span], &b = tour.keys[(span + 1) % n];
        const int steps = std::max(8, int(std::ceil(distance(Vec3(a.x, a.y, a.z), Vec3(b.x, b.y, b.z)))));
        for (int s = 1; s <= steps; ++s) {
            const Vec3 p = tourPosition(tour.keys, float(span) + float(s) / float(steps));
            if (!sphereClear(tree, p, CameraRadius) || !crossesNoWall(tree, previous, p)) ++faults;
            if (s % 16 == 0 && !inOpenSpace(tree, p, reach)) ++faults;
            previous = p;
        }
    }
    EXPECT_EQ(faults, 0);
}

TEST(MapTour, VisitsTheLitRoomsOfAMapWithEveryStretchClear) {
    const BuiltMap built = build(twoRooms(lights + actor("PlayerStart", "   Location=(X=-900.000000,Z=150.000000)\n")));
    ASSERT_EQ(built.map.start.source, MapStartSource::PlayerStart);
    const MapTour tour = makeMapTour(built.tree, built.map.start, built.map.lights);
    expectTourClear(built.tree, tour);
    EXPECT_FALSE(tour.backAndForth);
    EXPECT_EQ(tour.litPlaces, 2);
    EXPECT_EQ(tour.lightsUnreached, 0);
    EXPECT_FALSE(tour.startMoved);
    // It starts at the start, as the start looks, and goes as far as room B's far end.
    const TourKey& first = tour.keys.front();
    EXPECT_EQ(Vec3(first.x, first.y, first.z), built.map.start.position);
    EXPECT_FLOAT_EQ(first.yaw, built.map.start.yaw);
    float farthest = 0;
    for (const TourKey& k : tour.keys) farthest = std::max(farthest, -k.z);
    EXPECT_GT(farthest, 700);  // the file's y is the world's -z
    // A key at each lit place looks at its light, which it sees.
    for (const Light& light : built.map.lights) {
        bool seen = false;
        for (const TourKey& k : tour.keys) {
            const Vec3 at(k.x, k.y, k.z);
            Vec3 towards = light.position - at;
            towards.normalize();
            const float p = k.pitch * float(M_PI / 180), y = k.yaw * float(M_PI / 180);
            const Vec3 view(std::cos(p) * std::sin(y), -std::sin(p), std::cos(p) * std::cos(y));
            seen |= dot(view, towards) > 0.999f && crossesNoWall(built.tree, at, light.position);
        }
        EXPECT_TRUE(seen) << light.position.x << " " << light.position.z;
    }
    // Turning the short way, as the demo's path does.
    for (size_t i = 1; i < tour.keys.size(); ++i)
        EXPECT_LE(std::fabs(tour.keys[i].yaw - tour.keys[i - 1].yaw), 180.0f) << i;
}

TEST(MapTour, AGeneratedMapOfThreeHundredBrushes) {
    // Rooms with pillars, a turned one among them, blocks and corridors: every light lies in
    // the open space the CSG left, and the tour round them keeps clear.
    const BuiltMap built = build(generatedMap(300, 7));
    EXPECT_GE(built.map.brushCounts.add + built.map.brushCounts.subtract + built.map.brushCounts.semiSolid, 280);
    for (const Light& light : built.map.lights) EXPECT_TRUE(inOpenSpace(built.tree, light.position, 100000));
    const MapTour tour = makeMapTour(built.tree, built.map.start, built.map.lights);
    EXPECT_GE(tour.litPlaces, 8);
    EXPECT_FALSE(tour.backAndForth);
    expectTourClear(built.tree, tour);
}

TEST(MapTour, AStartOnTheFloorOrInTheRockIsMovedIntoTheRoom) {
    for (const char* start : {"(X=-900.000000,Z=10.000000)", "(X=-900.000000,Z=-150.000000)"}) {
        const BuiltMap built = build(twoRooms(lights + actor("PlayerStart", std::string("   Location=") + start + "\n")));
        const MapTour tour = makeMapTour(built.tree, built.map.start, built.map.lights);
        EXPECT_TRUE(tour.startMoved) << start;
        expectTourClear(built.tree, tour);
        const TourKey& first = tour.keys.front();
        EXPECT_LT(distance(Vec3(first.x, first.y, first.z), built.map.start.position), 7 * 128.0f) << start;
    }
}

TEST(MapTour, WithoutLightsItGoesToTheFarEndsOfTheSpace) {
    const BuiltMap built = build(twoRooms(actor("PlayerStart", "   Location=(X=-900.000000,Z=150.000000)\n")));
    const MapTour tour = makeMapTour(built.tree, built.map.start, built.map.lights);
    EXPECT_EQ(tour.litPlaces, 0);
    EXPECT_GE(tour.keys.size(), 3u);
    expectTourClear(built.tree, tour);
}

TEST(MapTour, ALightSeenFromNowhereIsCountedAndLeftOut) {
    // A light in the rock beyond room A's far wall: no point of the room sees it.
    const BuiltMap built = build(twoRooms(lights + actor("Light", "   Location=(X=-2000.000000,Z=200.000000)\n   LightBrightness=255\n") +
                                          actor("PlayerStart", "   Location=(X=-900.000000,Z=150.000000)\n")));
    const MapTour tour = makeMapTour(built.tree, built.map.start, built.map.lights);
    EXPECT_EQ(tour.lightsUnreached, 1);
    EXPECT_EQ(tour.litPlaces, 2);
    expectTourClear(built.tree, tour);
}

TEST(MapTour, AMapWithoutPolygonsGivesTheStartAndItsLights) {
    BspTree empty;
    MapStart start;
    start.position = Vec3(10, 20, 30);
    Light light;
    light.position = Vec3(600, 20, 30);
    light.radius = 100;
    light.colour = Vec4(1, 1, 1, 1);
    const MapTour tour = makeMapTour(empty, start, {light});
    ASSERT_GE(tour.keys.size(), 2u);
    EXPECT_EQ(Vec3(tour.keys[0].x, tour.keys[0].y, tour.keys[0].z), start.position);
}

TEST(MapTour, TheKeyBoundHoldsAndTheCurveStaysClear) {
    // Too few keys for the corner: back and forth along one stretch, still clear.
    const BuiltMap built = build(twoRooms(lights + actor("PlayerStart", "   Location=(X=-900.000000,Z=150.000000)\n")));
    MapTourOptions few;
    few.maxKeys = 8;
    const MapTour tour = makeMapTour(built.tree, built.map.start, built.map.lights, few);
    EXPECT_TRUE(tour.backAndForth);
    EXPECT_EQ(tour.keys.size(), 2u);
    EXPECT_LE(tour.litPlaces, 1);
    expectTourClear(built.tree, tour);
}

TEST(MapTour, OpenSpaceIsWhereTheWallsShowTheirFronts) {
    const BuiltMap built = build(twoRooms(""));
    EXPECT_TRUE(inOpenSpace(built.tree, Vec3(-640, 150, 0), 100000));
    EXPECT_TRUE(inOpenSpace(built.tree, Vec3(0, 100, 0), 100000));
    EXPECT_FALSE(inOpenSpace(built.tree, Vec3(-640, -150, 0), 100000));   // under room A's floor
    EXPECT_FALSE(inOpenSpace(built.tree, Vec3(0, 100, -300), 100000));   // beside the corridor
}

TEST(MapTour, PositionsFollowTheCameraPathsCurve) {
    std::vector<TourKey> keys = {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 50, 100}};
    for (float t : {0.0f, 0.25f, 1.5f, 3.75f, 4.0f}) {
        const LoopSpan s = loopSpanAt(t, 4);
        const float x = loopCubic(keys[size_t(s.k0)].x, keys[size_t(s.k1)].x, keys[size_t(s.k2)].x, keys[size_t(s.k3)].x, s.e);
        EXPECT_FLOAT_EQ(tourPosition(keys, t).x, x) << t;
    }
    EXPECT_EQ(tourPosition(keys, 2), Vec3(100, 0, 100));
}

}  // namespace
