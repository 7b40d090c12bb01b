/*
 * Pins the vector, plane and normal-packing helpers to values worked out by hand. Results that
 * float holds exactly are compared with EXPECT_EQ, so a change in rounding or in the order of
 * operations can show up here; tolerances are kept for results that are rounded or approximated.
 * The plane tests build on the vector operators, so when both fail, look at the operators first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/vector_math.h"

namespace {

void expectVecNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(VectorMath, ArraysGoStraightToGl) {
    // glVertex3fv / glColor4fv read consecutive floats; arrays must not be padded.
    Vec3 vertices[2] = {{1, 2, 3}, {4, 5, 6}};
    // Index 3 is reached through the first vertex but must be vertices[1].x, which holds only if
    // Vec3 is exactly three floats wide.
    const float* flat = vertices[0].data();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(flat[i], float(i + 1));
    Vec4 colour(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(colour.data()[3], 0.4f);
    Plane plane{{0, 1, 0}, -2};
    // Also fixes the member order: the normal's three floats come first, then d.
    EXPECT_EQ(reinterpret_cast<const float*>(&plane)[3], -2.0f);
}

TEST(VectorMath, Vec3Operators) {
    const Vec3 a(1, 2, 3), b(4, -5, 6);
    EXPECT_EQ(a + b, Vec3(5, -3, 9));
    EXPECT_EQ(a - b, Vec3(-3, 7, -3));
    EXPECT_EQ(-a, Vec3(-1, -2, -3));
    EXPECT_EQ(a * 2.0f, Vec3(2, 4, 6));
    EXPECT_EQ(2.0f * a, Vec3(2, 4, 6));
    EXPECT_EQ(b / 2.0f, Vec3(2, -2.5f, 3));
    EXPECT_EQ(dot(a, b), 4 - 10 + 18);
    EXPECT_EQ(cross(Vec3(1, 0, 0), Vec3(0, 1, 0)), Vec3(0, 0, 1));
    // Works out to (27, 6, -13).
    EXPECT_EQ(cross(a, b), Vec3(2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4));
    EXPECT_EQ(lengthSquared(Vec3(3, 0, 4)), 25.0f);
    EXPECT_EQ(length(Vec3(3, 0, 4)), 5.0f);
    EXPECT_EQ(distance(Vec3(1, 1, 1), Vec3(4, 1, 5)), 5.0f);
    // Step by step: (5, -3, 9), then (4, -4, 8), then halved.
    Vec3 c = a;
    c += b;
    c -= Vec3(1, 1, 1);
    c *= 0.5f;
    EXPECT_EQ(c, Vec3(2, -2, 4));
}

TEST(VectorMath, WideIntermediatesSurviveFloatCancellation) {
    // In float, 1e8 + 1 - 1e8 loses the 1; the dot product is formed wider and then rounded.
    const Vec3 a(1e8f, 1.0f, -1e8f), b(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(dot(a, b), 1.0f);
}

TEST(VectorMath, Vec4Operators) {
    const Vec4 a(1, 2, 3, 4), b(2, 2, 2, 0.5f);
    EXPECT_EQ(a + b, Vec4(3, 4, 5, 4.5f));
    EXPECT_EQ(a - b, Vec4(-1, 0, 1, 3.5f));
    EXPECT_EQ(a * b, Vec4(2, 4, 6, 2));
    EXPECT_EQ(a * 0.5f, Vec4(0.5f, 1, 1.5f, 2));
    EXPECT_EQ(0.5f * a, Vec4(0.5f, 1, 1.5f, 2));
    EXPECT_EQ(a / 4.0f, Vec4(0.25f, 0.5f, 0.75f, 1));
}

TEST(VectorMath, FastInverseSqrtTakesOneNewtonStep) {
    struct Case {
        float x;
        double expected;
    };
    // The expected values are the approximation's own, not the true 1 and 0.5. A second Newton
    // step would be more accurate and still fail here. Multiplying x by 4 halves the result.
    const Case cases[] = {{1.0f, 0.99831}, {4.0f, 0.49915}};
    for (const Case& c : cases) EXPECT_NEAR(fastInverseSqrt(c.x), c.expected, 1e-5) << c.x;
}

TEST(VectorMath, FastInverseSqrtStaysWithinItsErrorBound) {
    for (float x : {1e-6f, 0.01f, 0.5f, 2.0f, 3.0f, 10.0f, 12345.0f, 1e10f}) {
        const double exact = 1.0 / std::sqrt(double(x));
        // The error is relative, so the same 0.2% bound serves inputs from 1e-6 to 1e10.
        EXPECT_LT(std::fabs(fastInverseSqrt(x) - exact) / exact, 0.002) << x;
    }
}

TEST(VectorMath, FastInverseSqrtOfANegativeValueIsDefined) {
    // Outside the domain, but the bit trick must not overflow a signed integer.
    EXPECT_FALSE(std::isnan(float(fastInverseSqrt(-std::numeric_limits<float>::max()))));
}

TEST(VectorMath, NormalizeIsExactAndFastIsClose) {
    Vec3 exact(3, 0, 4);
    exact.normalize();
    expectVecNear(exact, Vec3(0.6f, 0, 0.8f));
    Vec3 fast(3, 0, 4);
    fast.normalizeFast();
    // The fast form leaves the length about 0.15% short, but one factor scales all three
    // components, so the direction, and with it the ratio 3 / 4, is kept.
    EXPECT_NEAR(length(fast), 0.99845, 1e-5);
    EXPECT_NEAR(fast.x / fast.z, 0.75f, 1e-6);
}

// normalize does not guard against a zero length, so a caller that may hold a zero vector has to
// test for it first.
TEST(VectorMath, NormalizeOfZeroIsNotFinite) {
    Vec3 zero;
    zero.normalize();
    EXPECT_FALSE(std::isfinite(zero.x));
}

TEST(VectorMath, PlaneSideHonoursTheEpsilon) {
    const Plane plane{{0, 1, 0}, 0};
    // The epsilon is compared in double: the float nearest 0.03 lies just below it and is
    // still in the plane; the next float up is the first one out of it.
    const float justBelow = 0.03f;
    const float justAbove = std::nextafter(0.03f, 1.0f);
    struct Case {
        float height;
        int side;
    };
    const Case cases[] = {{0.0f, 0},      {0.029f, 0},     {-0.029f, 0},    {justBelow, 0}, {-justBelow, 0},
                          {justAbove, 1}, {-justAbove, -1}, {5.0f, 1},      {-5.0f, -1}};
    // The normal points along y, so the 7 and -3 drop out and the height is the signed distance
    // itself.
    for (const Case& c : cases) EXPECT_EQ(plane.side(Vec3(7, c.height, -3)), c.side) << c.height;
}

TEST(VectorMath, PlaneDistanceAndCrossing) {
    const Plane plane{{0, 0, 1}, -2};  // z = 2
    EXPECT_EQ(plane.distance(Vec3(1, 1, 5)), 3.0f);
    EXPECT_EQ(plane.distance(Vec3(0, 0, 0)), -2.0f);
    const Vec3 a(0, 0, 0), b(4, 0, 8);
    // The end points lie at signed distances -2 and 6, so the crossing is 2 / (2 + 6) = 0.25 of
    // the way from a, at (1, 0, 2).
    const float t = plane.crossingFraction(a, b);
    EXPECT_FLOAT_EQ(t, 0.25f);
    EXPECT_NEAR(plane.distance(a + t * (b - a)), 0.0f, 1e-6f);
}

TEST(VectorMath, PlaneThroughSquare) {
    struct Case {
        float height;
        float d;
    };
    for (const Case& c : {Case{0, 0}, Case{2, -2}}) {
        // The winding decides the sign of the normal. The edges from the first vertex to the
        // second and to the last are (0, 0, 1) and (1, 0, 0), and their cross product is (0, 1,
        // 0). Reversing the order would turn the normal over. d is then minus the height.
        const Vec3 square[4] = {{0, c.height, 0}, {0, c.height, 1}, {1, c.height, 1}, {1, c.height, 0}};
        const Plane plane = Plane::throughPolygon(square, 4);
        EXPECT_EQ(plane.normal, Vec3(0, 1, 0)) << c.height;
        EXPECT_EQ(plane.d, c.d) << c.height;
        for (const Vec3& v : square) EXPECT_EQ(plane.side(v), 0);
    }
}

TEST(VectorMath, PlaneThroughPolygonUsesFirstSecondAndLastVertices) {
    // A tilted triangle, counter-clockwise seen from +z: the normal faces +z.
    const Vec3 triangle[3] = {{0, 0, 1}, {1, 0, 1}, {0, 2, 1}};
    const Plane plane = Plane::throughPolygon(triangle, 3);
    expectVecNear(plane.normal, Vec3(0, 0, 1));
    EXPECT_EQ(plane.d, -1.0f);
}

TEST(VectorMath, PackNormalBytes) {
    struct Case {
        Vec3 direction;
        uint32_t packed;
    };
    // A component c becomes (c + 1) * 127.5 with the fraction dropped, x in the lowest byte. So 0
    // gives 127, 0.5 gives 191 (from 191.25) and 1 gives 255. Vectors longer than 1 are scaled to
    // length 1 first, which keeps the result within a byte.
    const Case cases[] = {
        {{0, 0, 1}, 127u | 127u << 8 | 255u << 16},
        {{-1, 0, 0}, 0u | 127u << 8 | 127u << 16},
        {{-1, -1, -1}, 53u | 53u << 8 | 53u << 16},      // length sqrt 3: shortened first
        {{0.5f, 0, 0}, 191u | 127u << 8 | 127u << 16},  // shorter than 1: not normalised
        {{10, 0, 0}, 255u | 127u << 8 | 127u << 16},    // longer: shortened to 1
        {{0, -3, 0}, 127u | 0u << 8 | 127u << 16},
        {{1, 1, 1}, 201u | 201u << 8 | 201u << 16},      // (1/sqrt 3 + 1) * 127.5 = 201.1
    };
    for (const Case& c : cases)
        EXPECT_EQ(packNormal(c.direction.x, c.direction.y, c.direction.z), c.packed)
            << c.direction.x << "," << c.direction.y << "," << c.direction.z;
}

TEST(VectorMath, PackNormalOfNonFiniteInputStaysInRange) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Three bytes are used, so anything in the top one means a component spilled out of its range.
    EXPECT_EQ(packNormal(nan, 0, 0) >> 24, 0u);
    EXPECT_EQ(packNormal(inf, -inf, 0) >> 24, 0u);
}

}  // namespace
