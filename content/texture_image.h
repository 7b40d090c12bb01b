#pragma once
// Plain texel grids that the recipes paint and the file writers encode.

#include <cstddef>
#include <cstdint>
#include <vector>

// 8-bit RGBA texels, rows top to bottom, no padding.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> texels;

    RgbaImage() = default;
    RgbaImage(int w, int h) : width(w), height(h), texels(static_cast<size_t>(w) * h * 4, 0) {}
    uint8_t* at(int x, int y) { return &texels[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &texels[(static_cast<size_t>(y) * width + x) * 4]; }
};

// 8-bit single-channel texels (heights, glow intensities), rows top to bottom.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> texels;

    GreyImage() = default;
    GreyImage(int w, int h) : width(w), height(h), texels(static_cast<size_t>(w) * h, 0) {}
    uint8_t& at(int x, int y) { return texels[static_cast<size_t>(y) * width + x]; }
    uint8_t at(int x, int y) const { return texels[static_cast<size_t>(y) * width + x]; }
};
