/*
 * Encodes texels as a PNG file held in a vector. The public functions check the arguments and own
 * the vector, while writePng drives libpng, whose output arrives piece by piece through
 * appendToVector.
 */
#include "content/png_writer.h"

#include <png.h>

#include <csetjmp>

namespace {

void appendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A vector has nothing to flush, but given a null pointer libpng may fall back on its stdio flush
// and treat the vector as a FILE.
void flushNothing(png_structp) {}

// Kept apart from the vector's owner: libpng reports errors by longjmp, which must not cross
// frames holding objects with destructors.
bool writePng(std::vector<uint8_t>* out, int width, int height, int colourType, int channels,
              const uint8_t* texels) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // A libpng error in the calls below returns here with a nonzero value, so this must come
    // before them; both structures are then freed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendToVector, flushNothing);
    png_set_compression_level(png, 9);
    // Only the image header: no gAMA (the reader would apply gamma correction), no time stamp.
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are taken as tightly packed, so texels must hold width * height * channels bytes.
    const size_t rowBytes = static_cast<size_t>(width) * channels;
    for (int y = 0; y < height; ++y) png_write_row(png, texels + rowBytes * y);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<uint8_t> encodePng(int width, int height, int channels, const uint8_t* texels) {
    int colourType;
    switch (channels) {
        case 1: colourType = PNG_COLOR_TYPE_GRAY; break;
        case 3: colourType = PNG_COLOR_TYPE_RGB; break;
        case 4: colourType = PNG_COLOR_TYPE_RGBA; break;
        default: return {};
    }
    if (width <= 0 || height <= 0) return {};
    std::vector<uint8_t> out;
    // On failure the vector may already hold part of a file, so an empty one is returned in its
    // place.
    if (!writePng(&out, width, height, colourType, channels, texels)) return {};
    return out;
}

std::vector<uint8_t> encodePng(const GreyImage& image) {
    return encodePng(image.width, image.height, 1, image.texels.data());
}
