#pragma once
// Software decoding of S3TC (DXT1, DXT3, DXT5) blocks, for drivers without S3TC and for
// uncompressed copies of compressed textures.

#include <cstdint>

#include "image/byte_cursor.h"
#include "image/image.h"

// How a decode widens the 5- and 6-bit end points to 8 bits and rounds the colours and
// alphas it mixes from them. Shifted is the files' own decode; the others give the texels
// that Mesa's software rasterisers sample from the blocks, so that a copy decoded so samples
// as the blocks themselves do there.
enum class DxtDecoding {
    // End points shifted alone; the thirds rounded to nearest, the half up; DXT3 alpha
    // shifted up, DXT5 alpha mixed in exact fractions, truncated.
    Shifted,
    // softpipe: end points' high bits repeated into the low ones; the thirds, the half and
    // DXT5 alpha truncated; DXT3 alpha's nibble repeated.
    Softpipe,
    // llvmpipe: bits repeated as softpipe; the thirds 85/256 and 170/256 of the way from the
    // first end point, rounded down, the half up; DXT5 alpha in its fixed-point steps.
    Llvmpipe,
};

// Decodes one width × height level of the given kind from the cursor's blocks into
// width × height texels of `components` (3 or 4) bytes, leaving the cursor behind the
// level's blocks. False, with nothing read, when the cursor holds fewer blocks.
bool decodeDxtLevel(uint8_t* destination, ByteCursor& cursor, uint32_t width, uint32_t height, int components,
                    uint32_t kind, DxtDecoding decoding = DxtDecoding::Shifted);

// Decodes every level a compressed image holds into one uncompressed buffer (format
// keeps MipChainBit alone). ImageUnsupported, with the image unchanged, when the image
// is not compressed, its buffer is short of its levels or the result is over the limits;
// ImageOutOfMemory, unchanged too, when the decoded levels do not fit.
int decompressImage(Image& image, DxtDecoding decoding = DxtDecoding::Shifted);
