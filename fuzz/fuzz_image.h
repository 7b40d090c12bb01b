#pragma once
// What every reader's fuzz target does with its input: decode it and, when that works,
// run the image through the steps an upload would take, to reach their code as well.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/dxt_decode.h"
#include "image/image.h"
#include "image/image_filters.h"
#include "image/mip_chain.h"
#include "image/resample.h"

inline int fuzzImageReader(int (*decode)(const uint8_t*, size_t, Image&), const uint8_t* data, size_t size) {
    Image image;
    if (decode(data, size, image) != ImageOk) return 0;
    // Small images only: the later steps are linear in the texels and the run should stay quick.
    if (uint64_t(image.width) * image.height > 4096) return 0;
    if (image.compression() != CompressionNone && decompressImage(image) != ImageOk) return 0;
    resampleImage(image, nearestPowerOfTwo(image.width), nearestPowerOfTwo(image.height));
    convertHeightToNormalMap(image);
    std::vector<uint8_t> level(size_t(nextMipSide(image.width)) * nextMipSide(image.height) * image.components);
    downsampleLevel(level.data(), image.pixels.data(), image.width, image.height, image.components, NormalMapFlag);
    return 0;
}
