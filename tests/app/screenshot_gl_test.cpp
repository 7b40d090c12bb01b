// Reading back what GL drew for screenshots and captures: rows of any width come back whole
// and top row first, whatever pack alignment GL was left with.

#include "app/screenshot.h"

#include <gtest/gtest.h>

#include "gfx/gl/gl_core.h"
#include "tests/support/gl_test_context.h"

namespace {

// Rows of three-byte pixels that do not fill whole words: with GL's default alignment (or the
// 8 set here) each row would be padded, so a read that does not set the alignment shears the
// picture and writes past a buffer of width × height × 3 bytes.
TEST(ColourBufferReadBack, AnOddWidthComesBackWholeAndTopRowFirst) {
    constexpr int Width = 161, Height = 121;
    GlTestContext context(Width, Height);
    ASSERT_GL_CONTEXT(context);
    // Every row its own colour, and every seventh column another: no shifted, cut or
    // flipped row looks the same.
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gl.glOrtho(0, Width, 0, Height, -1, 1);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    gl.glDisable(GL_DITHER);
    const auto fill = [](float x0, float y0, float x1, float y1) {
        gl.glVertex2f(x0, y0);
        gl.glVertex2f(x1, y0);
        gl.glVertex2f(x1, y1);
        gl.glVertex2f(x0, y1);
    };
    gl.glBegin(GL_QUADS);
    for (int y = 0; y < Height; ++y) {
        gl.glColor4ub(uint8_t(2 * y), uint8_t(255 - 2 * y), uint8_t(50 + y), 255);
        fill(0, float(y), Width, float(y + 1));
    }
    for (int x = 0; x < Width; x += 7) {
        gl.glColor4ub(255, 255, uint8_t(x), 255);
        fill(float(x), 0, float(x + 1), Height);
    }
    gl.glEnd();

    gl.glPixelStorei(GL_PACK_ALIGNMENT, 8);  // as other code may have left it
    const RgbPicture picture = readColourBuffer(GL_BACK, Width, Height);
    ASSERT_EQ(picture.width, Width);
    ASSERT_EQ(picture.height, Height);
    ASSERT_EQ(picture.rgb.size(), size_t(Width) * Height * 3);

    // Four-byte pixels, bottom row first: rows whole at any alignment.
    const std::vector<unsigned char> reference = context.readPixels();
    int wrong = 0, firstWrongRow = -1;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            for (int c = 0; c < 3; ++c) {
                const unsigned char read = picture.rgb[(size_t(y) * Width + size_t(x)) * 3 + size_t(c)];
                const unsigned char drawn = reference[(size_t(Height - 1 - y) * Width + size_t(x)) * 4 + size_t(c)];
                if (read == drawn) continue;
                ++wrong;
                if (firstWrongRow < 0) firstWrongRow = y;
            }
    EXPECT_EQ(wrong, 0) << "bytes read wrong, the first in row " << firstWrongRow << " from the top";
    // The pattern itself, so that a reference read just as wrong cannot hide the fault.
    EXPECT_EQ(picture.rgb[0], 255) << "the top left corner is on a marked column";
    EXPECT_EQ(picture.rgb[3 * 1 + 0], 2 * (Height - 1)) << "the top row's colour";
    EXPECT_EQ(picture.rgb[(size_t(Height - 1) * Width + 1) * 3 + 1], 255) << "the bottom row's colour";
}

}  // namespace
