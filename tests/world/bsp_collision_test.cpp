// Camera collision (push-out along the wall normals, repeated as the frame loop does) and
// line of sight.

#include <gtest/gtest.h>

#include <random>

#include "tests/support/generated_levels.h"
#include "tests/world/bsp_test_helpers.h"
#include "world/bsp_tree.h"

namespace {

constexpr float CameraRadius = 50;
constexpr int FrameCorrections = 50;

// A wall in the plane z = z0 whose front faces along +z (facing 1) or -z (facing -1).
Polygon wallZ(float z0, float facing, int flags = 0, float x0 = -500, float x1 = 500) {
    std::vector<Polygon> out;
    generated_levels::addRect(out, {x0, -500, z0}, {x1, 500, z0}, Vec3(0, 0, facing));
    out[0].flags = flags;
    return out[0];
}
Polygon wallX(float x0, float facing, int flags = 0) {
    std::vector<Polygon> out;
    generated_levels::addRect(out, {x0, -500, -500}, {x0, 500, 500}, Vec3(facing, 0, 0));
    out[0].flags = flags;
    return out[0];
}

// A floor in the plane y = 0, which holds the world origin, facing up.
Polygon floorAtZero() {
    std::vector<Polygon> out;
    generated_levels::addRect(out, {-500, 0, -500}, {500, 0, 500}, Vec3(0, 1, 0));
    return out[0];
}

BspTree treeOf(std::vector<Polygon> polygons) {
    BspTree tree;
    tree.build(std::move(polygons), {1});
    return tree;
}

// One frame of free flight: move, then correct as the frame loop does. Returns the calls made.
int moveCamera(const BspTree& tree, Vec3& position, const Vec3& step) {
    const Vec3 previous = position;
    position += step;
    int calls = 0;
    while (calls < FrameCorrections) {
        ++calls;
        if (!tree.collide(position, previous, CameraRadius)) break;
    }
    return calls;
}

TEST(BspCollide, StraightAtAWallEndsRadiusPlusSkinInFront) {
    const BspTree tree = treeOf({wallZ(100, -1)});
    Vec3 camera(0, 0, 0);
    for (int frame = 0; frame < 20; ++frame) moveCamera(tree, camera, {0, 0, 10});
    EXPECT_NEAR(camera.z, 100 - CameraRadius - CollisionSkin, 1e-4);
    EXPECT_EQ(camera.x, 0);
    EXPECT_EQ(camera.y, 0);
}

TEST(BspCollide, AMoveThroughTheWallInOneFrameIsPushedBackInFront) {
    const BspTree tree = treeOf({wallZ(100, -1)});
    Vec3 camera(0, 0, 0);
    const int calls = moveCamera(tree, camera, {0, 0, 300});
    EXPECT_NEAR(camera.z, 100 - CameraRadius - CollisionSkin, 1e-4);
    EXPECT_EQ(calls, 2);  // one push, then nothing more to correct
}

TEST(BspCollide, OneSidedWallsOnlyEverPushTowardsTheirFront) {
    const Polygon wall = wallZ(100, -1);
    const BspTree tree = treeOf({wall});
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-1, 1);
    int pushes = 0;
    for (int i = 0; i < 2000; ++i) {
        const Vec3 previous(200 * u(rng), 200 * u(rng), 100 + 120 * u(rng));
        const Vec3 moved = previous + Vec3(100 * u(rng), 100 * u(rng), 100 * u(rng));
        Vec3 position = moved;
        if (!tree.collide(position, previous, CameraRadius)) {
            EXPECT_EQ(position, moved);
            continue;
        }
        ++pushes;
        const Vec3 push = position - moved;
        EXPECT_NEAR(push.x, 0, 1e-3);
        EXPECT_NEAR(push.y, 0, 1e-3);
        EXPECT_LT(push.z, 0) << "pushed towards the wall's back";
        // Coming from its front, the camera is never left behind the wall.
        if (wall.plane.distance(previous) > 0) {
            EXPECT_GT(wall.plane.distance(position), CameraRadius);
        }
    }
    EXPECT_GT(pushes, 100);
}

