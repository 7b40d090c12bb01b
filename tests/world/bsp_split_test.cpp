// Classifying and cutting polygons by a plane.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/world/bsp_test_helpers.h"
#include "world/polygon.h"

namespace {

using bsp_test::polygonOf;

// A polygon that only carries a plane: the splitter.
Polygon planeOf(Vec3 normal, float d) {
    Polygon p;
    p.plane.normal = normal;
    p.plane.d = d;
    return p;
}

const Polygon groundPlane = planeOf({0, 1, 0}, 0);  // y = 0, front is up
const Polygon wallPlane = planeOf({1, 0, 0}, 0);    // x = 0, front is +x

void expectVertices(const Polygon& p, std::vector<Vec3> expected) {
    ASSERT_EQ(p.vertices.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(p.vertices[i].x, expected[i].x) << "vertex " << i;
        EXPECT_FLOAT_EQ(p.vertices[i].y, expected[i].y) << "vertex " << i;
        EXPECT_FLOAT_EQ(p.vertices[i].z, expected[i].z) << "vertex " << i;
    }
}

// Signed area around the normal: the pieces of a cut add up to the whole.
double signedArea(const Polygon& p, const Vec3& normal) {
    double sx = 0, sy = 0, sz = 0;
    for (size_t i = 0; i < p.vertices.size(); ++i) {
        const Vec3 c = cross(p.vertices[i], p.vertices[(i + 1) % p.vertices.size()]);
        sx += c.x;
        sy += c.y;
        sz += c.z;
    }
    return 0.5 * (sx * normal.x + sy * normal.y + sz * normal.z);
}

struct ClassifyCase {
    std::vector<float> heights;  // y of the corners of a triangle fan around the y axis
    PolygonSide side;
};

class Classify : public testing::TestWithParam<ClassifyCase> {};

TEST_P(Classify, CountsCornersOutsideTheThickness) {
    Polygon p;
    for (size_t i = 0; i < GetParam().heights.size(); ++i)
        p.vertices.push_back({float(std::cos(double(i))), GetParam().heights[i], float(std::sin(double(i)))});
    EXPECT_EQ(groundPlane.classify(p), GetParam().side);
    std::optional<Polygon> back, front;
    const PolygonSide cut = groundPlane.split(p, back, front);
    EXPECT_EQ(cut, GetParam().side);
    EXPECT_EQ(back.has_value(), cut == PolygonSide::Spanning);
    EXPECT_EQ(front.has_value(), cut == PolygonSide::Spanning);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Classify,
    testing::Values(ClassifyCase{{1, 2, 3}, PolygonSide::Front}, ClassifyCase{{-1, -2, -3}, PolygonSide::Back},
                    ClassifyCase{{1, -1, 1}, PolygonSide::Spanning},
                    ClassifyCase{{0.029f, -0.029f, 0}, PolygonSide::Coplanar},
                    ClassifyCase{{0.0301f, 0, 0}, PolygonSide::Front}, ClassifyCase{{-0.0301f, 0, 0}, PolygonSide::Back},
                    // All corners but one within the thickness: Front, not cut.
                    ClassifyCase{{0.02f, -0.02f, 0.01f, 0.5f}, PolygonSide::Front},
                    ClassifyCase{{}, PolygonSide::Coplanar}));

TEST(Split, SquareThroughItsMiddleGivesTwoQuads) {
    Polygon square = polygonOf({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}});
    square.flags = PolyTwoSided | PolySpecular;
    square.texOrigin = {1, 2, 3};
    square.texU = {1, 0, 0};
    square.texV = {0, 0, 1};
    square.texScaleU = 0.5f;
    square.texScaleV = 0.25f;
    square.material = 3;
    std::optional<Polygon> back, front;
    ASSERT_EQ(wallPlane.split(square, back, front), PolygonSide::Spanning);
    // Piece B runs from the first crossing (vertex 0), then the second cut, then the first;
    // piece A from the second crossing (vertex 2), then the first cut, then the second.
    expectVertices(*back, {{-1, 0, -1}, {-1, 0, 1}, {0, 0, 1}, {0, 0, -1}});
    expectVertices(*front, {{1, 0, 1}, {1, 0, -1}, {0, 0, -1}, {0, 0, 1}});
    for (const Polygon* piece : {&*back, &*front}) {
        EXPECT_EQ(piece->flags, square.flags);
        EXPECT_EQ(piece->texOrigin, square.texOrigin);
        EXPECT_EQ(piece->texU, square.texU);
        EXPECT_EQ(piece->texV, square.texV);
        EXPECT_EQ(piece->texScaleU, square.texScaleU);
        EXPECT_EQ(piece->texScaleV, square.texScaleV);
        EXPECT_EQ(piece->material, 3);
        EXPECT_EQ(piece->plane.normal, square.plane.normal);  // same winding, own plane
    }
}

