#pragma once
// Decoders for the content tests, straight from the libraries (libpng, libjpeg, libsquish), so
// that the writers are checked against independent readers.

#include <png.h>
#include <squish.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>  // after cstddef and cstdio, which it needs

#include "content/texture_image.h"

namespace test_decoders {

inline uint32_t u32At(const std::vector<uint8_t>& bytes, size_t offset) {
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

struct Decoded {
    int width = 0, height = 0, components = 0;
    std::vector<uint8_t> texels;
};

// format: PNG_FORMAT_GRAY, PNG_FORMAT_RGB, ...; empty on failure.
inline Decoded decodePng(const std::vector<uint8_t>& file, png_uint_32 format, int components) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Decoded out;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return out;
    image.format = format;
    out.texels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.texels.data(), 0, nullptr)) return {};
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.components = components;
    return out;
}

// The colour type byte of a PNG's header (0 grey, 2 RGB, ...).
inline int pngColourType(const std::vector<uint8_t>& file) { return file.size() > 25 ? file[25] : -1; }
inline int pngBitDepth(const std::vector<uint8_t>& file) { return file.size() > 24 ? file[24] : -1; }

struct JpegTrap {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

inline void leaveJpegDecoder(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegTrap*>(info->err)->escape, 1); }

// Fills *out; false on any library error. No objects with destructors live between setjmp and
// the library calls, because errors return by longjmp.
inline bool decodeJpegInto(const std::vector<uint8_t>& file, Decoded* out) {
    jpeg_decompress_struct info;
    JpegTrap trap;
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = leaveJpegDecoder;
    if (setjmp(trap.escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    out->width = static_cast<int>(info.output_width);
    out->height = static_cast<int>(info.output_height);
    out->components = info.output_components;
    out->texels.resize(static_cast<size_t>(out->width) * out->height * out->components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->texels.data() + static_cast<size_t>(info.output_scanline) * out->width * out->components;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

inline Decoded decodeJpeg(const std::vector<uint8_t>& file) {
    Decoded out;
    if (!decodeJpegInto(file, &out)) return {};
    return out;
}

// The levels of a DDS file whose blocks run back to back behind the 128-byte header, decoded
// with libsquish (flags squish::kDxt1 or kDxt5); `sizes` gives each level's width and height.
inline std::vector<RgbaImage> decodeDdsLevels(const std::vector<uint8_t>& file,
                                              const std::vector<std::pair<int, int>>& sizes, int flags) {
    std::vector<RgbaImage> levels;
    size_t offset = 128;
    for (auto [width, height] : sizes) {
        const auto bytes = static_cast<size_t>(squish::GetStorageRequirements(width, height, flags));
        if (offset + bytes > file.size()) return {};
        RgbaImage level(width, height);
        squish::DecompressImage(level.texels.data(), width, height, file.data() + offset, flags);
        offset += bytes;
        levels.push_back(level);
    }
    return levels;
}

// Width and height of every level of a full chain from w x h down to 1 x 1.
inline std::vector<std::pair<int, int>> chainSizes(int width, int height) {
    std::vector<std::pair<int, int>> sizes{{width, height}};
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        sizes.emplace_back(width, height);
    }
    return sizes;
}

}  // namespace test_decoders
