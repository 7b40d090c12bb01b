#pragma once
// JPEG encoding into memory with libjpeg.

#include <cstdint>
#include <vector>

// Encodes 8-bit RGB rows (top row first) as a baseline JPEG of the given quality (1 to 100),
// with the exact integer DCT so that every build of the library gives the same bytes.
// Returns an empty vector when the library fails.
std::vector<uint8_t> encodeJpegRgb(int width, int height, const uint8_t* rgb, int quality);
