// DirectDraw Surface files holding DXT1, DXT3 or DXT5 blocks; the blocks stay compressed.

#include <cstring>

#include "image/byte_cursor.h"
#include "image/image_readers.h"
#include "image/mip_chain.h"

namespace {

constexpr size_t HeaderBytes = 128;  // magic and surface description

struct FourCcFormat {
    char fourCc[5];
    int components;
    uint32_t kind;
};

constexpr FourCcFormat fourCcFormats[] = {
    {"DXT1", 3, CompressionDxt1},
    {"DXT3", 4, CompressionDxt3},
    {"DXT5", 4, CompressionDxt5},
};

}  // namespace

int decodeDds(const uint8_t* data, size_t size, Image& image) {
    image.clear();
    ByteCursor cursor(data, size);
    uint8_t magic[4];
    if (!cursor.readBytes(magic, 4) || std::memcmp(magic, "DDS ", 4) != 0) return ImageUnsupported;
    uint32_t height, width, mipCount;
    uint8_t fourCc[4];
    if (!cursor.seek(12) || !cursor.readU32(height) || !cursor.readU32(width) || !cursor.seek(28) ||
        !cursor.readU32(mipCount) || !cursor.seek(84) || !cursor.readBytes(fourCc, 4) || !cursor.seek(HeaderBytes))
        return ImageUnsupported;

    const FourCcFormat* format = nullptr;
    for (const FourCcFormat& candidate : fourCcFormats)
        if (!std::memcmp(candidate.fourCc, fourCc, 4)) format = &candidate;
    if (!format) return ImageUnsupported;
    // Decoding in software must stay within the limits too, the whole chain included.
    if (checkedImageBytes(width, height, uint64_t(format->components)) == 0 ||
        mipChainTexelCount(width, height) * uint64_t(format->components) > MaxDecodedBytes)
        return ImageUnsupported;

    // A count of 2 or more means the file carries the chain down to 1 × 1; the levels a
    // cut-short file lacks are dropped, level 0 must be whole.
    const uint32_t wanted = mipCount >= 2 ? mipChainLevelCount(width, height) : 1;
    uint64_t bytes = 0;
    uint32_t levels = 0;
    for (uint32_t w = width, h = height; levels < wanted; ++levels) {
        const uint64_t next = levelBytes(w, h, format->components, format->kind);
        if (bytes + next > cursor.remaining()) break;
        bytes += next;
        w = nextMipSide(w);
        h = nextMipSide(h);
    }
    if (levels == 0) return ImageUnsupported;
    if (!image.pixels.allocate(size_t(bytes))) return ImageOutOfMemory;
    cursor.readBytes(image.pixels.data(), size_t(bytes));
    image.width = width;
    image.height = height;
    image.components = format->components;
    image.levels = levels;
    image.format = format->kind | (levels >= 2 ? MipChainBit : 0);
    return ImageOk;
}

int readDds(const char* path, Image& image) { return readFileWith(path, image, decodeDds); }
