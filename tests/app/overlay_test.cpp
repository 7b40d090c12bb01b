// The overlay's quads as the fixed-function stages draw them, through the recording GL.

#include "app/overlay.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gfx/renderer.h"
#include "tests/support/recording_gl.h"

namespace {

// Overlay space: x from 0 to 1 rightwards, y from 0 to 1 downwards, as glOrtho(0, 1, 1, 0,
// 1, -1) makes it; no view.
const std::vector<GlCall> overlayMatrices = {
    glCall("glMatrixMode", GL_PROJECTION),
    glCall("glLoadMatrixf", 2, 0, 0, 0, 0, -2, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1),
    glCall("glMatrixMode", GL_MODELVIEW),
    glCall("glLoadMatrixf", 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)};

// The calls of one glyph quad: byte c with its top-left corner at (x, y).
std::vector<GlCall> glyph(unsigned char c, float x, float y, float w, float h) {
    // The font is a grid of 16 by 16 cells: the low four bits give the column, the high four the
    // row. For 'a' (0x61) that is column 1, row 6, so u = 0.0625 and v = 0.375.
    const float u = float(c & 15) * 0.0625f, v = float(c >> 4) * 0.0625f, cell = 0.0625f;
    return {glCall("glBegin", GL_QUADS),
            glCall("glTexCoord2f", u, v),
            glCall("glVertex2f", x, y),
            glCall("glTexCoord2f", u + cell, v),
            glCall("glVertex2f", x + w, y),
            glCall("glTexCoord2f", u + cell, v + cell),
            glCall("glVertex2f", x + w, y + h),
            glCall("glTexCoord2f", u, v + cell),
            glCall("glVertex2f", x, y + h),
            glCall("glEnd")};
}

std::vector<GlCall> joined(std::initializer_list<std::vector<GlCall>> parts) {
    std::vector<GlCall> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The calls from the matrices on: the glyphs' blend comes before them.
std::vector<GlCall> fromMatrices(const std::vector<GlCall>& calls) {
    const auto first =
        std::find_if(calls.begin(), calls.end(), [](const GlCall& c) { return c.name == "glMatrixMode"; });
    return {first, calls.end()};
}

class OverlayText : public testing::Test {
protected:
    void SetUp() override { recording.clear(); }
    void drawOverlayText(std::string_view text, float x, float y, float w, float h) {
        FixedFunctionQuads(renderer).draw(overlayTextQuads(-1, text, x, y, w, h));
    }
    RecordingGl recording;
    Renderer renderer;
};

TEST_F(OverlayText, EmptyTextStillSetsBothMatrices) {
    drawOverlayText("", 0.5f, 0.5f, 0.1f, 0.1f);
    EXPECT_EQ(fromMatrices(recording.calls()), overlayMatrices);
    EXPECT_EQ(recording.named("glBlendFunc"),
              std::vector<GlCall>{glCall("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)});
    // Already set: not sent again.
    recording.clear();
    drawOverlayText("", 0.5f, 0.5f, 0.1f, 0.1f);
    EXPECT_EQ(recording.calls(), std::vector<GlCall>{});
}

TEST_F(OverlayText, LineFeedGoesBackToTheStartOnTheNextLine) {
    drawOverlayText("ab\ncd", 0.25f, 0.5f, 0.125f, 0.0625f);
    EXPECT_EQ(fromMatrices(recording.calls()), joined({overlayMatrices, glyph('a', 0.25f, 0.5f, 0.125f, 0.0625f),
                                         glyph('b', 0.375f, 0.5f, 0.125f, 0.0625f),
                                         glyph('c', 0.25f, 0.5625f, 0.125f, 0.0625f),
                                         glyph('d', 0.375f, 0.5625f, 0.125f, 0.0625f)}));
}

TEST_F(OverlayText, EveryOtherByteIsAGlyphTheHighOnesToo) {
    drawOverlayText("\t \xff", 0, 0, 0.5f, 0.5f);
    EXPECT_EQ(fromMatrices(recording.calls()), joined({overlayMatrices, glyph('\t', 0, 0, 0.5f, 0.5f),
                                         glyph(' ', 0.5f, 0, 0.5f, 0.5f), glyph(0xff, 1, 0, 0.5f, 0.5f)}));
}

class OverlayStep : public testing::Test {
protected:
    void drawOverlay(int font, const OverlayTexts& texts) {
        FixedFunctionQuads quads(renderer);
        for (const QuadBatch& batch : overlayQuads(font, texts)) quads.draw(batch);
    }
    RecordingGl recording{"GL_ARB_multitexture GL_ARB_texture_env_combine GL_EXT_texture_env_dot3"};
    Renderer renderer;
};

TEST_F(OverlayStep, NothingToShowChangesNothing) {
    recording.clear();
    drawOverlay(-1, {});
    EXPECT_TRUE(recording.calls().empty()) << recording.calls().front();
}

TEST_F(OverlayStep, TextsGoWhereTheyBelongBlendedOver) {
    recording.clear();
    drawOverlay(-1, {"60", "R", "L", "S"});
    // Counter, level message, a command's message, report: the first glyph of each at its
    // place and size.
    const std::vector<GlCall> corners = recording.named("glVertex2f");
    ASSERT_EQ(corners.size(), 5u * 4);
    EXPECT_EQ(corners[0], glCall("glVertex2f", 0.02f, 0.02f));
    EXPECT_EQ(corners[2], glCall("glVertex2f", 0.02f + 0.03f, 0.02f + 0.03f));
    EXPECT_EQ(corners[4], glCall("glVertex2f", 0.02f + 0.03f, 0.02f));  // the second digit
    EXPECT_EQ(corners[8], glCall("glVertex2f", 0.02f, 0.06f));
    EXPECT_EQ(corners[10], glCall("glVertex2f", 0.02f + 0.018f, 0.06f + 0.02f));
    EXPECT_EQ(corners[12], glCall("glVertex2f", 0.02f, 0.09f));
    EXPECT_EQ(corners[14], glCall("glVertex2f", 0.02f + 0.018f, 0.09f + 0.02f));
    EXPECT_EQ(corners[16], glCall("glVertex2f", 0.02f, 0.69f));
    EXPECT_EQ(corners[18], glCall("glVertex2f", 0.02f + 0.018f, 0.69f + 0.02f));
    EXPECT_EQ(recording.named("glBlendFunc"),
              std::vector<GlCall>{glCall("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)});
}

// The report's fifteen lines, the lighting path's last, all stay on the screen.
TEST_F(OverlayStep, TheWholeReportFitsOnTheScreen) {
    std::string report;
    for (int line = 0; line < 15; ++line) report += "x\n";
    recording.clear();
    drawOverlay(-1, {"", report, "", ""});
    const std::vector<GlCall> corners = recording.named("glVertex2f");
    ASSERT_EQ(corners.size(), 4u * 15);
    for (const GlCall& corner : corners) EXPECT_LE(corner.args[1], 1.0 + 1e-6) << corner;
}

// The lighting path's line names a long reason: it goes on in a next line, inside the screen,
// and the report moves up so that its end stays above the bottom edge.
TEST_F(OverlayStep, ALongReportLineWrapsInsideTheScreen) {
    std::string report;
    for (int line = 0; line < 14; ++line) report += "GL_EXT_texture_compression_s3tc: Supported\n";
    const std::string last = "Lighting path: glsl (GLSL programs linked (OpenGL 4.5, GLSL 4.50))\n";
    report += last;
    recording.clear();
    drawOverlay(-1, {"", report, "", ""});
    const std::vector<GlCall> corners = recording.named("glVertex2f");
    // Every glyph drawn, one space of the last line now a line feed.
    size_t glyphs = 0;
    for (const char c : report) glyphs += c != '\n';
    ASSERT_EQ(corners.size(), 4 * (glyphs - 1));
    for (const GlCall& corner : corners) {
        EXPECT_LE(corner.args[0], 1.0 + 1e-6) << corner;
        EXPECT_LE(corner.args[1], 1.0 + 1e-6) << corner;
    }
    EXPECT_GT(corners.back().args[1], 0.97) << "the report still ends at the bottom";
}

}  // namespace
