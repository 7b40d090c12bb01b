#include "app/overlay.h"

#include <algorithm>

#include "app/status_line.h"

namespace {

constexpr float GlyphCell = 0.0625f;  // a sixteenth of the font texture each way

}  // namespace

QuadBatch overlayTextQuads(int fontTexture, std::string_view text, float x, float y, float charWidth,
                           float charHeight) {
    QuadBatch batch;
    batch.space = QuadBatch::Space::Screen;
    batch.texture = fontTexture;
    batch.replace = true;
    batch.coloured = false;
    batch.source = GL_SRC_ALPHA;
    batch.destination = GL_ONE_MINUS_SRC_ALPHA;
    batch.projection = Mat4::orthographic(0, 1, 1, 0, 1, -1);
    float penX = x, penY = y;
    for (const char ch : text) {
        const unsigned c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            penX = x;
            penY += charHeight;
            continue;
        }
        const float u = float(c & 15) * GlyphCell, v = float(c >> 4) * GlyphCell;
        batch.quads.push_back(
            screenQuad(penX, penY, penX + charWidth, penY + charHeight, u, v, u + GlyphCell, v + GlyphCell));
        penX += charWidth;
    }
    return batch;
}

std::vector<QuadBatch> overlayQuads(int fontTexture, const OverlayTexts& texts) {
    std::vector<QuadBatch> batches;
    if (!texts.frameRate.empty()) batches.push_back(overlayTextQuads(fontTexture, texts.frameRate, 0.02f, 0.02f, 0.03f, 0.03f));
    // Under the counter, in the report's size: the report's fifteen lines (the lighting
    // path's last) fill the screen from 0.69 to 0.99, so nothing of it is pushed out.
    if (!texts.levelMessage.empty())
        batches.push_back(overlayTextQuads(fontTexture, texts.levelMessage, 0.02f, 0.06f, 0.018f, 0.02f));
    if (!texts.status.empty()) batches.push_back(overlayTextQuads(fontTexture, texts.status, 0.02f, 0.09f, 0.018f, 0.02f));
    if (!texts.report.empty()) {
        // A line longer than the screen is wide (a lighting path's reason) goes on in the
        // next, and the report moves up to keep its end above the bottom edge.
        const std::string report = wrapLongLines(texts.report, StatusLine::LineLength);
        const size_t lines = size_t(std::count(report.begin(), report.end(), '\n')) + (report.back() != '\n');
        batches.push_back(overlayTextQuads(fontTexture, report, 0.02f, std::min(0.69f, 0.99f - 0.02f * float(lines)),
                                           0.018f, 0.02f));
    }
    return batches;
}