// A camera just behind a one-sided wall is no collision of that wall's: it was once pushed
// through the wall to its front, and from there each further call of the frame pushed it
// twice as far (about 1e16 units after the frame's 50 calls).
TEST(BspCollide, ACameraJustBehindAOneSidedWallIsLeftWhereItIs) {
    const BspTree tree = treeOf({wallZ(100, -1)});
    const struct {
        const char* name;
        Vec3 previous, step;
        int frames;
    } cases[] = {
        {"standing still a unit behind", {0, 0, 101}, {0, 0, 0}, 10},
        {"sliding along it", {0, 0, 105}, {10, 3, 0}, 10},
        {"coming nearer its back", {0, 0, 130}, {0, 0, -2.5f}, 10},
        {"leaving its back", {0, 0, 100.5f}, {0, 0, 2}, 10},
        {"just beyond its thickness", {0, 0, 100.04f}, {0, 0, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 camera = c.previous;
        for (int frame = 0; frame < c.frames; ++frame) EXPECT_EQ(moveCamera(tree, camera, c.step), 1);
        EXPECT_EQ(camera, c.previous + c.step * float(c.frames));
    }
}

// Every push of a one-sided wall corrects what it finds and no more: after the frame's calls
// the camera is where it moved to, or radius plus skin in front of the wall, straight out
// from where it moved to; one that was behind the wall and stays behind it is never moved.
TEST(BspCollide, AOneSidedWallHoldsTheCameraRadiusPlusSkinInFrontAndNoFurther) {
    // Narrower than the moves, so that some go round its edges.
    const Polygon wall = wallZ(100, -1, 0, -150, 150);
    const BspTree tree = treeOf({wall});
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> u(-1, 1);
    int pushes = 0, behindLeft = 0, fromBehind = 0;
    for (int i = 0; i < 4000; ++i) {
        const Vec3 previous(300 * u(rng), 300 * u(rng), 100 + 120 * u(rng));
        const Vec3 step(100 * u(rng), 100 * u(rng), 100 * u(rng));
        const Vec3 moved = previous + step;
        Vec3 camera = previous;
        SCOPED_TRACE(testing::Message() << i);
        EXPECT_LE(moveCamera(tree, camera, step), 2) << "one push, then nothing more to correct";
        const float before = wall.plane.distance(previous), after = wall.plane.distance(moved);
        if (before < 0 && after < 0) {
            EXPECT_EQ(camera, moved) << "behind the wall throughout";
            ++behindLeft;
            continue;
        }
        if (camera == moved) continue;
        ++pushes;
        fromBehind += before < 0;
        EXPECT_LT(after, CameraRadius) << "only a camera within its reach or behind it is pushed";
        EXPECT_NEAR(wall.plane.distance(camera), CameraRadius + CollisionSkin, 1e-3);
        EXPECT_NEAR(camera.x, moved.x, 1e-3);
        EXPECT_NEAR(camera.y, moved.y, 1e-3);
    }
    EXPECT_GT(pushes, 500);
    EXPECT_GT(behindLeft, 500);
    EXPECT_GT(fromBehind, 50) << "moves from behind the wall to within reach of its front";
}

TEST(BspCollide, IntoACornerWithRepeatedCalls) {
    // Walls at x = 100 and z = 100 facing the room around the origin.
    const BspTree tree = treeOf({wallZ(100, -1), wallX(100, -1)});
    Vec3 camera(0, 0, 0);
    int mostCalls = 0;
    for (int frame = 0; frame < 40; ++frame) mostCalls = std::max(mostCalls, moveCamera(tree, camera, {7, 0, 7}));
    EXPECT_NEAR(camera.x, 100 - CameraRadius - CollisionSkin, 1e-3);
    EXPECT_NEAR(camera.z, 100 - CameraRadius - CollisionSkin, 1e-3);
    EXPECT_GE(mostCalls, 3);  // both walls corrected in one frame
    EXPECT_LT(mostCalls, FrameCorrections);
}

TEST(BspCollide, NonSolidPolygonsNeverStopTheCamera) {
    const BspTree tree = treeOf({wallZ(100, -1, PolyNonSolid), wallZ(130, -1, PolyNonSolid | PolyTwoSided)});
    Vec3 camera(0, 0, 0);
    for (int frame = 0; frame < 30; ++frame) EXPECT_EQ(moveCamera(tree, camera, {0, 0, 10}), 1);
    EXPECT_EQ(camera.z, 300);
}

TEST(BspCollide, TwoSidedWallsPushBackToThePreviousSide) {
    const BspTree tree = treeOf({wallZ(100, -1, PolyTwoSided)});
    const struct {
        Vec3 previous, moved;
        float expectedZ;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 80}, 100 - CameraRadius - CollisionSkin},     // near it from the front
        {{0, 0, 200}, {0, 0, 120}, 100 + CameraRadius + CollisionSkin},  // near it from the back
        {{0, 0, 0}, {0, 0, 190}, 100 - CameraRadius - CollisionSkin},    // through it from the front
        {{0, 0, 200}, {0, 0, 10}, 100 + CameraRadius + CollisionSkin},   // through it from the back
    };
    for (const auto& c : cases) {
        Vec3 camera = c.previous;
        moveCamera(tree, camera, c.moved - c.previous);
        EXPECT_NEAR(camera.z, c.expectedZ, 1e-3) << c.previous.z << " -> " << c.moved.z;
    }
}

