/*
 * Builds view frustums from a projection and a view matrix and checks their six planes, their
 * eight corners, and the answers of classifyPlane and acceptsPolygon. The matrices go in as
 * sixteen floats, column by column, through Mat4::fromColumns, and every test makes its own
 * frustum. Planes face inwards: a point inside gives a positive value for x*px + y*py + z*pz + w.
 * The box projection consists of small whole numbers, so its results are compared exactly and suit
 * the touching cases; the perspective projection rounds, so its results get tolerances.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "world/frustum.h"

namespace {

// Symmetric, so it reads the same by rows or by columns. Used as the view matrix it puts the
// camera at the origin looking along -z.
constexpr float Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The frame's projection as a GL driver stores it: computed wide, kept as floats.
struct Projection {
    float m[16] = {};
    Projection(double fovY, double aspect, double zNear, double zFar) {
        // fovY is the full angle in degrees, so dividing by 360 instead of 180 also halves it: 75
        // becomes 37.5 degrees in radians, and f is about 1.303.
        const double f = 1.0 / std::tan(fovY * std::numbers::pi / 360.0);
        m[0] = float(f / aspect);
        m[5] = float(f);
        // With near 1 and far 32000 this is -32001 / 31999, about -1.0000625. Together with m[14]
        // it sends z = -near to -1 and z = -far to +1 after the division by w.
        m[10] = float((zFar + zNear) / (zNear - zFar));
        // Row 3 of column 2: it makes the clip-space w equal to -z, which gives the perspective
        // division.
        m[11] = -1;
        m[14] = float(2 * zFar * zNear / (zNear - zFar));
    }
};

// glOrtho(-1, 1, -1, 1, 1, 3): a box whose planes and corners are exact.
constexpr float UnitBox[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, -2, 1};

// Camera at (5, 0, 0) looking along -x: rotate -90 degrees about y, then translate by -5.
constexpr float LookAlongMinusX[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, -5, 1};

// Compares each component on its own, normal and offset alike, so the expected plane must have the
// same scale and the same facing as the actual one.
void expectPlaneNear(const Vec4& actual, const Vec4& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// Works in double so that the sum adds no float rounding of its own to a check as tight as 1e-6.
// Positive means the side the normal points to.
double valueAt(const Vec4& plane, const Vec3& p) {
    return double(plane.x) * p.x + double(plane.y) * p.y + double(plane.z) * p.z + plane.w;
}

// Corners 0 to 3 are the near face and 4 to 7 the far face, both in the order top right, top left,
// bottom left, bottom right.
TEST(Frustum, FrameProjectionPlanesAndCorners) {
    const Projection projection(75, 4.0 / 3.0, 1, 32000);
    const Frustum frustum = Frustum::fromMatrices(Mat4::fromColumns(projection.m), Mat4::fromColumns(Identity));
    expectPlaneNear(frustum.planes[Frustum::NearPlane], Vec4(0, 0, -1, -1));
    EXPECT_NEAR(valueAt(frustum.planes[Frustum::NearPlane], Vec3(0, 0, -1)), 0.0, 1e-6);
    // The far term (f + n) / (f - n) = 1.0000625 loses its last digits in a float matrix, which
    // moves the far plane by about 19 units out of 32000.
    for (int i = 4; i < 8; ++i) EXPECT_NEAR(frustum.corners[i].z, -32000.0f, 32.0f) << i;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(frustum.corners[i].z, -1.0f, 1e-5f) << i;

    // Half of the 75 degree field of view. The near plane lies at distance 1, so the tangent is
    // directly the near face's half height, about 0.767, and the half width is about 1.023.
    const float halfHeight = float(std::tan(37.5 * std::numbers::pi / 180.0));
    const float halfWidth = halfHeight * 4.0f / 3.0f;
    const float signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};  // right/left, top/bottom
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(frustum.corners[i].x, signs[i][0] * halfWidth, 1e-5f) << i;
        EXPECT_NEAR(frustum.corners[i].y, signs[i][1] * halfHeight, 1e-5f) << i;
        // Dividing by the depth compares the slope of the edge, not the position, so the far
        // plane's error of many units drops out.
        EXPECT_NEAR(frustum.corners[4 + i].x / -frustum.corners[4 + i].z, signs[i][0] * halfWidth, 1e-4f) << i;
    }
    // Unit normals make a plane's value at a point a true distance, whatever scale the matrix rows
    // had.
    for (const Vec4& plane : frustum.planes)
        EXPECT_NEAR(std::sqrt(plane.x * plane.x + plane.y * plane.y + plane.z * plane.z), 1.0f, 1e-6f);
}

// Fixes the order right, left, bottom, top, far, near. For example the far plane (0, 0, 1, 3) is
// zero at z = -3 and gives 1 at z = -2, inside the box.
TEST(Frustum, PlanesInOrderForABox) {
    const Frustum frustum = Frustum::fromMatrices(Mat4::fromColumns(UnitBox), Mat4::fromColumns(Identity));
    const Vec4 expected[6] = {{-1, 0, 0, 1}, {1, 0, 0, 1},  {0, 1, 0, 1},
                              {0, -1, 0, 1}, {0, 0, 1, 3},  {0, 0, -1, -1}};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(frustum.planes[i], expected[i]) << i;
    const Vec3 corners[8] = {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1},
                             {1, 1, -3}, {-1, 1, -3}, {-1, -1, -3}, {1, -1, -3}};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(frustum.corners[i], corners[i]) << i;
}

// The view matrix gives eye z = x - 5. The near plane's value -z - 1 in eye space is therefore 4 -
// x in the world, which is the plane (-1, 0, 0, 4).
TEST(Frustum, ViewTransformMovesPlanesIntoTheWorld) {
    const Projection projection(75, 1.0, 1, 32000);
    const Frustum frustum = Frustum::fromMatrices(Mat4::fromColumns(projection.m), Mat4::fromColumns(LookAlongMinusX));
    expectPlaneNear(frustum.planes[Frustum::NearPlane], Vec4(-1, 0, 0, 4));
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(frustum.corners[i].x, 4.0f, 1e-5f) << i;
    for (int i = 4; i < 8; ++i) EXPECT_NEAR(frustum.corners[i].x, 5.0f - 32000.0f, 32.0f) << i;
    // Corner 0 is near, top, right: looking along -x with y up, right is -z.
    EXPECT_LT(frustum.corners[0].z, 0);
    EXPECT_GT(frustum.corners[0].y, 0);
}

// The result is 1 when no corner is behind the plane, -1 when all are behind, and 0 when the plane
// separates them. A corner exactly on the plane counts as in front, so a face that touches from
// behind gives 0: for (0, 0, -1, -3) the far corners give 0 and the near ones -2.
TEST(Frustum, ClassifyPlane) {
    const Frustum box = Frustum::fromMatrices(Mat4::fromColumns(UnitBox), Mat4::fromColumns(Identity));
    // The temporary Projection lives until the end of this full expression, so its array is still
    // there while the frustum is built.
    const Frustum view = Frustum::fromMatrices(Mat4::fromColumns(Projection(75, 4.0 / 3.0, 1, 32000).m), Mat4::fromColumns(Identity));
    struct Case {
        const char* what;
        // A reference, so the frustums must be declared before the cases and outlive them.
        const Frustum& frustum;
        Vec4 plane;
        int expected;
    };
    const Case cases[] = {
        {"box wholly behind", box, {0, 0, 1, 0.5f}, -1},
        {"box wholly in front", box, {0, 0, -1, -0.5f}, 1},
        {"plane cuts the box", box, {1, 0, 0, 0}, 0},
        {"near face touches: on the plane counts as in front", box, {0, 0, -1, -1}, 1},
        {"far face touches from behind", box, {0, 0, -1, -3}, 0},
        {"through the camera, facing away from the view", view, {0, 0, 1, 0}, -1},
        {"through the camera, facing the view", view, {0, 0, -1, 0}, 1},
        {"through the camera, tilted but outside the view", view, {0.3f, 0, 1, 0}, -1},
        {"the same plane turned round", view, {-0.3f, 0, -1, 0}, 1},
        {"through the camera and the view", view, {1, 0, 0.3f, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.frustum.classifyPlane(c.plane.x, c.plane.y, c.plane.z, c.plane.w), c.expected) << c.what;
}

// A polygon crossing the view is accepted even with every vertex outside, so testing vertices for
// being inside would not be enough. One lying flat on the near plane is rejected, although
// classifyPlane counts such points as in front.
TEST(Frustum, AcceptsPolygon) {
    const Frustum box = Frustum::fromMatrices(Mat4::fromColumns(UnitBox), Mat4::fromColumns(Identity));
    struct Case {
        const char* what;
        std::vector<Vec3> vertices;
        bool expected;
    };
    const Case cases[] = {
        {"wholly inside", {{0, 0, -2}, {0.5f, 0, -2}, {0, 0.5f, -2}}, true},
        {"one vertex inside, the rest outside", {{0, 0, -2}, {9, 0, -2}, {9, 9, -2}}, true},
        {"wholly behind the camera", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, false},
        {"wholly beyond the far plane", {{0, 0, -4}, {1, 0, -4}, {0, 1, -4}}, false},
        {"beside the box", {{2, 0, -2}, {3, 0, -2}, {2, 1, -2}}, false},
        {"crossing the view with no vertex inside", {{-5, -5, -2}, {5, -5, -2}, {5, 5, -2}, {-5, 5, -2}}, true},
        {"lying on the near plane", {{0, 0, -1}, {0.5f, 0, -1}, {0, 0.5f, -1}}, false},
        {"no vertices", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(box.acceptsPolygon(c.vertices.data(), int(c.vertices.size())), c.expected) << c.what;
    // A count of 3 with no array must be refused before a vertex is read.
    EXPECT_FALSE(box.acceptsPolygon(nullptr, 3));
}

// Both triangles have the same x and y and differ only in depth. At z = -50 the view reaches about
// 51 to each side and 38 up and down, so the one ahead lies wholly inside; the one at z = 0.5 is
// behind the camera.
TEST(Frustum, BehindTheCameraIsRejectedWithTheFrameProjection) {
    const Frustum view = Frustum::fromMatrices(Mat4::fromColumns(Projection(75, 4.0 / 3.0, 1, 32000).m), Mat4::fromColumns(Identity));
    const Vec3 behind[3] = {{-10, -10, 0.5f}, {10, -10, 0.5f}, {0, 10, 0.5f}};
    const Vec3 ahead[3] = {{-10, -10, -50}, {10, -10, -50}, {0, 10, -50}};
    EXPECT_FALSE(view.acceptsPolygon(behind, 3));
    EXPECT_TRUE(view.acceptsPolygon(ahead, 3));
}

TEST(Frustum, DegenerateMatricesShowNothing) {
    // What update() reads when no matrix could be fetched: zeros. Nothing may pass as visible.
    const float zero[16] = {};
    // Planes made from zeros have normals of length zero, so there is no length to scale them by.
    // The polygon below would be visible with a usable projection, which makes the rejection
    // meaningful.
    const Frustum frustum = Frustum::fromMatrices(Mat4::fromColumns(zero), Mat4::fromColumns(zero));
    const Vec3 triangle[3] = {{0, 0, -2}, {1, 0, -2}, {0, 1, -2}};
    EXPECT_FALSE(frustum.acceptsPolygon(triangle, 3));
}

}  // namespace
