// libFuzzer target: the PNG reader on arbitrary bytes.

#include "fuzz/fuzz_image.h"
#include "image/image_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzImageReader(decodePng, data, size);
}
