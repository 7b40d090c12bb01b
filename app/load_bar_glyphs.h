#pragma once
// The load bar's label: a 5 x 7 pixel font of our own for the names of the load's steps,
// drawn by scissored clears before any texture is there.

inline constexpr int LoadBarGlyphWidth = 5;
inline constexpr int LoadBarGlyphHeight = 7;

// The glyph of c (letters in capitals, whatever their case), its rows from the top, '#' for
// a lit pixel; null where the font has none, which is drawn as a space.
const char* const* loadBarGlyph(char c);
