// libFuzzer target: the GIF reader on arbitrary bytes.
//
// Under a decoded-size limit of its own: under the usual one, a 40-byte file may declare a
// canvas of over 200 MB and have it allocated and filled, which holds the run to a few hundred
// inputs a second. Every path of the reader, its size checks included, is reached as well
// within 64 KB: that is room for over 20,000 texels, more than the LZW table's 4,096 codes
// need to fill it.

#include "fuzz/fuzz_image.h"
#include "image/image_readers.h"

namespace {

constexpr uint64_t FuzzMaxDecodedBytes = uint64_t(64) << 10;

int decodeWithinFuzzLimit(const uint8_t* data, size_t size, Image& image) {
    return decodeGifWithin(data, size, image, FuzzMaxDecodedBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzImageReader(decodeWithinFuzzLimit, data, size);
}
