// Culling to a light's cube against brute force: points spread densely over every triangle
// say which faces it truly enters within the radius; the lists must hold every such
// triangle and nothing farther than the spread's spacing from one.

#include "world/light_cube_cull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tests/support/generated_levels.h"
#include "world/polygon.h"

namespace {

constexpr int Steps = 48;  // points per edge of the brute force's spread

bool listed(const LightCubeTriangles& lists, int face, uint32_t triangle) {
    const std::vector<uint32_t>& list = lists.faces[size_t(face)];
    return std::binary_search(list.begin(), list.end(), triangle);
}

bool castsFrom(const ShadowTriangle& t, const Vec3& light) {
    if (t.sides == ShadowCasterSides::None) return false;
    return t.sides == ShadowCasterSides::Both || t.plane.side(light) < 0;
}

// How far inside face f's frustum and the sphere a point is: the least of the three
// margins, positive inside.
double insideMargin(const Vec3& p, const Vec3& light, float radius, int f) {
    const CubeFace& face = CubeFaces[size_t(f)];
    const Vec3 v = p - light;
    const double major = dotWide(v, face.major);
    return std::min({major - std::fabs(dotWide(v, face.s)), major - std::fabs(dotWide(v, face.t)),
                     double(radius) - std::sqrt(dotWide(v, v))});
}

struct Tally {
    int mustList = 0;  // (triangle, face) pairs a point of the spread proved
    int listedPairs = 0;
};

// Every triangle against the brute force; the tally shows the check was not empty.
Tally checkAgainstBruteForce(const std::vector<ShadowTriangle>& triangles, const Vec3& light, float radius) {
    LightCubeTriangles lists;
    cullTrianglesToLight(triangles, light, radius, lists);
    Tally tally;
    for (int f = 0; f < CubeFaceCount; ++f) {
        const std::vector<uint32_t>& list = lists.faces[size_t(f)];
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
        EXPECT_EQ(std::adjacent_find(list.begin(), list.end()), list.end());
        tally.listedPairs += int(list.size());
    }
    for (uint32_t n = 0; n < triangles.size(); ++n) {
        const ShadowTriangle& t = triangles[n];
        const Vec3 a = t.corners[0], ab = t.corners[1] - a, ac = t.corners[2] - a;
        // Every point of the triangle lies within this of a point of the spread.
        const double spacing = std::max({length(ab), length(ac), length(t.corners[2] - t.corners[1])}) / Steps;
        for (int f = 0; f < CubeFaceCount; ++f) {
            double best = -std::numeric_limits<double>::infinity();
            for (int i = 0; i <= Steps; ++i)
                for (int j = 0; i + j <= Steps; ++j) {
                    const Vec3 p = a + ab * (float(i) / Steps) + ac * (float(j) / Steps);
                    best = std::max(best, insideMargin(p, light, radius, f));
                }
            const bool isListed = listed(lists, f, n);
            if (!castsFrom(t, light)) {
                EXPECT_FALSE(isListed) << "triangle " << n << " casts nothing from this light, face " << f;
                continue;
            }
            if (best > 1e-3) {
                ++tally.mustList;
                EXPECT_TRUE(isListed) << "triangle " << n << " enters face " << f << " by " << best;
            }
            // Moving to the nearest point of the spread changes each margin by at most twice
            // the spacing.
            if (isListed) {
                EXPECT_GT(best, -2 * spacing - 1e-3)
                    << "triangle " << n << " listed for face " << f << " stays outside by " << -best;
            }
        }
    }
    return tally;
}

std::vector<ShadowTriangle> withSides(std::vector<ShadowTriangle> triangles, uint32_t seed) {
    std::mt19937 rng(seed);
    for (ShadowTriangle& t : triangles) {
        const int pick = int(rng() % 10);
        t.sides = pick == 0 ? ShadowCasterSides::None : pick < 4 ? ShadowCasterSides::Both : ShadowCasterSides::Back;
    }
    return triangles;
}

TEST(LightCubeCull, RandomPolygonsAroundTheLightMatchBruteForce) {
    // Polygons of every size and slant in a box round the light, some far larger than its
    // sphere, some beyond it; every caster rule.
    for (const uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const std::vector<Polygon> soup = generated_levels::randomConvexSoup(300, seed, 600);
        const std::vector<ShadowTriangle> triangles = withSides(shadowTrianglesOf(soup), seed);
        const Tally tally = checkAgainstBruteForce(triangles, Vec3(300, 310, 290), 200);
        EXPECT_GT(tally.mustList, 50);
        EXPECT_LT(tally.listedPairs, int(triangles.size()));  // most of the soup lies beyond the sphere
    }
}

TEST(LightCubeCull, ALevelsRoomsMatchBruteForceFromSeveralLights) {
    const std::vector<Polygon> level = generated_levels::roomsLevel(400, 7);
    const std::vector<ShadowTriangle> asBuilt = shadowTrianglesOf(level);
    // The same faces all two-sided: a room's walls face its light and cast nothing, so
    // these put far more triangles through the face tests.
    std::vector<ShadowTriangle> twoSided = asBuilt;
    for (ShadowTriangle& t : twoSided) t.sides = ShadowCasterSides::Both;
    // The middle of a room, a light near a wall, one in a doorway, one wide enough for
    // several rooms.
    const struct {
        Vec3 light;
        float radius;
    } cases[] = {{{288, 128, 288}, 250}, {{60, 100, 300}, 300}, {{576, 96, 288}, 200}, {{700, 150, 700}, 700}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        EXPECT_GT(checkAgainstBruteForce(asBuilt, c.light, c.radius).mustList, 5);
        EXPECT_GT(checkAgainstBruteForce(twoSided, c.light, c.radius).mustList, 20);
    }
}

ShadowTriangle triangle(Vec3 a, Vec3 b, Vec3 c, ShadowCasterSides sides) {
    ShadowTriangle t{{a, b, c}, {}, sides};
    t.plane = Plane::throughPolygon(t.corners.data(), 3);
    return t;
}

TEST(LightCubeCull, CasesThatMatter) {
    const Vec3 light(10, 20, 30);
    const float r = 250;
    using S = ShadowCasterSides;
    // Corners given counter-clockwise seen from the side the normal faces.
    struct Case {
        const char* what;
        ShadowTriangle t;
        std::vector<int> faces;
    } cases[] = {
        // Far wider than the sphere, every edge beyond the radius, 200 below the light facing
        // down: only the floor face sees it (the sides' frusta meet its plane beyond 250).
        {"a wide ceiling below the light, facing away",
         triangle({-5000, -180, -5000}, {5000, -180, 0}, {-5000, -180, 5000}, S::Back),
         {3}},
        {"the same facing the light casts nothing",
         triangle({-5000, -180, -5000}, {-5000, -180, 5000}, {5000, -180, 0}, S::Back),
         {}},
        {"two-sided, it casts either way",
         triangle({-5000, -180, -5000}, {5000, -180, 0}, {-5000, -180, 5000}, S::Both),
         {3}},
        {"non-solid casts nothing", triangle({-5000, -180, -5000}, {-5000, -180, 5000}, {5000, -180, 0}, S::None), {}},
        {"just beyond the radius", triangle({260.5f, 0, 0}, {260.5f, 40, 0}, {260.5f, 0, 60}, S::Both), {}},
        {"just within it", triangle({259.5f, 20, 10}, {259.5f, 60, 10}, {259.5f, 20, 70}, S::Both), {0}},
        // Across the edge between +X and +Z, 100 out along both.
        {"across a face edge", triangle({110, 0, 150}, {170, 0, 90}, {140, 60, 120}, S::Both), {0, 4}},
        // A corner of the cube: three faces meet at (1, 1, 1).
        {"round a cube corner", triangle({150, 100, 110}, {90, 160, 110}, {90, 100, 170}, S::Both), {0, 2, 4}},
        {"the light in its plane (within the plane's thickness) is not behind it",
         triangle({10.01f, -50, -50}, {10.01f, 100, -50}, {10.01f, -50, 100}, S::Back),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LightCubeTriangles lists;
        cullTrianglesToLight(std::vector<ShadowTriangle>{c.t}, light, r, lists);
        std::vector<int> faces;
        for (int f = 0; f < CubeFaceCount; ++f)
            if (!lists.faces[size_t(f)].empty()) faces.push_back(f);
        EXPECT_EQ(faces, c.faces);
    }
}

TEST(LightCubeCull, NoRadiusOrBadNumbersGiveNothingAndNeverCrash) {
    const std::vector<ShadowTriangle> triangles = {
        triangle({50, -10, -10}, {50, 10, -10}, {50, -10, 10}, ShadowCasterSides::Both)};
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    LightCubeTriangles lists;
    cullTrianglesToLight(triangles, {}, 100, lists);
    ASSERT_EQ(lists.total(), 1u);
    for (const float radius : {0.0f, -5.0f, nan, inf}) {
        cullTrianglesToLight(triangles, {}, radius, lists);
        EXPECT_EQ(lists.total(), 0u) << radius;  // and the earlier lists are gone
    }
    cullTrianglesToLight(triangles, {nan, 0, 0}, 100, lists);
    EXPECT_EQ(lists.total(), 0u);
    // A corner that is not a number leaves that triangle out and the others in.
    std::vector<ShadowTriangle> withBad = triangles;
    withBad.push_back(triangles[0]);
    withBad.back().corners[1] = {nan, inf, 0};
    withBad.push_back(triangle({50, 0, 0}, {50, 0, 0}, {50, 0, 0}, ShadowCasterSides::Both));  // a point
    cullTrianglesToLight(withBad, {}, 100, lists);
    EXPECT_EQ(lists.faces[0], (std::vector<uint32_t>{0, 2}));
}

TEST(LightCubeCull, FansFollowThePolygonsOrderAndFlags) {
    std::vector<Polygon> polygons(3);
    polygons[0].vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    polygons[0].flags = PolyTwoSided;
    polygons[1].vertices = {{0, 0, 5}, {1, 0, 5}};  // too few corners: no triangle
    polygons[2].vertices = {{0, 0, 9}, {1, 0, 9}, {1, 1, 9}, {0.5f, 2, 9}, {0, 1, 9}};
    polygons[2].flags = PolyNonSolid | PolyTwoSided;
    for (Polygon& p : polygons)
        if (p.vertexCount() >= 3) p.computePlane();
    const std::vector<ShadowTriangle> t = shadowTrianglesOf(polygons);
    ASSERT_EQ(t.size(), 2u + 3u);
    EXPECT_EQ(t[1].corners, (std::array<Vec3, 3>{Vec3(0, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0)}));
    EXPECT_EQ(t[0].sides, ShadowCasterSides::Both);
    EXPECT_EQ(t[4].corners, (std::array<Vec3, 3>{Vec3(0, 0, 9), Vec3(0.5f, 2, 9), Vec3(0, 1, 9)}));
    EXPECT_EQ(t[4].sides, ShadowCasterSides::None);
    EXPECT_EQ(shadowCasterSidesOf(0), ShadowCasterSides::Back);
    EXPECT_EQ(shadowCasterSidesOf(PolySpecular | PolyTranslucent), ShadowCasterSides::Back);
}

}  // namespace
