/*
 * Copies a GL colour buffer into an RGB picture with its top row first, and stores such a picture
 * as a numbered PNG. The first step needs the context current; the second works from the picture
 * alone.
 */
#include "app/screenshot.h"

#include <algorithm>
#include <cstdio>

#include "gfx/gl/gl_core.h"
#include "image/png_writer.h"
#include "base/atomic_file.h"

RgbPicture readColourBuffer(GLenum buffer, int width, int height) {
    RgbPicture picture;
    // An empty size gives a 0 x 0 picture before any GL call is made.
    if (width <= 0 || height <= 0) return picture;
    picture.width = width;
    picture.height = height;
    // RGBA bytes, the one layout every kind of context reads (ES need not read RGB).
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> bottomFirst(row * size_t(height));
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadBuffer(buffer);
    gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
    gl.glReadBuffer(GL_BACK);
    picture.rgb.resize(size_t(width) * 3 * size_t(height));
    for (int y = 0; y < height; ++y) {
        // GL hands back the bottom row first, so rows swap ends: at height 768, picture row 0
        // comes from row 767.
        const uint8_t* from = &bottomFirst[size_t(height - 1 - y) * row];
        uint8_t* to = &picture.rgb[size_t(y) * size_t(width) * 3];
        for (int x = 0; x < width; ++x, from += 4, to += 3) std::copy_n(from, 3, to);
    }
    return picture;
}

std::string saveScreenshot(const RgbPicture& picture, const std::string& folder, std::string& error) {
    std::vector<uint8_t> png;
    if (!encodePng(picture.rgb.data(), uint32_t(picture.width), uint32_t(picture.height), 3, png)) {
        error = "cannot encode the picture";
        return {};
    }
    const auto nameFor = [&folder](int n) {
        char name[32];
        // Padding is a minimum: 7 gives 0007, while 12345 keeps its five digits.
        std::snprintf(name, sizeof name, "screenshot-%04d.png", n);
        return folder + "/" + name;
    };
    return createFileUnderFreeName(nameFor, 1, png, error);
}
