// The brightness passes on Mesa: a frame of known greys, scaled, read back.

#include "app/brightness.h"

#include <gtest/gtest.h>

#include <vector>

#include "gfx/gl/gl_core.h"
#include "gfx/renderer.h"
#include "tests/support/gl_test_context.h"

namespace {

constexpr int Side = 64;

// Four columns of grey 0, 60, 100 and 200 over the whole height.
void drawGreys() {
    // With the depth test off and both matrices the identity, the vertices below are clip
    // coordinates and every quad reaches the frame.
    gl.glDisable(GL_DEPTH_TEST);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    const unsigned char greys[4] = {0, 60, 100, 200};
    for (int i = 0; i < 4; ++i) {
        gl.glColor4ub(greys[i], greys[i], greys[i], 255);
        // Clip space is 2 wide, so each column takes 0.5 of it: column 2 runs from 0 to 0.5, which
        // is pixels 32 to 47 of 64.
        const float x0 = -1 + 0.5f * float(i), x1 = x0 + 0.5f;
        gl.glBegin(GL_QUADS);
        gl.glVertex2f(x0, -1);
        gl.glVertex2f(x1, -1);
        gl.glVertex2f(x1, 1);
        gl.glVertex2f(x0, 1);
        gl.glEnd();
    }
}

int redAt(const std::vector<unsigned char>& rgba, int column) {
    // Samples the middle of a column on row 32, away from the edges: column 2 gives x = 2 * 16 + 8
    // = 40, so the red byte is at (32 * 64 + 40) * 4 = 8352.
    return rgba[(size_t(Side / 2) * Side + size_t(column * Side / 4 + Side / 8)) * 4];
}

TEST(BrightnessGl, ScalesEveryPixelWithinRounding) {
    GlTestContext context(Side, Side);
    ASSERT_GL_CONTEXT(context);
    context.loadExtensions();
    struct Case {
        float brightness;
        int expected[4];
    };
    // Each expected value is the grey times the brightness, held at 255: at 1.5, 100 becomes 150
    // and 200 would be 300, so it reads 255.
    const Case cases[] = {
        {1.0f, {0, 60, 100, 200}},  {2.0f, {0, 120, 200, 255}}, {0.5f, {0, 30, 50, 100}},
        {1.5f, {0, 90, 150, 255}},  {3.0f, {0, 180, 255, 255}}, {2.5f, {0, 150, 250, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brightness);
        // A new renderer for each case, so no cached state carries over from the one before.
        Renderer renderer;
        drawGreys();
        const std::vector<unsigned char> before = context.readPixels();
        FixedFunctionQuads quads(renderer);
        for (const QuadBatch& pass : brightnessQuads(c.brightness)) quads.draw(pass);
        renderer.apply();  // blending off again, as the next renderer takes GL to be
        const std::vector<unsigned char> after = context.readPixels();
        ASSERT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
        if (c.brightness == 1.0f) {
            EXPECT_TRUE(after == before) << "1 leaves the frame bit for bit";
        }
        // One level of tolerance allows for rounding to eight bits.
        for (int column = 0; column < 4; ++column) EXPECT_NEAR(redAt(after, column), c.expected[column], 1) << column;
    }
}

}  // namespace
