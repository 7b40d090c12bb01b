// JPEG through libjpeg: grey files give one component, colour files RGB, CMYK files four.

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstdlib>

#include "image/image_readers.h"

namespace {

// libjpeg's default error exit ends the process; ours jumps back to the decode call.
struct JpegErrorManager {
    jpeg_error_mgr base;
    jmp_buf recovery;
};

void onError(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->recovery, 1); }
// Warnings (corrupt entropy data, a premature end) are counted by the library, not shown.
void onMessage(j_common_ptr) {}

// A progressive file may hold any number of scans, and the library walks every block of
// the image for each one, however empty: a few kilobytes of scan headers can cost minutes.
// Encoders write about ten (libjpeg's default progression) and at most a few dozen; 300
// leaves room beyond sending each of the 64 coefficients of three components in a scan of
// its own (192) and still stops a hostile file early.
constexpr int MaxProgressiveScans = 300;

// The library's working memory (a progressive file keeps every coefficient of the image,
// two bytes each) is held to what the largest accepted image takes; a file that would need
// more fails in the library before any scan is decoded.
constexpr long MaxLibraryMemory = long(MaxDecodedBytes);

// Called while the library reads input; past the limit the file fails as a decoder error.
void onProgress(j_common_ptr cinfo) {
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > MaxProgressiveScans)
        longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->recovery, 1);
}

// Everything the decode touches lives here, outside the frame that calls setjmp.
struct JpegDecode {
    jpeg_decompress_struct cinfo;
    JpegErrorManager errors;
    jpeg_progress_mgr progress;
    bool created = false;
    unsigned char* pixels = nullptr;
    JDIMENSION width = 0, height = 0;
    int components = 0;
};

// Only plain data in this function: libjpeg's errors leave it through longjmp.
int decodeWithLibjpeg(const uint8_t* data, size_t size, JpegDecode* d) {
    d->cinfo.err = jpeg_std_error(&d->errors.base);
    d->errors.base.error_exit = onError;
    d->errors.base.output_message = onMessage;
    // The library's allocations that fail end in its out-of-memory error; its own limit on
    // working memory, in another (no backing store), which is the file's doing.
    if (setjmp(d->errors.recovery))
        return d->errors.base.msg_code == JERR_OUT_OF_MEMORY ? ImageOutOfMemory : ImageDecoderError;
    jpeg_create_decompress(&d->cinfo);
    d->created = true;
    d->cinfo.mem->max_memory_to_use = MaxLibraryMemory;
    d->progress.progress_monitor = onProgress;
    d->cinfo.progress = &d->progress;
    jpeg_mem_src(&d->cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d->cinfo, TRUE);
    // Refuse oversized images before the library allocates its buffers.
    if (checkedImageBytes(d->cinfo.image_width, d->cinfo.image_height, uint64_t(d->cinfo.num_components)) == 0)
        return ImageUnsupported;
    jpeg_start_decompress(&d->cinfo);
    d->width = d->cinfo.output_width;
    d->height = d->cinfo.output_height;
    d->components = d->cinfo.output_components;
    const uint64_t bytes = checkedImageBytes(d->width, d->height, uint64_t(d->components));
    if (bytes == 0) return ImageUnsupported;
    d->pixels = static_cast<unsigned char*>(std::malloc(size_t(bytes)));
    if (!d->pixels) return ImageOutOfMemory;
    const size_t stride = size_t(d->width) * d->components;
    while (d->cinfo.output_scanline < d->height) {
        JSAMPROW row = d->pixels + size_t(d->cinfo.output_scanline) * stride;
        if (jpeg_read_scanlines(&d->cinfo, &row, 1) != 1) return ImageDecoderError;
    }
    jpeg_finish_decompress(&d->cinfo);
    return ImageOk;
}

}  // namespace

int decodeJpeg(const uint8_t* data, size_t size, Image& image) {
    image.clear();
    // The start-of-image marker says whether the file is a JPEG at all.
    if (size < 2 || data[0] != 0xff || data[1] != 0xd8) return ImageUnsupported;
    JpegDecode d;
    const int result = decodeWithLibjpeg(data, size, &d);
    if (d.created) jpeg_destroy_decompress(&d.cinfo);
    if (result != ImageOk) {
        std::free(d.pixels);
        return result;
    }
    image.pixels.adopt(d.pixels, size_t(d.width) * d.height * d.components);
    image.describeSingleLevel(d.width, d.height, d.components);
    return ImageOk;
}

int readJpeg(const char* path, Image& image) { return readFileWith(path, image, decodeJpeg); }
