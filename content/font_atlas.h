#pragma once
// The overlay font: 256 glyphs in a 16 x 16 grid of equal cells, byte c in column c & 15 and
// row c >> 4, row 0 at the top. White texels whose alpha is the glyph's coverage.

#include <cstdint>
#include <string>

#include "content/texture_image.h"

namespace font_atlas {

constexpr int kCellSize = 32;  // the overlay draws cells at 15 to 35 screen pixels
constexpr int kGridSize = 16;
constexpr int kAtlasSize = kCellSize * kGridSize;

// The bold face: at the 15-pixel cells of a 1024 x 768 window the regular face's strokes are
// one pixel thin and break up over the lit scene.
constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

// The Unicode character drawn for a byte, or 0 for none: ASCII, then Windows-1252's printable
// characters for 128 to 159 and Latin-1 from 160 on; control bytes and space stay empty.
uint32_t characterForByte(uint8_t byte);

// Glyph coverage of the whole grid (kAtlasSize square), rendered with FreeType, unhinted, so the
// result depends only on the font file and the FreeType release. Empty when the font cannot be
// loaded.
GreyImage renderCoverage(const std::string& fontPath = kDefaultFontPath);

// The atlas as texels: white everywhere, alpha = coverage. Empty when coverage is.
RgbaImage whiteGlyphs(const GreyImage& coverage);

}  // namespace font_atlas
