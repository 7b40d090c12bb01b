// GIF files: the first picture drawn at its place on the logical screen; the frames of an
// animation after it are not read.

#include <cstring>

#include "image/gif_file.h"
#include "image/image_readers.h"

namespace {

// Palette as RGB triples for all 256 index values; those past its length are black.
struct RgbTable {
    uint8_t rgb[256][3] = {};
    // Stopping at 256 keeps the loop inside both arrays whatever length says. A full table lets
    // any one-byte index be looked up without a range check.
    explicit RgbTable(const GifPalette& palette) {
        for (int32_t i = 0; i < palette.length && i < 256; ++i) {
            rgb[i][0] = uint8_t(palette.entries[i] >> 8);
            rgb[i][1] = uint8_t(palette.entries[i] >> 16);
            rgb[i][2] = uint8_t(palette.entries[i] >> 24);
        }
    }
};

}  // namespace

int decodeGifWithin(const uint8_t* data, size_t size, Image& image, uint64_t maxDecodedBytes) {
    image.clear();
    Gif gif;
    switch (readGifFile(data, size, gif, maxDecodedBytes)) {
    case GifResult::Ok: break;
    case GifResult::OutOfMemory: return ImageOutOfMemory;
    case GifResult::Unsupported: return ImageUnsupported;
    }
    const GifScreen& screen = gif.screen;
    const GifPicture& picture = gif.picture;
    const GifPalette* palette = picture.has_cmap ? &picture.cmap : screen.has_cmap ? &screen.cmap : nullptr;
    // Within the limits: readGifFile has checked the screen.
    const uint64_t bytes = checkedImageBytes(uint32_t(screen.width), uint32_t(screen.height), 3);
    if (!palette) return ImageUnsupported;

    if (!image.pixels.allocate(size_t(bytes))) return ImageOutOfMemory;
    uint8_t* pixels = image.pixels.data();
    const RgbTable colours(*palette);
    // What the picture leaves uncovered shows the screen's background colour.
    if (picture.left > 0 || picture.top > 0 || picture.width < screen.width || picture.height < screen.height) {
        const RgbTable screenColours(screen.has_cmap ? screen.cmap : GifPalette());
        const uint8_t* background = screenColours.rgb[screen.bgcolour & 255];
        for (size_t i = 0; i < size_t(bytes); i += 3) std::memcpy(pixels + i, background, 3);
    }

    const int32_t right = picture.left + picture.width < screen.width ? picture.left + picture.width : screen.width;
    const int32_t bottom = picture.top + picture.height < screen.height ? picture.top + picture.height : screen.height;
    for (int32_t y = picture.top; y < bottom && picture.left < right; ++y) {
        const unsigned char* indices = picture.row(y - picture.top);
        uint8_t* out = pixels + (size_t(y) * size_t(screen.width) + size_t(picture.left)) * 3;
        for (int32_t x = picture.left; x < right; ++x, out += 3) std::memcpy(out, colours.rgb[indices[x - picture.left]], 3);
    }
    image.describeSingleLevel(uint32_t(screen.width), uint32_t(screen.height), 3);
    return ImageOk;
}

int decodeGif(const uint8_t* data, size_t size, Image& image) {
    return decodeGifWithin(data, size, image, MaxDecodedBytes);
}

int readGif(const char* path, Image& image) { return readFileWith(path, image, decodeGif); }
