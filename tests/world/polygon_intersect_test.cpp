// Segment against polygon: ends excluded, parallel segments, fan triangles, planes through the
// world origin.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/world/bsp_test_helpers.h"
#include "world/polygon.h"

namespace {

using bsp_test::floorSquare;
using bsp_test::polygonOf;

// Checks where a segment crosses a polygon, in three ways. A table of hand-made cases gives known
// crossing points, random triangles are compared with a second solve written out here, and a floor
// through the world origin shows where the two solves differ. The second solve serves as a
// reference only for planes well away from the origin, as its determinant vanishes there.
struct SegmentCase {
    std::string name;
    Polygon polygon;
    Vec3 a, b;
    bool hits;
    Vec3 hit;  // expected crossing when it hits
};

// In the slanted case the segment falls from height 30 to -10 and meets height 10 halfway, so t =
// 0.5 gives (20, 10, 30). The pentagon's points are chosen by fan triangle: (6, 12) lies in the
// second and (10, 3) in the third, so a test of the first triangle alone would miss both.
std::vector<SegmentCase> segmentCases() {
    const Polygon floorAt10 = floorSquare(10, 0, 0, 100, 100);
    const Polygon floorAt0 = floorSquare(0, -50, -50, 50, 50);
    // A wall in the plane x = z, which holds the world origin, seen from +x.
    const Polygon diagonalWall = polygonOf({{-40, -40, -40}, {-40, 40, -40}, {40, 40, 40}, {40, -40, 40}});
    // A pentagon, fanned from its first corner into three triangles.
    const Polygon pentagon = polygonOf({{0, 5, 0}, {0, 5, 10}, {6, 5, 14}, {12, 5, 10}, {12, 5, 0}});
    Polygon twoCorners;
    twoCorners.vertices = {{0, 10, 0}, {10, 10, 0}};
    // The plane is borrowed so that only the corner count can cause the miss: the segment does
    // cross it, at (5, 10, 0) between the two corners.
    twoCorners.plane = floorAt10.plane;
    return {
        {"straight down through the middle", floorAt10, {50, 20, 50}, {50, 0, 50}, true, {50, 10, 50}},
        {"up from below hits as well", floorAt10, {50, 0, 50}, {50, 20, 50}, true, {50, 10, 50}},
        {"slanted", floorAt10, {10, 30, 10}, {30, -10, 50}, true, {20, 10, 30}},
        {"beside the polygon", floorAt10, {150, 20, 50}, {150, 0, 50}, false, {}},
        {"stops short of the plane", floorAt10, {50, 20, 50}, {50, 11, 50}, false, {}},
        {"ends on the plane (t = 1)", floorAt10, {50, 20, 50}, {50, 10, 50}, false, {}},
        {"starts on the plane (t = 0)", floorAt10, {50, 10, 50}, {50, 0, 50}, false, {}},
        {"parallel, in the plane", floorAt10, {-10, 10, 50}, {110, 10, 50}, false, {}},
        {"parallel, above it", floorAt10, {-10, 12, 50}, {110, 12, 50}, false, {}},
        {"through an edge (bounds included)", floorAt10, {100, 20, 50}, {100, 0, 50}, true, {100, 10, 50}},
        {"through a corner", floorAt10, {0, 20, 0}, {0, 0, 0}, true, {0, 10, 0}},
        {"fan's middle triangle", pentagon, {6, 9, 12}, {6, 1, 12}, true, {6, 5, 12}},
        {"fan's last triangle", pentagon, {10, 9, 3}, {10, 1, 3}, true, {10, 5, 3}},
        {"outside the pentagon's slanted edge", pentagon, {1, 9, 13}, {1, 1, 13}, false, {}},
        {"fewer than three corners", twoCorners, {5, 20, 0}, {5, 0, 0}, false, {}},
        {"floor at height 0 through the origin", floorAt0, {0, 50, 0}, {0, -50, 0}, true, {0, 0, 0}},
        {"floor at height 0 off the origin", floorAt0, {30, 50, -20}, {30, -50, -20}, true, {30, 0, -20}},
        {"floor at height 0, outside", floorAt0, {60, 50, 0}, {60, -50, 0}, false, {}},
        {"diagonal wall through the origin", diagonalWall, {20, 0, 0}, {0, 0, 20}, true, {10, 0, 10}},
    };
}

TEST(PolygonIntersectSegment, Cases) {
    for (const SegmentCase& c : segmentCases()) {
        SCOPED_TRACE(c.name);
        // No case expects this point, so finding it unchanged after a miss proves that hit was not
        // written.
        Vec3 hit(-1, -1, -1);
        EXPECT_EQ(c.polygon.intersectSegment(c.a, c.b, hit), c.hits);
        if (c.hits) {
            EXPECT_NEAR(hit.x, c.hit.x, 1e-4);
            EXPECT_NEAR(hit.y, c.hit.y, 1e-4);
            EXPECT_NEAR(hit.z, c.hit.z, 1e-4);
        } else {
            EXPECT_EQ(hit, Vec3(-1, -1, -1)) << "hit written without a hit";
        }
    }
}

// The earlier solve: p = alpha v0 + beta v1 + gamma v2 with the corners as position vectors.
bool positionVectorSolveHits(const Polygon& polygon, const Vec3& a, const Vec3& b) {
    const Vec3& n = polygon.plane.normal;
    const float q = dot(n, a - b);
    if (q == 0) return false;
    // Points of the plane satisfy dot(n, p) + d = 0, so t is a's distance from it divided by the
    // drop from a to b. With n = (0, 1, 0) and d = -10, going from height 20 to 0 gives 10 / 20 =
    // 0.5.
    const float t = (dot(n, a) + polygon.plane.d) / q;
    // Leaves out both ends, and the negated form also turns a NaN into a miss.
    if (!(t > 0 && t < 1)) return false;
    const Vec3 p = a + (b - a) * t;
    for (int i = 2; i < polygon.vertexCount(); ++i) {
        const Vec3 &v0 = polygon.vertices[0], &v1 = polygon.vertices[size_t(i - 1)], &v2 = polygon.vertices[size_t(i)];
        // Becomes 0 when the triangle's plane holds the world origin. The quotients are then
        // infinite or NaN, and the range checks below fail.
        const double det = dotWide(v0, cross(v1, v2));
        const double alpha = dotWide(p, cross(v1, v2)) / det;
        const double beta = dotWide(p, cross(v2, v0)) / det;
        const double gamma = dotWide(p, cross(v0, v1)) / det;
        // p lies in the triangle's plane, so the three weights add up to 1 and their sum needs no
        // check.
        if (alpha >= 0 && alpha <= 1 && beta >= 0 && beta <= 1 && gamma >= 0 && gamma <= 1) return true;
    }
    return false;
}

// Away from the origin the edge-vector solve agrees with the earlier one, except for
// crossings within rounding of an edge, which neither answer claims.
TEST(PolygonIntersectSegment, AgreesWithThePositionVectorSolveAwayFromTheOrigin) {
    // The fixed seed gives the same triangles on each run, so a reported case number can be found
    // again.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1, 1);
    int hits = 0, misses = 0;
    for (int i = 0; i < 20000; ++i) {
        const Vec3 centre(300 + 100 * u(rng), 200 * u(rng), 200 * u(rng));
        Polygon triangle = polygonOf({centre + Vec3(60 * u(rng), 60 * u(rng), 60 * u(rng)),
                                      centre + Vec3(60 * u(rng), 60 * u(rng), 60 * u(rng)),
                                      centre + Vec3(60 * u(rng), 60 * u(rng), 60 * u(rng))});
        // A centre at x = 200 or more does not keep the plane itself away from the origin. Planes
        // nearer than 10 are left out, since the reference would divide by a small determinant.
        if (!triangle.hasUsablePlane() || std::fabs(triangle.plane.d) < 10) continue;
        const Vec3 a = centre + Vec3(80 * u(rng), 80 * u(rng), 80 * u(rng));
        const Vec3 b = centre + Vec3(80 * u(rng), 80 * u(rng), 80 * u(rng));
        Vec3 hit;
        const bool now = triangle.intersectSegment(a, b, hit);
        if (now != positionVectorSolveHits(triangle, a, b)) {
            // Only a crossing practically on an edge may be answered differently.
            Polygon grown = triangle, shrunk = triangle;
            const Vec3 mid = (triangle.vertices[0] + triangle.vertices[1] + triangle.vertices[2]) / 3;
            for (int k = 0; k < 3; ++k) {
                // Scaling about the centroid keeps the corners in their plane, so the copied plane
                // still fits.
                grown.vertices[size_t(k)] = mid + (triangle.vertices[size_t(k)] - mid) * 1.001f;
                shrunk.vertices[size_t(k)] = mid + (triangle.vertices[size_t(k)] - mid) * 0.999f;
            }
            // A crossing at an edge hits the triangle grown by 0.1 percent and misses the shrunk
            // one. A disagreement further in or out fails one of the two.
            EXPECT_TRUE(grown.intersectSegment(a, b, hit) && !shrunk.intersectSegment(a, b, hit)) << "case " << i;
        }
        (now ? hits : misses)++;
    }
    // Makes sure that both outcomes were compared often enough and that the skipped triangles did
    // not empty the loop.
    EXPECT_GT(hits, 1000);
    EXPECT_GT(misses, 1000);
}

// The earlier solve never hit a triangle whose plane holds the origin; now it is hit.
TEST(PolygonIntersectSegment, PlaneThroughTheOriginIsHit) {
    const Polygon floor = floorSquare(0, -50, -50, 50, 50);
    // The crossing (10, 0, 10) is well inside the square, so the determinant of 0 alone makes this
    // solve miss.
    EXPECT_FALSE(positionVectorSolveHits(floor, {10, 20, 10}, {10, -20, 10}));
    Vec3 hit;
    EXPECT_TRUE(floor.intersectSegment({10, 20, 10}, {10, -20, 10}, hit));
    // t is exactly 20 / 40 = 0.5, so the point can be compared without a tolerance.
    EXPECT_EQ(hit, Vec3(10, 0, 10));
}

}  // namespace
