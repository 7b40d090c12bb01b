#pragma once
// The GIF library's allocator: three process-wide slots that every allocation of the
// library goes through. They start out as heap functions that count their calls; when the
// heap cannot satisfy a request they append a report to "apperror.txt" in the working
// directory and end the process with status 1 (they never return null).

#include <cstddef>

struct GifAllocatorSlots {
    void* (*allocate)(size_t bytes);
    void* (*reallocate)(void* block, size_t bytes);
    void (*release)(void* block);
};

extern GifAllocatorSlots gifAllocator;

// The heap functions the slots start with.
void* gifHeapAllocate(size_t bytes);
void* gifHeapReallocate(void* block, size_t bytes);
void gifHeapRelease(void* block);

// Byte storage on the slots.
class GifBytes {
public:
    GifBytes() = default;
    ~GifBytes() { gifAllocator.release(data_); }
    GifBytes(GifBytes&& other) noexcept : data_(other.data_), size_(other.size_) {
        other.data_ = nullptr;
        other.size_ = 0;
    }
    GifBytes& operator=(GifBytes&& other) noexcept;
    GifBytes(const GifBytes&) = delete;
    GifBytes& operator=(const GifBytes&) = delete;

    // Replaces the contents by size zero bytes.
    void assignZeros(size_t size);

    unsigned char* data() { return data_; }
    const unsigned char* data() const { return data_; }
    size_t size() const { return size_; }

private:
    unsigned char* data_ = nullptr;
    size_t size_ = 0;
};
