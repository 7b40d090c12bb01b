// The brightness passes as a table: which blends scale the picture by how much.

#include "app/brightness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// What the passes do to a destination value d (0 to 1), with the blend's clamping.
double applied(const BrightnessPasses& passes, double d) {
    for (int i = 0; i < passes.count; ++i) {
        const BrightnessPass& p = passes.passes[size_t(i)];
        const double s = p.grey;
        const double source = p.source == GL_DST_COLOR ? d : p.source == GL_ONE ? 1 : 0;
        const double destination = p.destination == GL_SRC_COLOR ? s : p.destination == GL_ONE ? 1 : 0;
        d = std::min(1.0, s * source + d * destination);
    }
    return d;
}

TEST(Brightness, OneDrawsNothing) { EXPECT_EQ(brightnessPasses(1.0f).count, 0); }

TEST(Brightness, EachFactorScalesTheFrameWithAtMostTwoPasses) {
    struct Case {
        float brightness;
        int passes;
        double scale;  // of the value actually used (clamped to 0.5 .. 3)
    };
    for (const Case c : {Case{0.5f, 1, 0.5}, Case{0.8f, 1, 0.8}, Case{1.5f, 1, 1.5}, Case{2.0f, 1, 2.0},
                         Case{2.5f, 2, 2.5}, Case{3.0f, 2, 3.0}, Case{0.1f, 1, 0.5}, Case{9.0f, 2, 3.0}}) {
        SCOPED_TRACE(c.brightness);
        const BrightnessPasses passes = brightnessPasses(c.brightness);
        EXPECT_EQ(passes.count, c.passes);
        for (int i = 0; i < passes.count; ++i) {
            EXPECT_GE(passes.passes[size_t(i)].grey, 0.0f);
            EXPECT_LE(passes.passes[size_t(i)].grey, 1.0f);  // a colour can hold no more
        }
        for (const double d : {0.0, 0.1, 0.25, 0.3}) EXPECT_NEAR(applied(passes, d), std::min(1.0, d * c.scale), 1e-6);
    }
}

TEST(Brightness, KeysStepByTenthsWithinTheRange) {
    EXPECT_FLOAT_EQ(steppedBrightness(1.0f, 1), 1.1f);
    EXPECT_FLOAT_EQ(steppedBrightness(1.0f, -1), 0.9f);
    EXPECT_FLOAT_EQ(steppedBrightness(0.5f, -1), 0.5f);
    EXPECT_FLOAT_EQ(steppedBrightness(3.0f, 1), 3.0f);
    // Ten steps up and ten down come back to where they started, not a float's drift away.
    float b = 1.0f;
    for (int i = 0; i < 10; ++i) b = steppedBrightness(b, 1);
    EXPECT_FLOAT_EQ(b, 2.0f);
    for (int i = 0; i < 10; ++i) b = steppedBrightness(b, -1);
    EXPECT_EQ(b, 1.0f);
}

}  // namespace

namespace {

// The passes as quads: one untextured screen-filling quad each, in its grey and blend.
TEST(BrightnessQuads, OneScreenQuadAPassInItsGreyAndBlend) {
    EXPECT_TRUE(brightnessQuads(1.0f).empty());
    for (const float b : {0.5f, 1.5f, 3.0f}) {
        SCOPED_TRACE(b);
        const BrightnessPasses passes = brightnessPasses(b);
        const std::vector<QuadBatch> quads = brightnessQuads(b);
        ASSERT_EQ(quads.size(), size_t(passes.count));
        for (size_t i = 0; i < quads.size(); ++i) {
            const QuadBatch& q = quads[i];
            EXPECT_FALSE(q.textured);
            EXPECT_EQ(q.space, QuadBatch::Space::Screen);
            EXPECT_EQ(q.source, passes.passes[i].source);
            EXPECT_EQ(q.destination, passes.passes[i].destination);
            EXPECT_EQ(q.projection, Mat4::identity());
            EXPECT_EQ(q.modelview, Mat4::identity());
            ASSERT_EQ(q.quads.size(), 1u);
            const float g = passes.passes[i].grey;
            EXPECT_EQ(q.quads[0].colour, (std::array<float, 3>{g, g, g}));
            EXPECT_EQ(q.quads[0].corners[0].x, -1);
            EXPECT_EQ(q.quads[0].corners[0].y, -1);
            EXPECT_EQ(q.quads[0].corners[2].x, 1);
            EXPECT_EQ(q.quads[0].corners[2].y, 1);
        }
    }
}

}  // namespace
