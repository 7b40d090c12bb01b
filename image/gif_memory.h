#pragma once
// The GIF library's allocator: two process-wide slots that every allocation of the library goes
// through, so that a test can put its own limit on them. They start out as the heap's
// functions; a request that cannot be met answers null, which the library turns into its
// out-of-memory result (it never ends the process nor writes a file).

#include <cstddef>

struct GifAllocatorSlots {
    void* (*allocate)(size_t bytes);  // null when the memory cannot be had
    void (*release)(void* block);
};

extern GifAllocatorSlots gifAllocator;

// The heap functions the slots start with.
void* gifHeapAllocate(size_t bytes);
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

    // Replaces the contents by size zero bytes; false, holding none, when they cannot be had.
    bool assignZeros(size_t size);

    unsigned char* data() { return data_; }
    const unsigned char* data() const { return data_; }
    size_t size() const { return size_; }

private:
    unsigned char* data_ = nullptr;
    size_t size_ = 0;
};
