/*
 * Holds the GIF index bytes in blocks taken from and returned to two replaceable function slots,
 * so a block must be released by the counterpart of what allocated it.
 */
#include "image/gif_memory.h"

#include <cstdlib>
#include <cstring>

GifAllocatorSlots gifAllocator = {gifHeapAllocate, gifHeapRelease};

void* gifHeapAllocate(size_t bytes) { return std::malloc(bytes ? bytes : 1); }

void gifHeapRelease(void* block) { std::free(block); }

GifBytes& GifBytes::operator=(GifBytes&& other) noexcept {
    if (this != &other) {
        gifAllocator.release(data_);
        data_ = other.data_;
        size_ = other.size_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

bool GifBytes::assignZeros(size_t size) {
    // Reached with null on first use, so a replacement release must accept null as free does.
    gifAllocator.release(data_);
    size_ = 0;
    data_ = static_cast<unsigned char*>(gifAllocator.allocate(size));
    if (!data_) return false;
    std::memset(data_, 0, size);
    size_ = size;
    return true;
}
