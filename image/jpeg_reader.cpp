// JPEG through libjpeg: grey files give one component, colour files RGB, CMYK files four.

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>

#include "image/file_bytes.h"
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

// Everything the decode touches lives here, outside the frame that calls setjmp.
struct JpegDecode {
    jpeg_decompress_struct cinfo;
    JpegErrorManager errors;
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
    if (setjmp(d->errors.recovery)) return ImageDecoderError;
    jpeg_create_decompress(&d->cinfo);
    d->created = true;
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
    if (!d->pixels) return ImageUnsupported;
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
