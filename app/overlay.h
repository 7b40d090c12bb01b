#pragma once
// Text over the picture in fixed-width glyphs from the 16 x 16 font texture, as quads
// (render/quad_batch.h) that the lighting path draws its own way. Overlay space runs from
// (0, 0) at the window's top-left corner to (1, 1) at its bottom-right, whatever the
// window's size.

#include <string>
#include <string_view>
#include <vector>

#include "render/quad_batch.h"

// One quad per byte from (x, y), in overlay space, blended over the picture by the glyphs'
// alpha; a line feed goes back to x on the next line. No wrapping or clipping.
QuadBatch overlayTextQuads(int fontTexture, std::string_view text, float x, float y, float charWidth,
                           float charHeight);

struct OverlayTexts {
    std::string frameRate;     // empty: no counter (turned off, or no rate yet)
    std::string report;        // empty: no extension report
    std::string levelMessage;  // empty: the level was read
    std::string status;        // empty: no message of a command (StatusLine)
};

// The overlay step, drawn with depth testing off: the counter in the top-left corner, a level
// message under it, a command's message under that, the extension report in the lower part
// of the screen, its lines wrapped to the screen's width. None when there is nothing to draw.
std::vector<QuadBatch> overlayQuads(int fontTexture, const OverlayTexts& texts);
