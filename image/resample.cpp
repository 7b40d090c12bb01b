#include "image/resample.h"

#include <bit>
#include <memory>
#include <new>
#include <utility>

uint32_t nearestPowerOfTwo(uint32_t size) {
    if (size == 0) return 0;
    const int k = 31 - std::countl_zero(size);
    // The bit below the highest one tells whether size is at least 1.5 × 2^k: 6 (binary 110) goes
    // up to 8, 5 (101) down to 4. With k at 31 the next power would not fit, so it stays at 2^31.
    if (k >= 1 && (size >> (k - 1) & 1) && k < 31) return uint32_t(1) << (k + 1);
    return uint32_t(1) << k;
}

namespace {

// Source position in 1/256 texel for each output position along one axis. A target of
// one texel samples the source's centre; the others spread from the first to the last
// source texel. Null when there is no memory for them: no exception leaves the image library.
std::unique_ptr<uint32_t[]> samplePositions(uint32_t source, uint32_t target) {
    std::unique_ptr<uint32_t[]> positions(new (std::nothrow) uint32_t[target]);
    if (!positions) return positions;
    if (target == 1) {
        positions[0] = (source - 1) * 128;
        return positions;
    }
    for (uint32_t i = 0; i < target; ++i)
        positions[i] = uint32_t(uint64_t(i) * (source - 1) * 256 / (target - 1));
    return positions;
}

}  // namespace

bool resampleImage(Image& image, uint32_t newWidth, uint32_t newHeight) {
    if (image.compression() != CompressionNone || image.pixels.empty()) return false;
    const int comps = image.components;
    const uint32_t width = image.width, height = image.height;
    const uint64_t outBytes = checkedImageBytes(newWidth, newHeight, uint64_t(comps));
    if (outBytes == 0 || checkedImageBytes(width, height, uint64_t(comps)) == 0) return false;
    if (image.pixels.size() < uint64_t(width) * height * comps) return false;

    const std::unique_ptr<uint32_t[]> xs = samplePositions(width, newWidth);
    const std::unique_ptr<uint32_t[]> ys = samplePositions(height, newHeight);
    if (!xs || !ys) return false;
    // The last row is taken 1/256 of a row above the source's last row.
    if (newHeight > 1 && height > 1) ys[newHeight - 1] -= 1;

    PixelBuffer out;
    if (!out.allocate(size_t(outBytes))) return false;
    const uint8_t* src = image.pixels.data();
    const size_t stride = size_t(width) * comps;
    uint8_t* dst = out.data();
    for (uint32_t j = 0; j < newHeight; ++j) {
        const uint32_t yi = ys[j] >> 8, yf = ys[j] & 255;
        const uint8_t* row0 = src + yi * stride;
        const uint8_t* row1 = yi + 1 < height ? row0 + stride : row0;
        for (uint32_t i = 0; i < newWidth; ++i) {
            const uint32_t xi = xs[i] >> 8, xf = xs[i] & 255;
            const size_t x0 = size_t(xi) * comps;
            const size_t x1 = xi + 1 < width ? x0 + comps : x0;
            const uint32_t w00 = (256 - xf) * (256 - yf), w10 = xf * (256 - yf);
            const uint32_t w01 = (256 - xf) * yf, w11 = xf * yf;
            for (int c = 0; c < comps; ++c)
                *dst++ = uint8_t((row0[x0 + c] * w00 + row0[x1 + c] * w10 + row1[x0 + c] * w01 +
                                  row1[x1 + c] * w11) >> 16);
        }
    }
    image.pixels = std::move(out);
    image.width = newWidth;
    image.height = newHeight;
    image.format &= ~MipChainBit;
    image.levels = 1;
    return true;
}
