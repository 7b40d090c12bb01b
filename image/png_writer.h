#pragma once
// Writes 8-bit images as PNG files, replacing the target atomically.

#include <cstdint>
#include <string>
#include <vector>

// Encodes width × height texels of 1 to 4 components (grey, grey + alpha, RGB, RGBA), top row
// first, as a PNG file's bytes. False (out empty) when there is nothing to encode or libpng
// fails.
bool encodePng(const uint8_t* texels, uint32_t width, uint32_t height, int components, std::vector<uint8_t>& out);

// Saves such texels to path through a temporary file in the same directory. False on
// failure, with error saying why and the target left as it was.
bool writePng(const std::string& path, const uint8_t* texels, uint32_t width, uint32_t height, int components,
              std::string& error);