// A previous position inside the plane's thickness once gave a zero push: a collision was
// reported every time without moving, the frame's 50 calls were spent, and the camera crossed.
TEST(BspCollide, PreviousPositionInsideATwoSidedPlaneStillPushes) {
    const BspTree tree = treeOf({wallZ(100, -1, PolyTwoSided)});
    const Polygon& wall = tree.polygons()[0];
    // 100 lies exactly in the plane: counted as front, and a move from there to the back is
    // caught by the probe to the position's mirror image.
    for (const float previousZ : {99.99f, 100.0f, 100.02f}) {
        for (const float movedZ : {60.0f, 99.0f, 101.0f, 140.0f}) {
            SCOPED_TRACE(testing::Message() << previousZ << " -> " << movedZ);
            const Vec3 previous(0, 0, previousZ);
            Vec3 camera = previous;
            const int calls = moveCamera(tree, camera, {0, 0, movedZ - previousZ});
            EXPECT_LT(calls, 3);
            // Back beyond the sphere's reach on the previous position's side by sign, in
            // the plane counting as front.
            const float previousSide = wall.plane.distance(previous) >= 0 ? 1.0f : -1.0f;
            EXPECT_NEAR(wall.plane.distance(camera) * previousSide, CameraRadius + CollisionSkin, 1e-3);
        }
    }
}

// A 200-unit step that crosses a splitting plane and ends beyond a wall on its far side: the
// walls behind that plane count too, so the camera stops at the wall.
TEST(BspCollide, ALongStepAcrossASplittingPlaneStopsAtTheWallBeyondIt) {
    // A short wall at z = 50 far off to the side splits the space; the big wall at z = 150 lies
    // behind it.
    const BspTree tree = treeOf({wallZ(50, -1, 0, 1000, 1100), wallZ(150, -1)});
    ASSERT_EQ(tree.polygonOf(tree.root()).vertices[0].z, 50);
    ASSERT_GE(tree.node(tree.root()).back, 0);
    ASSERT_EQ(tree.node(tree.root()).front, -1);
    Vec3 camera(0, 0, 0);
    moveCamera(tree, camera, {0, 0, 200});
    EXPECT_NEAR(camera.z, 150 - CameraRadius - CollisionSkin, 1e-3);
}

TEST(BspCollide, AFloorAtHeightZeroHoldsTheCamera) {
    const BspTree tree = treeOf({floorAtZero()});
    Vec3 camera(10, 120, 20);
    for (int frame = 0; frame < 20; ++frame) moveCamera(tree, camera, {0, -15, 0});
    EXPECT_NEAR(camera.y, CameraRadius + CollisionSkin, 1e-3);
}

TEST(BspCollide, EmptyTreeNeverCollides) {
    const BspTree tree;
    Vec3 camera(1, 2, 3);
    EXPECT_FALSE(tree.collide(camera, {0, 0, 0}, CameraRadius));
    EXPECT_EQ(camera, Vec3(1, 2, 3));
}

