#include "content/font_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <memory>

namespace font_atlas {

namespace {

// Glyph size in pixels: the font's ascender and descender (1.16 em) fill 28 of the 32 rows.
constexpr double kEmPixels = 24.0;
// The overlay draws cells wider than high on every common screen (1.2 : 1 at 4 : 3); glyphs of
// the font's own proportions (0.6 em wide) would leave wide gaps, so they are drawn this much
// wider, filling about 70 % of the cell.
constexpr double kHorizontalStretch = 1.6;
constexpr int kBaseline = 24;  // rows from the cell's top

// Windows-1252 for 0x80 to 0x9F; 0 where it leaves a byte undefined.
constexpr uint32_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryHandle = std::unique_ptr<FT_LibraryRec_, LibraryDeleter>;
using FaceHandle = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

// Draws one glyph into its cell, centred on its advance, clipped to the cell.
void drawGlyph(FT_Face face, uint32_t character, int cellX, int cellY, GreyImage& atlas) {
    const FT_UInt index = FT_Get_Char_Index(face, character);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return;
    const FT_Pos left = (kCellSize * 64 - slot->advance.x) / 2;  // 26.6 fixed point
    FT_Outline_Translate(&slot->outline, left, 0);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;

    const FT_Bitmap& bitmap = slot->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int y = kBaseline - slot->bitmap_top + static_cast<int>(row);
        if (y < 0 || y >= kCellSize) continue;
        const unsigned char* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const int x = slot->bitmap_left + static_cast<int>(column);
            if (x < 0 || x >= kCellSize) continue;
            atlas.at(cellX * kCellSize + x, cellY * kCellSize + y) = source[column];
        }
    }
}

}  // namespace

uint32_t characterForByte(uint8_t byte) {
    if (byte > 0x20 && byte < 0x7F) return byte;
    if (byte >= 0x80 && byte < 0xA0) return kWindows1252High[byte - 0x80];
    if (byte > 0xA0) return byte;
    return 0;
}

GreyImage renderCoverage(const std::string& fontPath) {
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) return {};
    LibraryHandle library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), fontPath.c_str(), 0, &rawFace) != 0) return {};
    FaceHandle face(rawFace);
    const auto height = static_cast<FT_F26Dot6>(kEmPixels * 64);
    const auto width = static_cast<FT_F26Dot6>(kEmPixels * kHorizontalStretch * 64);
    if (FT_Set_Char_Size(face.get(), width, height, 72, 72) != 0) return {};

    GreyImage atlas(kAtlasSize, kAtlasSize);
    for (int byte = 0; byte < 256; ++byte)
        if (const uint32_t character = characterForByte(static_cast<uint8_t>(byte)))
            drawGlyph(face.get(), character, byte & 15, byte >> 4, atlas);
    return atlas;
}

RgbaImage whiteGlyphs(const GreyImage& coverage) {
    RgbaImage out(coverage.width, coverage.height);
    for (int y = 0; y < coverage.height; ++y)
        for (int x = 0; x < coverage.width; ++x) {
            uint8_t* texel = out.at(x, y);
            texel[0] = texel[1] = texel[2] = 255;
            texel[3] = coverage.at(x, y);
        }
    return out;
}

}  // namespace font_atlas