TEST(Split, TriangleThroughAVertexGivesTwoTriangles) {
    const Polygon triangle = polygonOf({{0, 0, 0}, {1, 0, 1}, {-1, 0, 1}});
    std::optional<Polygon> back, front;
    ASSERT_EQ(wallPlane.split(triangle, back, front), PolygonSide::Spanning);
    expectVertices(*front, {{1, 0, 1}, {0, 0, 1}, {0, 0, 0}});
    expectVertices(*back, {{-1, 0, 1}, {0, 0, 0}, {0, 0, 1}});

    // The vertex inside the thickness is replaced by a cut point practically equal to it.
    const Polygon near = polygonOf({{0.01f, 0, 0}, {1, 0, 1}, {-1, 0, 1}});
    ASSERT_EQ(wallPlane.split(near, back, front), PolygonSide::Spanning);
    ASSERT_EQ(front->vertexCount(), 3);
    ASSERT_EQ(back->vertexCount(), 3);
    EXPECT_LT(distance(front->vertices[2], near.vertices[0]), 0.03f);
    EXPECT_LT(distance(back->vertices[1], near.vertices[0]), 0.03f);
}

TEST(Split, CornerInTheThicknessNeverMovesTheCutOffThePolygon) {
    // Vertex 2 lies 0.02 in front, its neighbour 0.05 in front over a long edge: the edge's line
    // meets the plane far beyond the polygon. The cut point stays at vertex 2.
    const Polygon p = polygonOf({{0, -1, 0}, {0, 0.05f, 0}, {10, 0.02f, 0}, {10, -1, 0}});
    std::optional<Polygon> back, front;
    ASSERT_EQ(groundPlane.split(p, back, front), PolygonSide::Spanning);
    const Vec3 n = p.plane.normal;
    EXPECT_NEAR(signedArea(*back, n) + signedArea(*front, n), signedArea(p, n), 1e-4);
    for (const Polygon* piece : {&*back, &*front})
        for (const Vec3& v : piece->vertices) {
            EXPECT_GE(v.x, 0);
            EXPECT_LE(v.x, 10);
        }
}

TEST(Split, TwoCornersInTheThicknessKeepEveryCorner) {
    // Convex, corners 1 and 2 both within the thickness: the cut keeps corner 3 behind.
    const Polygon p = polygonOf({{0, 1, 0}, {3, 0.02f, 0}, {3.01f, 0.01f, 0}, {2, -1, 0}});
    std::optional<Polygon> back, front;
    ASSERT_EQ(groundPlane.split(p, back, front), PolygonSide::Spanning);
    const Vec3 n = p.plane.normal;
    EXPECT_NEAR(signedArea(*back, n) + signedArea(*front, n), signedArea(p, n), 1e-6);
    bool backHasCorner3 = false;
    for (const Vec3& v : back->vertices) backHasCorner3 |= v == p.vertices[3];
    EXPECT_TRUE(backHasCorner3);
}

