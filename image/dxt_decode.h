#pragma once
// Software decoding of S3TC (DXT1, DXT3, DXT5) blocks, for drivers without S3TC.

#include <cstdint>

#include "image/byte_cursor.h"
#include "image/image.h"

// Decodes one width × height level of the given kind from the cursor's blocks into
// width × height texels of `components` (3 or 4) bytes, leaving the cursor behind the
// level's blocks. False, with nothing read, when the cursor holds fewer blocks.
bool decodeDxtLevel(uint8_t* destination, ByteCursor& cursor, uint32_t width, uint32_t height, int components,
                    uint32_t kind);

// Decodes every level a compressed image holds into one uncompressed buffer (format
// keeps MipChainBit alone). ImageUnsupported, with the image unchanged, when the image
// is not compressed, its buffer is short of its levels or the result is over the limits;
// ImageOutOfMemory, unchanged too, when the decoded levels do not fit.
int decompressImage(Image& image);
