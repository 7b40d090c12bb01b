#pragma once
// PNG encoding into memory with libpng.

#include <cstdint>
#include <vector>

#include "content/texture_image.h"

// Encodes rows of 8-bit texels, 1 (grey), 3 (RGB) or 4 (RGBA) channels, at the best zlib level.
// Returns an empty vector when libpng fails.
std::vector<uint8_t> encodePng(int width, int height, int channels, const uint8_t* texels);
std::vector<uint8_t> encodePng(const GreyImage& image);