TEST(Split, NonConvexPolygonWithFourCrossings) {
    // A U shape whose two arms the plane y = 1 crosses.
    const Polygon u = polygonOf({{0, 0, 0}, {0, 3, 0}, {1, 3, 0}, {1, 0.5f, 0}, {2, 0.5f, 0}, {2, 3, 0}, {3, 3, 0}, {3, 0, 0}});
    const Polygon cutter = planeOf({0, 1, 0}, -1);
    std::optional<Polygon> back, front;
    ASSERT_EQ(cutter.split(u, back, front), PolygonSide::Spanning);
    EXPECT_GE(back->vertexCount(), 3);
    EXPECT_GE(front->vertexCount(), 3);
    for (const Vec3& v : front->vertices) EXPECT_GE(v.y, 1 - 1e-6);
    for (const Vec3& v : back->vertices) EXPECT_LE(v.y, 1 + 1e-6);
    const Vec3 n = u.plane.normal;
    EXPECT_NEAR(signedArea(*back, n) + signedArea(*front, n), signedArea(u, n), 1e-5);
}

TEST(Split, InterpolateIntoAndMakePiece) {
    const Polygon p = polygonOf({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}});
    Polygon piece = p.makePiece(2);
    ASSERT_EQ(piece.vertexCount(), 2);
    p.interpolateInto(piece, 1, 0, 2, 0.25f);
    EXPECT_EQ(piece.vertices[1], Vec3(1, 0, 1));
}

// Random polygons, convex or star-shaped, random planes: the pieces are always proper polygons on
// their own sides, and together they keep the area.
TEST(Split, RandomPolygonsAndPlanes) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> u(-1, 1);
    int spanning = 0;
    for (int round = 0; round < 4000; ++round) {
        const bool convex = round % 2 == 0;
        const int corners = 3 + int(rng() % 14);
        Polygon p;
        for (int k = 0; k < corners; ++k) {
            const double a = 6.283185307179586 * (k + 0.4 * (u(rng) + 1) / 2) / corners;
            const float r = convex ? 5 : 2 + 3 * (u(rng) + 1) / 2;
            p.vertices.push_back({float(r * std::cos(a)), 0, float(r * std::sin(a))});
        }
        p.computePlane();
        // Planes at random, through the thickness around one corner, or along the line through
        // two corners (often neighbours), so that corners inside the thickness are common.
        const Vec3& a = p.vertices[rng() % corners];
        const Vec3& b = p.vertices[rng() % 2 ? (&a - p.vertices.data() + 1) % corners : rng() % corners];
        Vec3 normal(u(rng), u(rng), u(rng));
        const int kind = int(rng() % 3);
        if (kind == 2 && !(a == b)) normal = cross(b - a, normal);
        if (lengthSquared(normal) < 1e-3f) continue;
        normal.normalize();
        const float d = kind == 0 ? u(rng) * 3 : -dot(normal, a) + 0.029f * u(rng);
        const Polygon cutter = planeOf(normal, d);
        std::optional<Polygon> back, front;
        if (cutter.split(p, back, front) != PolygonSide::Spanning) continue;
        ++spanning;
        ASSERT_GE(back->vertexCount(), 3) << "round " << round;
        ASSERT_GE(front->vertexCount(), 3) << "round " << round;
        for (const Vec3& v : front->vertices) ASSERT_GE(cutter.plane.distanceWide(v), -PlaneEpsilon) << round;
        for (const Vec3& v : back->vertices) ASSERT_LE(cutter.plane.distanceWide(v), PlaneEpsilon) << round;
        EXPECT_TRUE(back->hasUsablePlane());
        EXPECT_TRUE(front->hasUsablePlane());
        // A corner inside the thickness that gives way to a cut point beside it can leave out a
        // sliver no wider than the thickness.
        double perimeter = 0;
        for (size_t k = 0; k < p.vertices.size(); ++k)
            perimeter += distance(p.vertices[k], p.vertices[(k + 1) % p.vertices.size()]);
        const Vec3 n = p.plane.normal;
        EXPECT_NEAR(signedArea(*back, n) + signedArea(*front, n), signedArea(p, n), PlaneEpsilon * perimeter)
            << "round " << round;
    }
    EXPECT_GT(spanning, 1000);
}

}  // namespace
