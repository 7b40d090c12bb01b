#include "content/jpeg_writer.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>  // needs size_t and FILE declared first

namespace {

// Everything the encoder touches lives here, behind a pointer, so that it keeps its values
// when an error returns by longjmp.
struct Encoder {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    std::jmp_buf escape;
    unsigned char* buffer = nullptr;  // malloc'ed by jpeg_mem_dest
    unsigned long size = 0;
};

// The library's own error exit ends the process; ours returns to the encoder instead.
void leaveEncoder(j_common_ptr info) {
    std::longjmp(static_cast<Encoder*>(info->client_data)->escape, 1);
}

void ignoreMessage(j_common_ptr) {}

// Holds no objects with destructors, because errors arrive by longjmp.
bool compress(Encoder* encoder, int width, int height, const uint8_t* rgb, int quality) {
    jpeg_compress_struct* info = &encoder->info;
    info->err = jpeg_std_error(&encoder->errors);
    info->client_data = encoder;  // kept by jpeg_create_compress
    encoder->errors.error_exit = leaveEncoder;
    encoder->errors.output_message = ignoreMessage;
    if (setjmp(encoder->escape)) {
        jpeg_destroy_compress(info);
        return false;
    }
    jpeg_create_compress(info);
    jpeg_mem_dest(info, &encoder->buffer, &encoder->size);
    info->image_width = static_cast<JDIMENSION>(width);
    info->image_height = static_cast<JDIMENSION>(height);
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, quality, TRUE);
    info->dct_method = JDCT_ISLOW;
    info->optimize_coding = TRUE;
    jpeg_start_compress(info, TRUE);
    while (info->next_scanline < info->image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<size_t>(info->next_scanline) * width * 3);
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    jpeg_destroy_compress(info);
    return true;
}

}  // namespace

std::vector<uint8_t> encodeJpegRgb(int width, int height, const uint8_t* rgb, int quality) {
    if (width <= 0 || height <= 0) return {};
    Encoder encoder;
    const bool done = compress(&encoder, width, height, rgb, quality);
    std::vector<uint8_t> out;
    if (done) out.assign(encoder.buffer, encoder.buffer + encoder.size);
    std::free(encoder.buffer);
    return out;
}
