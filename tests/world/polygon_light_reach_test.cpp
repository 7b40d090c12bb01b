// Which lights reach a polygon: the plane-distance range and the edge, corner and inside reach.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/world/bsp_test_helpers.h"
#include "world/light.h"
#include "world/polygon.h"

namespace {

using bsp_test::floorSquare;

struct ReachCase {
    std::string name;
    int flags;
    Vec3 centre;
    float radius;
    bool inRange, touches;
};

// A floor 200 across at height 0 (normal up) for lights of radius 100, and a large floor
// 2000 across for lights far from every edge.
Polygon smallFloor(int flags) {
    Polygon p = floorSquare(0, -100, -100, 100, 100);
    p.flags = flags;
    return p;
}
Polygon largeFloor(int flags) {
    Polygon p = floorSquare(0, -1000, -1000, 1000, 1000);
    p.flags = flags;
    return p;
}

TEST(PolygonLightReach, RangeAndReachCases) {
    const int one = 0, two = PolyTwoSided;
    const ReachCase cases[] = {
        // Range against the plane.
        {"one-sided, 0.05 r behind", one, {90, -5, 0}, 100, true, true},
        {"one-sided, 0.1 r behind", one, {90, -10, 0}, 100, true, true},
        {"one-sided, 0.2 r behind", one, {90, -20, 0}, 100, false, true},
        {"one-sided, d = r", one, {90, 100, 0}, 100, true, true},
        {"one-sided, beyond r", one, {90, 101, 0}, 100, false, true},
        {"two-sided, 0.2 r behind", two, {90, -20, 0}, 100, true, true},
        {"two-sided, r behind", two, {90, -100, 0}, 100, true, true},
        {"two-sided, beyond r behind", two, {90, -101, 0}, 100, false, true},
        {"two-sided, r in front", two, {90, 100, 0}, 100, true, true},
        // Reach in the plane: edges, corners, inside.
        {"beyond an edge, within r of it", one, {150, 10, 0}, 100, true, true},
        {"beyond an edge, r from it", one, {200, 10, 0}, 100, true, false},
        {"beyond a corner, within r of it in space", one, {150, 10, 150}, 100, true, true},
        {"beyond a corner, near its lines but not it", one, {175, 10, 175}, 100, true, false},
        {"radius 0 in the middle of the plane", one, {0, 0, 0}, 0, true, false},
        {"radius 0 on a corner", one, {100, 0, 100}, 0, true, false},
        {"negative radius", two, {0, 0, 0}, -5, false, false},
    };
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Polygon p = smallFloor(c.flags);
        EXPECT_EQ(p.lightInRange(c.centre, c.radius), c.inRange);
        EXPECT_EQ(p.touchesSphere(c.centre, c.radius), c.touches);
        Light light;
        light.position = c.centre;
        light.radius = c.radius;
        EXPECT_EQ(p.isLitBy(light), c.inRange && c.touches);
    }
}

// A light hanging over the middle of a large floor, farther than its radius from every edge,
// lights it; so does one straight over the floor's inside at d = r, and one under a two-sided
// floor. One beyond the floor's outline, far from its edges, does not.
TEST(PolygonLightReach, CentreOverTheInsideOfALargeFloor) {
    const ReachCase cases[] = {
        {"over the middle", 0, {0, 80, 0}, 100, true, true},
        {"over the inside off centre", 0, {600, 50, -700}, 100, true, true},
        {"over the middle at d = r", 0, {0, 100, 0}, 100, true, true},
        {"under a two-sided floor", PolyTwoSided, {0, -80, 0}, 100, true, true},
        {"outside the outline", 0, {1300, 50, 0}, 100, true, false},
    };
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Polygon p = largeFloor(c.flags);
        EXPECT_EQ(p.lightInRange(c.centre, c.radius), c.inRange);
        EXPECT_EQ(p.touchesSphere(c.centre, c.radius), c.touches);
    }
}

// The edge-only test the reach grew from.
bool edgesOnlyTouch(const Polygon& p, const Vec3& c, float r) {
    for (size_t i = 0; i < p.vertices.size(); ++i) {
        const Vec3& a = p.vertices[(i + p.vertices.size() - 1) % p.vertices.size()];
        const Vec3 e = p.vertices[i] - a;
        Vec3 unit = e;
        unit.normalize();
        const Vec3 m = cross(p.plane.normal, unit);
        const Vec3 w = c - a;
        if (std::fabs(dot(m, w)) >= r) continue;
        const float along = dot(w, unit);
        if (along > 0 && along / length(e) < 1) return true;
        if (length(w) < r) return true;
    }
    return false;
}

// Every sphere the edge test let through still reaches; the new passes are all centres over
// the polygon's inside. Checked on a slanted pentagon of either winding.
TEST(PolygonLightReach, EverySphereTheEdgesReachedStillReaches) {
    Polygon pentagon = bsp_test::polygonOf({{0, 0, 0}, {0, 30, 100}, {60, 42, 140}, {120, 30, 100}, {120, 0, 0}});
    Polygon reversed = bsp_test::polygonOf(
        std::vector<Vec3>(pentagon.vertices.rbegin(), pentagon.vertices.rend()));
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-100, 250);
    std::uniform_real_distribution<float> radius(1, 80);
    int added = 0;
    for (const Polygon* p : {&pentagon, &reversed}) {
        for (int i = 0; i < 20000; ++i) {
            const Vec3 c(u(rng), u(rng), u(rng));
            const float r = radius(rng);
            const bool before = edgesOnlyTouch(*p, c, r), now = p->touchesSphere(c, r);
            if (before) {
                ASSERT_TRUE(now) << i;
            } else if (now) {
                // Newly reached: the centre's foot on the plane lies inside the polygon.
                const Vec3 foot = c - p->plane.normal * p->plane.distance(c);
                Vec3 hit;
                EXPECT_TRUE(p->intersectSegment(foot + p->plane.normal, foot - p->plane.normal, hit)) << i;
                ++added;
            }
        }
    }
    EXPECT_GT(added, 100);
}

}  // namespace
