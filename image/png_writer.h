#pragma once
// Writes 8-bit images as PNG files, replacing the target atomically.

#include <cstdint>
#include <string>
#include <vector>

// Fast suits screenshots and test pictures; Smallest suits files that ship (zlib's level 9).
enum class PngCompression { Fast, Smallest };

// Encodes width × height texels of 1 to 4 components (grey, grey + alpha, RGB, RGBA), top row
// first, as a PNG file's bytes: the image header and data only (no gAMA, which would make a
// reader correct the values, and no time stamp, so the same texels give the same file).
// False (out empty) when there is nothing to encode, libpng fails or memory runs out.
bool encodePng(const uint8_t* texels, uint32_t width, uint32_t height, int components, std::vector<uint8_t>& out,
               PngCompression compression = PngCompression::Fast);

// Saves such texels to path through a temporary file in the same directory. False on
// failure, with error saying why and the target left as it was.
bool writePng(const std::string& path, const uint8_t* texels, uint32_t width, uint32_t height, int components,
              std::string& error);
