#pragma once
// Writes 8-bit images as PNG files, replacing the target atomically.

#include <cstdint>
#include <string>

// Saves width × height texels of 1 to 4 components (grey, grey + alpha, RGB, RGBA), top
// row first, to path through a temporary file in the same directory. False on failure,
// with error saying why and the target left as it was.
bool writePng(const std::string& path, const uint8_t* texels, uint32_t width, uint32_t height, int components,
              std::string& error);