struct SightCase {
    const char* name;
    Vec3 from, to;
    bool blocked;
    float hitZ;
    int hitPolygon;
};

TEST(BspSegmentBlocked, Cases) {
    // Polygon 0: one-sided wall at z = 100 facing -z; 1: two-sided wall at z = 300;
    // 2: non-solid wall at z = 200.
    const BspTree tree = treeOf({wallZ(100, -1), wallZ(300, -1, PolyTwoSided), wallZ(200, -1, PolyNonSolid)});
    auto polygonAtZ = [&](float z) {
        for (size_t i = 0; i < tree.polygons().size(); ++i)
            if (tree.polygons()[i].vertices[0].z == z) return int(i);
        return -1;
    };
    const SightCase cases[] = {
        {"one-sided from its front", {0, 0, 0}, {0, 0, 150}, true, 100, polygonAtZ(100)},
        {"one-sided from behind", {0, 0, 150}, {0, 0, 0}, false, 0, -1},
        {"two-sided from its front", {0, 0, 250}, {0, 0, 350}, true, 300, polygonAtZ(300)},
        {"two-sided from behind", {0, 0, 350}, {0, 0, 250}, true, 300, polygonAtZ(300)},
        {"non-solid only", {0, 0, 150}, {0, 0, 250}, false, 0, -1},
        {"ends on the wall's plane", {0, 0, 0}, {0, 0, 100}, false, 0, -1},
        {"passes beside the walls", {600, 0, 0}, {600, 0, 400}, false, 0, -1},
        {"through all: the first met from the start", {0, 0, 0}, {0, 0, 400}, true, 100, polygonAtZ(100)},
        {"through all from the far end", {0, 0, 400}, {0, 0, 0}, true, 300, polygonAtZ(300)},
    };
    for (const SightCase& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 hit(-1, -1, -1);
        int polygon = 77;
        EXPECT_EQ(tree.segmentBlocked(c.from, c.to, hit, polygon), c.blocked);
        EXPECT_EQ(polygon, c.hitPolygon);
        if (c.blocked) {
            EXPECT_NEAR(hit.z, c.hitZ, 1e-3);
        }
    }
}

// An editor's invisible face blocks the camera and the collision's crossing test, but hides
// nothing from the eye: sight passes it as it passes a non-solid one, and is blocked as ever by
// the visible walls round it.
TEST(BspSightBlocked, InvisibleFacesHideNothingButStaySolid) {
    // 0: invisible one-sided wall at z = 100; 1: two-sided invisible at z = 200; 2: visible
    // one-sided at z = 300.
    const BspTree tree = treeOf({wallZ(100, -1, PolyInvisible), wallZ(200, -1, PolyInvisible | PolyTwoSided),
                                 wallZ(300, -1)});
    Vec3 hit;
    int polygon = -1;
    EXPECT_TRUE(tree.segmentBlocked({0, 0, 0}, {0, 0, 150}, hit, polygon));
    EXPECT_TRUE(tree.segmentBlocked({0, 0, 250}, {0, 0, 150}, hit, polygon));
    EXPECT_FALSE(tree.sightBlocked({0, 0, 0}, {0, 0, 150}));
    EXPECT_FALSE(tree.sightBlocked({0, 0, 250}, {0, 0, 150}));
    EXPECT_FALSE(tree.sightBlocked({0, 0, 0}, {0, 0, 250}));
    EXPECT_TRUE(tree.sightBlocked({0, 0, 0}, {0, 0, 350}));   // the visible wall behind them
    EXPECT_FALSE(tree.sightBlocked({0, 0, 350}, {0, 0, 0}));  // and from its back
    // Non-solid ones stay see-through; a plain wall hides alike for both.
    const BspTree plain = treeOf({wallZ(100, -1, PolyNonSolid), wallZ(300, -1)});
    EXPECT_FALSE(plain.sightBlocked({0, 0, 0}, {0, 0, 150}));
    EXPECT_TRUE(plain.sightBlocked({0, 0, 0}, {0, 0, 350}));
    // The camera is held by an invisible wall.
    Vec3 position(0, 0, 120);
    EXPECT_TRUE(tree.collide(position, {0, 0, 0}, CameraRadius));
    EXPECT_LT(position.z, 100);
}

