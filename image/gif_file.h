#pragma once
// The GIF library: a file read from memory up to its first image: the screen, the palettes
// and that image's LZW-compressed data decoded into palette indices (interlaced or not).

#include <cstddef>
#include <cstdint>

#include "image/gif_memory.h"
#include "image/image.h"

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

struct Gif {
    char header[6] = {};
    GifScreen screen;
    GifPicture picture;  // the first image
};

enum class GifResult {
    Ok,
    Unsupported,  // not a GIF, no image, cut off before the image's data, or over the limits
    OutOfMemory,  // the image's indices could not be had
};

// A short phrase for messages: "was read", "is not a GIF image this library reads", ...
const char* gifResultText(GifResult result);

// Reads a GIF from memory up to the end of its first image's data and no further: the
// extension blocks before it are skipped sub-block by sub-block, whatever their label, and
// everything after it (animation frames, more extensions) is left unread, so the work and
// memory follow the first image alone. Unsupported when the bytes do not start with "GIF",
// when the file has no image or ends before an image's data begins, or when the image's LZW
// minimum code size is above 11; and, before anything is allocated, when the screen or the
// image is beyond the image limits or would decode to more than maxDecodedBytes of RGB texels.
GifResult readGifFile(const uint8_t* data, size_t size, Gif& gif, uint64_t maxDecodedBytes = MaxDecodedBytes);
