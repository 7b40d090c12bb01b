#pragma once
// Blue-first texels (TGA, BMP) to the red-first order of Image, a row at a time.

#include <cstddef>
#include <cstdint>

void bgrToRgb(const uint8_t* in, uint8_t* out, size_t texels);
void bgraToRgba(const uint8_t* in, uint8_t* out, size_t texels);
// Four stored bytes a texel, the fourth unused, to three.
void bgrxToRgb(const uint8_t* in, uint8_t* out, size_t texels);
