// The view's matrices: products in the right order, rotations the right way round, and the
// projections gluPerspective and glOrtho make.

#include "base/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

Vec3 applied(const Mat4& m, const Vec3& p) {
    const Vec4 q = m.transformPoint(p);
    return {q.x / q.w, q.y / q.w, q.z / q.w};
}

void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Mat4, ColumnMajorLikeGl) {
    const float values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const Mat4 m = Mat4::fromColumns(values);
    EXPECT_EQ(m.at(0, 0), 1);
    EXPECT_EQ(m.at(1, 0), 2);  // down the first column
    EXPECT_EQ(m.at(0, 1), 5);
    EXPECT_EQ(m.at(3, 3), 16);
    EXPECT_EQ(Mat4::identity() * m, m);
    EXPECT_EQ(m * Mat4::identity(), m);
}

// a x b applies b first: a translation after a scale moves the scaled point.
TEST(Mat4, AProductAppliesTheRightFactorFirst) {
    const Mat4 scale = Mat4::identity().scaled(2, 3, 4);
    const Mat4 move = Mat4::identity().translated(10, 20, 30);
    expectNear(applied(move * scale, {1, 1, 1}), {12, 23, 34});
    expectNear(applied(scale * move, {1, 1, 1}), {22, 63, 124});
    // The building steps multiply on the right, as the GL calls of the same names do.
    expectNear(applied(Mat4::identity().translated(10, 20, 30).scaled(2, 3, 4), {1, 1, 1}), {12, 23, 34});
}

TEST(Mat4, RotationsTurnCounterClockwiseLookingDownTheirAxis) {
    const Mat4 i = Mat4::identity();
    expectNear(applied(i.rotated(90, Mat4::Axis::Z), {1, 0, 0}), {0, 1, 0});
    expectNear(applied(i.rotated(90, Mat4::Axis::X), {0, 1, 0}), {0, 0, 1});
    expectNear(applied(i.rotated(90, Mat4::Axis::Y), {0, 0, 1}), {1, 0, 0});
    expectNear(applied(i.rotated(-90, Mat4::Axis::Y), {1, 0, 0}), {0, 0, 1});
    // A whole turn and two half turns come back.
    expectNear(applied(i.rotated(360, Mat4::Axis::X), {1, 2, 3}), {1, 2, 3}, 1e-5f);
    expectNear(applied(i.rotated(180, Mat4::Axis::Z).rotated(180, Mat4::Axis::Z), {1, 2, 3}), {1, 2, 3}, 1e-5f);
    // Rotations keep lengths and the w row.
    const Mat4 r = i.rotated(33, Mat4::Axis::X).rotated(-71, Mat4::Axis::Y).rotated(12, Mat4::Axis::Z);
    EXPECT_NEAR(length(applied(r, {3, 4, 12})), 13, 1e-5f);
    EXPECT_EQ(r.at(3, 0), 0);
    EXPECT_EQ(r.at(3, 3), 1);
}

TEST(Mat4, PerspectiveIsGluPerspectives) {
    const Mat4 p = Mat4::perspective(75, 4.0 / 3.0, 1, 32000);
    const double cotangent = 1 / std::tan(37.5 * std::numbers::pi / 180);
    EXPECT_FLOAT_EQ(p.at(0, 0), float(cotangent * 3 / 4));
    EXPECT_FLOAT_EQ(p.at(1, 1), float(cotangent));
    EXPECT_FLOAT_EQ(p.at(2, 2), float(-32001.0 / 31999.0));
    EXPECT_FLOAT_EQ(p.at(2, 3), float(-64000.0 / 31999.0));
    EXPECT_EQ(p.at(3, 2), -1);
    EXPECT_EQ(p.at(3, 3), 0);
    // The near plane maps to depth -1, the far one to +1, straight ahead.
    EXPECT_NEAR(applied(p, {0, 0, -1}).z, -1, 1e-6f);
    EXPECT_NEAR(applied(p, {0, 0, -32000}).z, 1, 1e-4f);
    // The top edge of the view at any distance maps to y = 1.
    EXPECT_NEAR(applied(p, {0, float(100 / cotangent), -100}).y, 1, 1e-5f);
}

TEST(Mat4, OrthographicMapsItsBoxOntoTheCube) {
    // The overlay's: (0, 0) top left, (1, 1) bottom right.
    const Mat4 o = Mat4::orthographic(0, 1, 1, 0, 1, -1);
    expectNear(applied(o, {0, 0, 0}), {-1, 1, 0});
    expectNear(applied(o, {1, 1, 0}), {1, -1, 0});
    expectNear(applied(Mat4::orthographic(-2, 2, -1, 1, 1, 3), {2, 1, -3}), {1, 1, 1});
}

}  // namespace
