/*
 * Owns texel memory through the malloc family and works out whether an image's dimensions are
 * within the limits. Blocks are released with free, and a byte count of 0 from the size check
 * means refusal, not an empty image.
 */
#include "image/image.h"

#include <cstdlib>
#include <cstring>

const char* imageResultText(int result) {
    switch (result) {
    case ImageOk: return "success";
    case ImageCannotOpen: return "the file cannot be opened";
    case ImageUnsupported: return "not a supported image of the format its extension names";
    case ImageDecoderError: return "the decoder reported an error in the data";
    case ImageNotApplicable: return "the operation does not apply to this image";
    case ImageOutOfMemory: return "the image does not fit in memory";
    default: return "unknown result";
    }
}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
    if (this != &other) {
        reset();
        data_ = other.data_;
        size_ = other.size_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

bool PixelBuffer::allocate(size_t size, bool zeroed) {
    // The old block goes first, so the two are never held together, but a failed request loses the
    // old contents.
    reset();
    // malloc(0) may answer null; keep one byte so an empty level is still a buffer.
    const size_t request = size ? size : 1;
    data_ = static_cast<unsigned char*>(zeroed ? std::calloc(request, 1) : std::malloc(request));
    if (!data_) return false;
    size_ = size;
    return true;
}

void PixelBuffer::adopt(unsigned char* data, size_t size) {
    reset();
    data_ = data;
    // A null block counts as size 0, so size never promises bytes that are not there.
    size_ = data ? size : 0;
}

void PixelBuffer::reset() {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

uint64_t checkedImageBytes(uint64_t width, uint64_t height, uint64_t components) {
    if (width == 0 || height == 0 || components == 0) return 0;
    if (width > MaxImageSide || height > MaxImageSide || components > 4) return 0;
    const uint64_t bytes = width * height * components;  // < 2^31: no overflow
    // 16384 × 16384 with one component is exactly 2^28 bytes and passes; with three it is refused
    // although each side is allowed.
    return bytes <= MaxDecodedBytes ? bytes : 0;
}
