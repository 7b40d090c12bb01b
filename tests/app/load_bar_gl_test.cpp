// The load bar drawn for real: the step's name in white over the bar, nothing else lit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/load_progress.h"
#include "gfx/gl/gl_core.h"
#include "tests/support/core_gl_context.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_pictures.h"

namespace {

constexpr int Width = 320, Height = 240;

struct Drawn {
    std::vector<unsigned char> rgba;  // bottom row first
    bool white(int x, int y) const {
        const unsigned char* p = &rgba[(size_t(y) * Width + size_t(x)) * 4];
        return p[0] > 200 && p[1] > 200 && p[2] > 200;
    }
    // White pixels in rows [y0, y1) (counted from the bottom), and the columns they span.
    int whiteIn(int y0, int y1, int* left = nullptr, int* right = nullptr) const {
        int count = 0, low = Width, high = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < Width; ++x)
                if (white(x, y)) ++count, low = std::min(low, x), high = std::max(high, x);
        if (left) *left = low;
        if (right) *right = high;
        return count;
    }
};

Drawn draw(const GlTestContext& context, double done, const std::string& label, const std::string& picture) {
    drawLoadBar(Width, Height, done, label);
    Drawn drawn{context.readPixels()};
    testing_pictures::savePicture(picture, drawn.rgba, Width, Height);
    return drawn;
}

TEST(LoadBarPicture, NamesTheStepOverTheBar) {
    GlTestContext context(Width, Height);
    ASSERT_GL_CONTEXT(context);
    // The bar: 6 pixels high in the middle (rows 117 to 122 from the bottom), its frame two more.
    const int barTop = 125;
    const Drawn none = draw(context, 0, "", "load-bar-unlabelled");
    EXPECT_EQ(none.whiteIn(barTop, Height), 0);

    const Drawn level = draw(context, 0, "reading the level", "load-bar-level");
    int left = 0, right = 0;
    const int labelPixels = level.whiteIn(barTop, Height, &left, &right);
    EXPECT_GT(labelPixels, 17 * 8) << "a few lit pixels for each of the 17 characters";
    EXPECT_LT(labelPixels, 17 * 35);
    // Centred, about six pixels a character, close over the bar.
    EXPECT_NEAR(left + right, Width, 4) << left << " to " << right;
    EXPECT_NEAR(right - left + 1, 17 * 6 - 1, 3);
    EXPECT_EQ(level.whiteIn(barTop + 20, Height), 0) << "right over the bar";
    EXPECT_EQ(level.whiteIn(0, 115), 0) << "nothing below the bar";

    const Drawn tree = draw(context, 0, "building the level's tree", "load-bar-tree");
    EXPECT_NE(tree.whiteIn(barTop, Height), labelPixels) << "another step, another label";
    // Too long for the width: drawn at its smallest, cut at the edges, never elsewhere.
    const Drawn longLabel = draw(context, 0, std::string(80, 'W'), "load-bar-long");
    EXPECT_EQ(longLabel.whiteIn(0, 115), 0);
    EXPECT_EQ(longLabel.whiteIn(barTop + 20, Height), 0);
}

}  // namespace

namespace {

// On a core-profile context, where the fixed-function rows of `gl` are null (a call would
// stop the test), the bar is the same picture.
TEST(LoadBarPicture, TheSameOnACoreContext) {
    std::vector<unsigned char> compatibility;
    {
        GlTestContext context(Width, Height);
        ASSERT_GL_CONTEXT(context);
        drawLoadBar(Width, Height, 0.4, "reading the level");
        compatibility = context.readPixels();
    }
    CoreGlTestContext core(Width, Height);
    ASSERT_CORE_GL_CONTEXT(core);
    ASSERT_EQ(gl.glPushAttrib, nullptr);
    drawLoadBar(Width, Height, 0.4, "reading the level");
    const std::vector<unsigned char> drawn = core.readPixels();
    testing_pictures::savePicture("load-bar-core", drawn, Width, Height);
    EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(drawn == compatibility);
}

}  // namespace
