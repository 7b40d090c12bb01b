/*
 * Runs a kernel over every texel of an uncompressed image and builds the height-to-normal
 * conversion on it: RGB is first reduced to grey, then each 3 × 3 block of heights becomes one
 * normal. The filter gathers each texel's neighbours into a small window, so kernels need no edge
 * handling. Results go into a fresh buffer that replaces the pixels at the end, since neighbours
 * must be read unfiltered. Only level 0 is processed, and the result is a single level.
 */
#include "image/image_filters.h"

#include <cmath>
#include <memory>
#include <new>
#include <utility>

int applyNeighbourhoodFilter(Image& image, NeighbourhoodKernel kernel, int left, int up, int right, int down,
                             int edgeMode, uint32_t outWidth, uint32_t outHeight, int outComponents,
                             int userValue) {
    const uint32_t width = image.width, height = image.height;
    const int comps = image.components;
    if (edgeMode != EdgeClamp || image.compression() != CompressionNone || left < 0 || up < 0 || right < 0 ||
        down < 0 || left > 64 || up > 64 || right > 64 || down > 64)
        return 0;
    const uint64_t inBytes = checkedImageBytes(width, height, uint64_t(comps));
    const uint64_t outBytes = checkedImageBytes(outWidth, outHeight, uint64_t(outComponents));
    // The output must have room for as many texels as the input, because the cursor may advance
    // one texel per kernel call and the loops do not check it.
    if (inBytes == 0 || outBytes == 0 || image.pixels.size() < inBytes ||
        uint64_t(outWidth) * outHeight < uint64_t(width) * height)
        return 0;

    const int windowWidth = left + right + 1, windowHeight = up + down + 1;
    // Allocated without throwing, like the texels: no exception leaves the image library.
    const std::unique_ptr<uint8_t[]> window(new (std::nothrow) uint8_t[size_t(windowWidth) * windowHeight * comps]);
    // Clamped source column of every window column, for every x.
    const std::unique_ptr<uint32_t[]> columns(new (std::nothrow) uint32_t[size_t(width) * windowWidth]);
    const std::unique_ptr<const uint8_t*[]> rows(new (std::nothrow) const uint8_t*[size_t(windowHeight)]);
    if (!window || !columns || !rows) return 0;
    for (uint32_t x = 0; x < width; ++x)
        for (int dx = -left; dx <= right; ++dx) {
            const int64_t sx = int64_t(x) + dx;
            // With width 4 and left = right = 1, x = 0 gets columns 0, 0, 1 and x = 3 gets 2, 3,
            // 3.
            columns[size_t(x) * windowWidth + size_t(dx + left)] =
                uint32_t(sx < 0 ? 0 : sx >= int64_t(width) ? width - 1 : sx);
        }
    PixelBuffer out;
    if (!out.allocate(size_t(outBytes))) return 0;
    uint8_t* cursor = out.data();
    const uint8_t* src = image.pixels.data();
    const size_t stride = size_t(width) * comps;
    for (uint32_t y = 0; y < height; ++y) {
        for (int dy = -up; dy <= down; ++dy) {
            const int64_t sy = int64_t(y) + dy;
            rows[size_t(dy + up)] = src + size_t(sy < 0 ? 0 : sy >= int64_t(height) ? height - 1 : sy) * stride;
        }
        if (comps == 1 && windowWidth == 3 && windowHeight == 3) {
            // The height maps' shape, filled without the general loops.
            uint8_t* w = window.get();
            const uint8_t *above = rows[0], *middle = rows[1], *below = rows[2];
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t l = x > 0 ? x - 1 : 0, r = x + 1 < width ? x + 1 : x;
                w[0] = above[l], w[1] = above[x], w[2] = above[r];
                w[3] = middle[l], w[4] = middle[x], w[5] = middle[r];
                w[6] = below[l], w[7] = below[x], w[8] = below[r];
                // The kernel's count moves the cursor, so a call returning 0 leaves no gap: the
                // next texel takes its place.
                cursor += size_t(kernel(cursor, w, userValue)) * outComponents;
            }
            continue;
        }
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* w = window.get();
            const uint32_t* cols = &columns[size_t(x) * windowWidth];
            for (int wy = 0; wy < windowHeight; ++wy)
                for (int wx = 0; wx < windowWidth; ++wx)
                    for (int c = 0; c < comps; ++c) *w++ = rows[size_t(wy)][size_t(cols[wx]) * comps + c];
            cursor += size_t(kernel(cursor, window.get(), userValue)) * outComponents;
        }
    }
    image.pixels = std::move(out);
    image.describeSingleLevel(outWidth, outHeight, outComponents);
    return outComponents;
}

int convertToGrey(Image& image) {
    const uint64_t texels = uint64_t(image.width) * image.height;
    if (image.components < 3 || image.compression() != CompressionNone ||
        image.pixels.size() < texels * uint64_t(image.components))
        return ImageNotApplicable;
    PixelBuffer grey;
    if (!grey.allocate(size_t(texels))) return ImageNotApplicable;
    const uint8_t* in = image.pixels.data();
    // The weights add up to 256, so white stays 255, and 128 rounds to nearest. Pure red gives (77
    // * 255 + 128) >> 8 = 77.
    for (size_t i = 0; i < texels; ++i, in += image.components)
        grey.data()[i] = uint8_t((77 * in[0] + 151 * in[1] + 28 * in[2] + 128) >> 8);
    image.pixels = std::move(grey);
    image.components = 1;
    // Smaller levels were not converted and went with the old buffer, so the chain flag must go
    // too.
    image.format &= ~MipChainBit;
    image.levels = 1;
    return ImageOk;
}

int heightToNormalKernel(uint8_t* out, const uint8_t* window, int) {
    // h(dx, dy) with dy = -1 the row before the texel.
    const auto h = [window](int dx, int dy) { return int32_t(window[(dy + 1) * 3 + dx + 1]); };
    // Left column minus right, so gx is positive where heights fall to the right; it lies within
    // ±1020.
    const int32_t gx = h(-1, -1) + 2 * h(-1, 0) + h(-1, 1) - h(1, -1) - 2 * h(1, 0) - h(1, 1);
    const int32_t gy = h(-1, -1) + 2 * h(0, -1) + h(1, -1) - h(-1, 1) - 2 * h(0, 1) - h(1, 1);
    // 65536 is 256 squared, the fixed third component; it also keeps the root above zero on flat
    // ground.
    const int32_t lengthSquared = gx * gx + gy * gy + 65536;
    const int32_t s = int32_t(1044480.0 / std::sqrt(double(lengthSquared)));
    // Adding 1044480 before the shift moves the signed product into 0 to 255. Flat ground has s =
    // 4080 and gives 127, 127, 255; gx = 1020 with gy = 0 has s = 993 and gives 251, 127, 158.
    out[0] = uint8_t((s * gx + 1044480) >> 13);
    out[1] = uint8_t((s * gy + 1044480) >> 13);
    out[2] = uint8_t((s + 4080) >> 5);
    return 1;
}

int convertHeightToNormalMap(Image& image) {
    if (image.components == 3 && convertToGrey(image) != ImageOk) return ImageNotApplicable;
    if (image.components != 1 || image.compression() != CompressionNone) return ImageNotApplicable;
    // A margin of one texel on each side makes the 3 × 3 window that the kernel's fixed indexing
    // expects.
    if (applyNeighbourhoodFilter(image, heightToNormalKernel, 1, 1, 1, 1, EdgeClamp, image.width, image.height, 3,
                                 0) != 3)
        return ImageNotApplicable;
    return ImageOk;
}
