#pragma once
// The GIF library: a whole file read into memory as its screen, palettes and blocks, with
// the LZW-compressed image data decoded into palette indices (interlaced or not).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/gif_memory.h"

// Entries hold red in bits 8 to 15, green in 16 to 23 and blue in 24 to 31.
struct GifPalette {
    int32_t length = 0;
    uint32_t entries[256] = {};
};

struct GifScreen {
    int32_t width = 0, height = 0;
    int32_t has_cmap = 0, color_res = 0, sorted = 0, cmap_depth = 0;
    int32_t bgcolour = 0, aspect = 0;
    GifPalette cmap;
};

struct GifPicture {
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t has_cmap = 0, interlace = 0, sorted = 0, reserved = 0, cmap_depth = 0;
    GifPalette cmap;
    GifBytes indices;  // height rows of width palette indices, top row first
    const unsigned char* row(int32_t y) const { return indices.data() + size_t(y) * size_t(width); }
};

struct GifExtension {
    int32_t marker = 0;
    int32_t subBlocks = 0;
    GifBytes data;  // the sub-blocks' bytes, one after the other
};

constexpr int32_t GifImageIntro = 0x2c;
constexpr int32_t GifExtensionIntro = 0x21;

struct GifBlock {
    int32_t intro = 0;
    GifPicture picture;      // when intro is GifImageIntro
    GifExtension extension;  // when intro is GifExtensionIntro
};

struct Gif {
    char header[6] = {};
    GifScreen screen;
    std::vector<GifBlock, GifSlotAllocator<GifBlock>> blocks;
};

// Reads a GIF from memory. False when the bytes do not start with "GIF", or a picture's
// size is beyond the image limits or its LZW minimum code size above 11.
bool readGifFile(const uint8_t* data, size_t size, Gif& gif);
