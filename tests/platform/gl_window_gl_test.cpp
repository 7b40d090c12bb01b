#include <gtest/gtest.h>

#include "gfx/gl/gl_core.h"
#include "tests/support/gl_test_context.h"

TEST(GlWindow, HiddenContextRendersAndReadsBack) {
    GlTestContext context(64, 32);
    ASSERT_GL_CONTEXT(context);
    gl.glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    const auto pixels = context.readPixels();
    ASSERT_EQ(pixels.size(), 64u * 32u * 4u);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);
    EXPECT_EQ(pixels[pixels.size() - 4], 255);
}