TEST(BspSegmentBlocked, AFloorAtHeightZeroHidesALightBelowIt) {
    const BspTree tree = treeOf({floorAtZero()});
    Vec3 hit;
    int polygon = -1;
    EXPECT_TRUE(tree.segmentBlocked({10, 100, 10}, {10, -50, 10}, hit, polygon));
    EXPECT_EQ(polygon, 0);
    EXPECT_NEAR(hit.y, 0, 1e-5);
    EXPECT_FALSE(tree.segmentBlocked({10, -50, 10}, {10, 100, 10}, hit, polygon));  // from below: its back
    EXPECT_EQ(polygon, -1);
}

// On a level of rooms the walk finds a blocking polygon exactly when one exists: a solid
// polygon crossed from its front, or a two-sided one crossed either way.
TEST(BspSegmentBlocked, AgreesWithEveryPolygonTriedInTurnOnALevelOfRooms) {
    const BspTree tree = treeOf(generated_levels::roomsLevel(1500, 4));
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> u(0, 1);
    Vec3 lo = tree.polygons()[0].vertices[0], hi = lo;
    for (const Polygon& p : tree.polygons())
        for (const Vec3& v : p.vertices) {
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
    auto randomPoint = [&] {
        return Vec3(lo.x + u(rng) * (hi.x - lo.x), lo.y + u(rng) * (hi.y - lo.y), lo.z + u(rng) * (hi.z - lo.z));
    };
    int blocked = 0, compared = 0;
    for (int i = 0; i < 3000; ++i) {
        const Vec3 from = randomPoint(), to = from + (randomPoint() - from) * 0.3f;
        bool expected = false, onSomePlane = false;
        for (const Polygon& p : tree.polygons()) {
            onSomePlane |= p.plane.side(from) == 0 || p.plane.side(to) == 0;
            Vec3 crossing;
            if ((p.flags & PolyNonSolid) || !p.intersectSegment(from, to, crossing)) continue;
            expected |= (p.flags & PolyTwoSided) || p.plane.distance(from) > 0;
        }
        if (onSomePlane) continue;  // a plane's thickness decides those
        Vec3 hit;
        int polygon;
        ASSERT_EQ(tree.segmentBlocked(from, to, hit, polygon), expected) << i;
        if (expected) {
            Vec3 again;
            EXPECT_TRUE(tree.polygons()[size_t(polygon)].intersectSegment(from, to, again));
            EXPECT_EQ(again, hit);
        }
        blocked += expected;
        ++compared;
    }
    EXPECT_GT(compared, 2000);
    EXPECT_GT(blocked, 300);
    EXPECT_LT(blocked, compared - 300);
}

// Both queries walk a tree as deep as its polygon count on a small stack: nothing recurses
// once per level.
TEST(BspQueries, AChainThousandsDeepNeedsNoDeepStack) {
    constexpr int count = 3000;
    BspTree tree;
    tree.build(bsp_test::coplanarChain(count), {2});
    ASSERT_EQ(tree.buildStats().depth, count);
    Vec3 camera(2999.2f, 30, 0.5f);
    bool pushed = false, blocked = false;
    Vec3 hit;
    int polygon = -1;
    bsp_test::onSmallStack([&] {
        pushed = tree.collide(camera, {2999.2f, 60, 0.5f}, CameraRadius);
        blocked = tree.segmentBlocked({2999.2f, 10, 0.5f}, {2999.2f, -10, 0.5f}, hit, polygon);
    });
    EXPECT_TRUE(pushed);
    EXPECT_NEAR(camera.y, CameraRadius + CollisionSkin, 1e-3);
    EXPECT_TRUE(blocked);
    EXPECT_NEAR(hit.x, 2999.2f, 1e-3);
    EXPECT_EQ(tree.polygons()[size_t(polygon)].vertices[0].x, 2999.0f);
}

}  // namespace
