// The cube faces' table: every texel centre falls on its own face at its own coordinates.
// Whether the table is the one GL samples by is the shadow cube's GL test's to show.

#include "base/cube_faces.h"

#include <gtest/gtest.h>

namespace {

TEST(CubeFaces, AxesAreOrthonormalAndEachMajorAxisIsItsOwn) {
    for (int f = 0; f < CubeFaceCount; ++f) {
        SCOPED_TRACE(f);
        const CubeFace& face = CubeFaces[size_t(f)];
        for (const Vec3& axis : {face.major, face.s, face.t}) EXPECT_EQ(lengthSquared(axis), 1.0f);
        EXPECT_EQ(dot(face.major, face.s), 0.0f);
        EXPECT_EQ(dot(face.major, face.t), 0.0f);
        EXPECT_EQ(dot(face.s, face.t), 0.0f);
        // +X, -X, +Y, -Y, +Z, -Z in GL's order.
        const float sign = f % 2 == 0 ? 1.0f : -1.0f;
        EXPECT_EQ(face.major.data()[f / 2], sign);
    }
}

TEST(CubeFaces, EveryTexelCentreFallsOnItsFaceAtItsCoordinates) {
    constexpr int Size = 8;
    for (int f = 0; f < CubeFaceCount; ++f)
        for (int row = 0; row < Size; ++row)
            for (int column = 0; column < Size; ++column) {
                const Vec3 r = cubeTexelDirection(f, column, row, Size);
                ASSERT_EQ(cubeFaceOf(r), f) << column << "," << row;
                const CubeFace& face = CubeFaces[size_t(f)];
                const float ma = dot(r, face.major);
                EXPECT_NEAR((dot(r, face.s) / ma + 1) / 2 * Size, column + 0.5, 1e-5);
                EXPECT_NEAR((dot(r, face.t) / ma + 1) / 2 * Size, row + 0.5, 1e-5);
            }
}

TEST(CubeFaces, TiesGoToTheEarlierAxis) {
    EXPECT_EQ(cubeFaceOf({1, 1, 1}), 0);
    EXPECT_EQ(cubeFaceOf({-1, 1, 1}), 1);
    EXPECT_EQ(cubeFaceOf({0, -2, 2}), 3);
    EXPECT_EQ(cubeFaceOf({0, 0, -1}), 5);
    EXPECT_EQ(cubeFaceOf({0, 0, 0}), 0);
}

}  // namespace
