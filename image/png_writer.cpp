/*
 * Encodes 8-bit texels to a PNG held in memory, which writePng then hands to
 * replaceFileAtomically. encodePng owns the libpng structures, the row table and the output buffer
 * through a PngEncode that lives outside the function calling setjmp, so it can release them
 * whether libpng finishes or jumps out. libpng delivers its output in pieces to appendBytes, which
 * records a failed allocation in a flag that is tested once writing ends.
 */
#include "image/png_writer.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/atomic_file.h"

namespace {

void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

// The encoded bytes in a malloc'd buffer: plain data, which libpng's longjmp may leave.
struct PngBytes {
    uint8_t* data = nullptr;
    size_t size = 0, capacity = 0;
    bool failed = false;
};

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<PngBytes*>(png_get_io_ptr(png));
    // After a failed growth the remaining pieces are dropped; libpng runs on to its end and the
    // flag turns the result into false.
    if (out->failed) return;
    if (out->size + length > out->capacity) {
        // Doubling keeps reallocations few; the other term serves the first call and large pieces.
        // An empty buffer given 8 bytes grows to 4104.
        const size_t capacity = std::max(out->capacity * 2, out->size + length + 4096);
        // The result goes to a separate pointer because a failed realloc leaves the old block
        // allocated, and encodePng still has to free it.
        auto* grown = static_cast<uint8_t*>(std::realloc(out->data, capacity));
        if (!grown) {
            out->failed = true;
            return;
        }
        out->data = grown;
        out->capacity = capacity;
    }
    std::memcpy(out->data + out->size, data, length);
    out->size += length;
}

// The bytes are already in memory. A null callback would make libpng use its own flush, which
// takes the io pointer for a FILE.
void flushNothing(png_structp) {}

struct PngEncode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
    PngBytes bytes;
};

// Only plain data in this function: libpng's errors leave it through longjmp.
bool encodeWithLibpng(const uint8_t* texels, uint32_t width, uint32_t height, int components, int level,
                      PngEncode* e) {
    e->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!e->png) return false;
    e->info = png_create_info_struct(e->png);
    if (!e->info) return false;
    e->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!e->rows) return false;
    // From here a libpng error lands on this line and returns false, leaving the cleanup to
    // encodePng.
    if (setjmp(png_jmpbuf(e->png))) return false;
    // Indexed by components - 1, so encodePng must have checked the range 1 to 4 first.
    static const int colourTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                      PNG_COLOR_TYPE_RGB_ALPHA};
    png_set_write_fn(e->png, &e->bytes, appendBytes, flushNothing);
    png_set_compression_level(e->png, level);
    png_set_IHDR(e->png, e->info, width, height, 8, colourTypes[components - 1], PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    for (uint32_t y = 0; y < height; ++y)
        e->rows[y] = const_cast<png_bytep>(texels + size_t(y) * width * components);
    png_set_rows(e->png, e->info, e->rows);
    png_write_png(e->png, e->info, PNG_TRANSFORM_IDENTITY, nullptr);
    return !e->bytes.failed;
}

}  // namespace

bool encodePng(const uint8_t* texels, uint32_t width, uint32_t height, int components, std::vector<uint8_t>& out,
               PngCompression compression) {
    out.clear();
    if (components < 1 || components > 4 || width == 0 || height == 0) return false;
    PngEncode e;
    const int level = compression == PngCompression::Smallest ? 9 : 6;
    bool ok = encodeWithLibpng(texels, width, height, components, level, &e);
    // Runs on every outcome; libpng accepts the null pointers an early return leaves.
    png_destroy_write_struct(&e.png, &e.info);
    std::free(e.rows);
    try {
        // The copy may throw, and catching that here lets the free below still run.
        if (ok) out.assign(e.bytes.data, e.bytes.data + e.bytes.size);
    } catch (const std::bad_alloc&) {
        ok = false;  // no memory for the copy: as if libpng had had none
    }
    std::free(e.bytes.data);
    return ok;
}

bool writePng(const std::string& path, const uint8_t* texels, uint32_t width, uint32_t height, int components,
              std::string& error) {
    if (components < 1 || components > 4 || width == 0 || height == 0) {
        error = "nothing to write";
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!encodePng(texels, width, height, components, bytes)) {
        error = "cannot encode " + path;
        return false;
    }
    // The target is not touched until the whole file has been encoded.
    return replaceFileAtomically(path, bytes, error);
}
