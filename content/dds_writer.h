#pragma once
// DDS files of S3TC blocks, compressed with libsquish at its best quality.

#include <cstdint>
#include <vector>

#include "content/texture_image.h"

enum class DxtFormat { Dxt1, Dxt5 };

// Level 0 and every smaller level down to 1 x 1, each side halved on its own (never below 1),
// each texel the rounded mean of the 2 x 2 texels above it.
std::vector<RgbaImage> buildMipChain(const RgbaImage& level0);

// A DDS file holding the given levels (level 0 first, as buildMipChain makes them), with the
// mip count, linear size and capability bits filled in. DXT1 ignores alpha. Empty when the
// levels are empty or do not halve from one to the next.
std::vector<uint8_t> encodeDds(const std::vector<RgbaImage>& levels, DxtFormat format);
