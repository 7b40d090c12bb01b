#include "image/png_writer.h"

#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

namespace {

void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

struct PngEncode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
};

// Only plain data in this function: libpng's errors leave it through longjmp.
bool encodeWithLibpng(FILE* file, const uint8_t* texels, uint32_t width, uint32_t height, int components,
                      PngEncode* e) {
    e->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!e->png) return false;
    e->info = png_create_info_struct(e->png);
    if (!e->info) return false;
    e->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!e->rows) return false;
    if (setjmp(png_jmpbuf(e->png))) return false;
    static const int colourTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                      PNG_COLOR_TYPE_RGB_ALPHA};
    png_init_io(e->png, file);
    png_set_IHDR(e->png, e->info, width, height, 8, colourTypes[components - 1], PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    for (uint32_t y = 0; y < height; ++y)
        e->rows[y] = const_cast<png_bytep>(texels + size_t(y) * width * components);
    png_set_rows(e->png, e->info, e->rows);
    png_write_png(e->png, e->info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

bool writePng(const std::string& path, const uint8_t* texels, uint32_t width, uint32_t height, int components,
              std::string& error) {
    if (components < 1 || components > 4 || width == 0 || height == 0) {
        error = "nothing to write";
        return false;
    }
    const std::string temporary = path + ".tmp-" + std::to_string(getpid());
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = "cannot create " + temporary;
        return false;
    }
    PngEncode e;
    bool ok = encodeWithLibpng(file, texels, width, height, components, &e);
    png_destroy_write_struct(&e.png, &e.info);
    std::free(e.rows);
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) error = "cannot write " + temporary;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path;
        ok = false;
    }
    if (!ok) std::remove(temporary.c_str());
    return ok;
}
