#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "gfx/gl/gl_core.h"
#include "tests/support/gl_test_context.h"
#include "render/view_frustum.h"

namespace {

TEST(ViewFrustumGl, UpdateReadsTheCurrentMatrices) {
    GlTestContext context(64, 64);
    ASSERT_GL_CONTEXT(context);
    // The frame's projection (75 degrees, near 1, far 32000), square viewport.
    const double top = std::tan(37.5 * std::numbers::pi / 180.0);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gl.glFrustum(-top, top, -top, top, 1, 32000);
    // Camera at (5, 0, 0) looking along -x.
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    gl.glRotatef(-90, 0, 1, 0);
    gl.glTranslatef(-5, 0, 0);
    ASSERT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));

    updateViewFrustum();

    const Vec4& near = viewFrustum.planes[Frustum::NearPlane];
    EXPECT_NEAR(near.x, -1.0f, 1e-5f);
    EXPECT_NEAR(near.y, 0.0f, 1e-5f);
    EXPECT_NEAR(near.z, 0.0f, 1e-5f);
    EXPECT_NEAR(near.w, 4.0f, 1e-4f);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(viewFrustum.corners[i].x, 4.0f, 1e-4f) << i;
    for (int i = 4; i < 8; ++i) EXPECT_NEAR(viewFrustum.corners[i].x, 5.0f - 32000.0f, 32.0f) << i;
    // Right of a camera looking along -x with y up is -z; corner 0 is near, top, right.
    EXPECT_NEAR(viewFrustum.corners[0].z, float(-top), 1e-4f);
    EXPECT_NEAR(viewFrustum.corners[0].y, float(top), 1e-4f);

    const Vec3 inFront[3] = {{-10, 0, 0}, {-10, 1, 0}, {-10, 0, 1}};
    const Vec3 behind[3] = {{10, 0, 0}, {10, 1, 0}, {10, 0, 1}};
    EXPECT_TRUE(viewFrustum.acceptsPolygon(inFront, 3));
    EXPECT_FALSE(viewFrustum.acceptsPolygon(behind, 3));
}

}  // namespace
