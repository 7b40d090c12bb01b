#include "app/overlay.h"

#include <algorithm>

#include "app/status_line.h"
#include "gfx/gl/gl_core.h"
#include "gfx/renderer.h"

namespace {

constexpr float GlyphCell = 0.0625f;  // a sixteenth of the font texture each way

void useFont(Renderer& renderer, int fontTexture) {
    renderer.requestTextures(fontTexture);
    renderer.requestModes(Replace);
    renderer.requestBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    renderer.apply();
}

}  // namespace

void drawOverlayText(Renderer& renderer, std::string_view text, float x, float y, float charWidth, float charHeight) {
    renderer.applyMatrices(Mat4::orthographic(0, 1, 1, 0, 1, -1), Mat4::identity());
    float penX = x, penY = y;
    for (const char ch : text) {
        const unsigned c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            penX = x;
            penY += charHeight;
            continue;
        }
        const float u = float(c & 15) * GlyphCell, v = float(c >> 4) * GlyphCell;
        gl.glBegin(GL_QUADS);
        gl.glTexCoord2f(u, v);
        gl.glVertex2f(penX, penY);
        gl.glTexCoord2f(u + GlyphCell, v);
        gl.glVertex2f(penX + charWidth, penY);
        gl.glTexCoord2f(u + GlyphCell, v + GlyphCell);
        gl.glVertex2f(penX + charWidth, penY + charHeight);
        gl.glTexCoord2f(u, v + GlyphCell);
        gl.glVertex2f(penX, penY + charHeight);
        gl.glEnd();
        penX += charWidth;
    }
}

void drawOverlay(Renderer& renderer, int fontTexture, const OverlayTexts& texts) {
    if (!texts.frameRate.empty()) {
        useFont(renderer, fontTexture);
        drawOverlayText(renderer, texts.frameRate, 0.02f, 0.02f, 0.03f, 0.03f);
    }
    // Under the counter, in the report's size: the report's fifteen lines (the lighting
    // path's last) fill the screen from 0.69 to 0.99, so nothing of it is pushed out.
    if (!texts.levelMessage.empty()) {
        useFont(renderer, fontTexture);
        drawOverlayText(renderer, texts.levelMessage, 0.02f, 0.06f, 0.018f, 0.02f);
    }
    if (!texts.status.empty()) {
        useFont(renderer, fontTexture);
        drawOverlayText(renderer, texts.status, 0.02f, 0.09f, 0.018f, 0.02f);
    }
    if (!texts.report.empty()) {
        // A line longer than the screen is wide (a lighting path's reason) goes on in the
        // next, and the report moves up to keep its end above the bottom edge.
        const std::string report = wrapLongLines(texts.report, StatusLine::LineLength);
        const size_t lines = size_t(std::count(report.begin(), report.end(), '\n')) + (report.back() != '\n');
        useFont(renderer, fontTexture);
        drawOverlayText(renderer, report, 0.02f, std::min(0.69f, 0.99f - 0.02f * float(lines)), 0.018f, 0.02f);
    }
}
