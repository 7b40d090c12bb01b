#pragma once
// Power-of-two sizing and bilinear resampling of uncompressed images.

#include <cstdint>

#include "image/image.h"

// The nearer power of two (a side of exactly 1.5 × 2^k goes up); 0 stays 0.
uint32_t nearestPowerOfTwo(uint32_t size);

// Resamples level 0 of an uncompressed image to newWidth × newHeight (8-bit fixed-point
// bilinear) and replaces pixels; a mip chain it held is dropped. False, with the image
// unchanged, for a compressed image, an empty one or a size beyond the limits.
bool resampleImage(Image& image, uint32_t newWidth, uint32_t newHeight);
