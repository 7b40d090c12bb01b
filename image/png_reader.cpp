// PNG through libpng: every variant becomes 8-bit RGB or RGBA rows, top row first.

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "image/image_readers.h"

namespace {

constexpr size_t SignatureBytes = 8;

struct MemorySource {
    const uint8_t* data;
    size_t size;
    size_t position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (count > source->size - source->position) png_error(png, "unexpected end of data");
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

uint32_t bigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// The IHDR chunk comes first: its size decides before libpng reads anything further.
bool headerOverLimits(const uint8_t* data, size_t size) {
    if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;  // libpng reports it
    return checkedImageBytes(bigEndian32(data + 16), bigEndian32(data + 20), 4) == 0;
}

// The library stays quiet; its errors come back as a result code.
void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

// Everything the decode touches lives here, outside the frame that calls setjmp, so a
// longjmp out of libpng leaves nothing undefined and skips no destructor.
struct PngDecode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    unsigned char* pixels = nullptr;
    png_bytep* rows = nullptr;
    png_uint_32 width = 0, height = 0;
    int channels = 0;
    bool outOfMemory = false;  // an allocation failed, ours or the library's
};

// The library's allocations, so that one that fails is told from an error in the data.
png_voidp allocate(png_structp png, png_alloc_size_t bytes) {
    void* block = std::malloc(bytes);
    if (!block) static_cast<PngDecode*>(png_get_mem_ptr(png))->outOfMemory = true;
    return block;
}
void release(png_structp, png_voidp block) { std::free(block); }

// What libpng may take for the chunks besides the image data. Our pictures need a palette,
// a transparency table and a few small values (background, gamma, colour space), while a
// file of a few bytes may claim a chunk of 2 GB, which libpng allocates and zeroes before it
// finds nothing behind it: its size check only warns. So the chunks whose whole claimed
// length it buffers and that nothing here reads (texts, suggested palettes, calibrations,
// Exif) and every unknown chunk are skipped unread; no text or unknown chunk is stored;
// one chunk's allocation (an ICC profile, a decompressed text) stays within 8 MB, libpng's
// own default.
constexpr png_alloc_size_t MaxChunkBytes = 8000000;
constexpr png_uint_32 StoreNoCachedChunk = 1;  // as libpng counts, 1 leaves no room
constexpr png_byte UnusedChunks[] = "eXIf\0iTXt\0pCAL\0sCAL\0sPLT\0tEXt\0zTXt";

// Only plain data in this function: libpng's errors leave it through longjmp.
int decodeWithLibpng(MemorySource* source, PngDecode* d) {
    d->png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning, d, allocate, release);
    if (!d->png) return d->outOfMemory ? ImageOutOfMemory : ImageDecoderError;
    d->info = png_create_info_struct(d->png);
    if (!d->info) return ImageOutOfMemory;
    if (setjmp(png_jmpbuf(d->png))) return d->outOfMemory ? ImageOutOfMemory : ImageDecoderError;

    png_set_read_fn(d->png, source, readFromMemory);
    png_set_sig_bytes(d->png, int(SignatureBytes));
    png_set_user_limits(d->png, MaxImageSide, MaxImageSide);
    png_set_chunk_malloc_max(d->png, MaxChunkBytes);
    png_set_chunk_cache_max(d->png, StoreNoCachedChunk);
    png_set_keep_unknown_chunks(d->png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(d->png, PNG_HANDLE_CHUNK_NEVER, UnusedChunks, int(sizeof UnusedChunks / 5));
    png_read_info(d->png, d->info);
    int bitDepth, colourType;
    png_get_IHDR(d->png, d->info, &d->width, &d->height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    // Refuse oversized images before libpng allocates for their rows.
    if (checkedImageBytes(d->width, d->height, 4) == 0) return ImageUnsupported;

    if (bitDepth == 16) png_set_strip_16(d->png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_expand(d->png);
    if (bitDepth < 8) png_set_expand(d->png);
    if (png_get_valid(d->png, d->info, PNG_INFO_tRNS)) png_set_expand(d->png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(d->png);
    png_color_16p background;
    if (png_get_bKGD(d->png, d->info, &background))
        png_set_background(d->png, background, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
    double fileGamma;
    if (png_get_gAMA(d->png, d->info, &fileGamma)) png_set_gamma(d->png, 2.2, fileGamma);
    png_set_interlace_handling(d->png);
    png_read_update_info(d->png, d->info);
    png_get_IHDR(d->png, d->info, &d->width, &d->height, &bitDepth, &colourType, nullptr, nullptr, nullptr);

    const size_t rowBytes = png_get_rowbytes(d->png, d->info);
    d->channels = png_get_channels(d->png, d->info);
    if ((d->channels != 3 && d->channels != 4) || rowBytes != size_t(d->width) * d->channels)
        return ImageDecoderError;
    d->pixels = static_cast<unsigned char*>(std::malloc(rowBytes * d->height));
    d->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * d->height));
    if (!d->pixels || !d->rows) {
        d->outOfMemory = true;
        png_error(d->png, "out of memory");
    }
    for (png_uint_32 y = 0; y < d->height; ++y) d->rows[y] = d->pixels + y * rowBytes;
    png_read_image(d->png, d->rows);
    png_read_end(d->png, nullptr);
    return ImageOk;
}

}  // namespace

int decodePng(const uint8_t* data, size_t size, Image& image) {
    image.clear();
    if (size < SignatureBytes || png_sig_cmp(data, 0, SignatureBytes) != 0) return ImageUnsupported;
    if (headerOverLimits(data, size)) return ImageUnsupported;
    MemorySource source{data, size, SignatureBytes};
    PngDecode d;
    const int result = decodeWithLibpng(&source, &d);
    png_destroy_read_struct(&d.png, &d.info, nullptr);
    std::free(d.rows);
    if (result != ImageOk) {
        std::free(d.pixels);
        return result;
    }
    image.pixels.adopt(d.pixels, size_t(d.width) * d.height * d.channels);
    image.describeSingleLevel(d.width, d.height, d.channels);
    return ImageOk;
}

int readPng(const char* path, Image& image) { return readFileWith(path, image, decodePng); }
