/*
 * Supplies zero-filled byte blocks through replaceable slots and counts the calls that reach the
 * default heap functions. GifBytes calls the slots, never the heap directly, and a default
 * function that gets no memory writes the counts to the log and exits, so its callers do not test
 * for null.
 */
#include "image/gif_memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// A block is released through whichever function is in the slot at that moment, so replacements
// must accept blocks that are still live.
GifAllocatorSlots gifAllocator = {gifHeapAllocate, gifHeapReallocate, gifHeapRelease};

namespace {

// Call counts for the report, and whether this run has written to the log yet.
long allocateCalls = 0, reallocateCalls = 0, releaseCalls = 0;
bool logStarted = false;

[[noreturn]] void outOfMemory(const char* message) {
    if (FILE* log = std::fopen("apperror.txt", "a")) {
        if (!logStarted) {
            const std::time_t now = std::time(nullptr);
            // asctime ends its text with a newline, so the format adds none.
            std::fprintf(log, "\nApp memory error happened at %s", std::asctime(std::localtime(&now)));
            std::fprintf(log, "  app_alloc has been called:   %ld times\n", allocateCalls);
            std::fprintf(log, "  app_realloc has been called: %ld times\n", reallocateCalls);
            std::fprintf(log, "  app_free has been called:    %ld times\n", releaseCalls);
            logStarted = true;
        }
        std::fprintf(log, "  %s", message);
        std::fclose(log);
    }
    std::exit(1);
}

}  // namespace

void* gifHeapAllocate(size_t bytes) {
    ++allocateCalls;
    // malloc(0) may return null, which would be mistaken for a full heap.
    void* block = std::malloc(bytes ? bytes : 1);
    if (!block) outOfMemory("app_alloc: ran out of memory.\n");
    return block;
}

void* gifHeapReallocate(void* block, size_t bytes) {
    ++reallocateCalls;
    // A request for 0 bytes could free the block and return null, hence the minimum of 1.
    void* moved = std::realloc(block, bytes ? bytes : 1);
    if (!moved) outOfMemory("app_realloc: ran out of memory.\n");
    return moved;
}

void gifHeapRelease(void* block) {
    if (!block) return;
    ++releaseCalls;
    std::free(block);
}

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

void GifBytes::assignZeros(size_t size) {
    // Releasing first keeps the old and new blocks from being held together.
    gifAllocator.release(data_);
    data_ = static_cast<unsigned char*>(gifAllocator.allocate(size));
    std::memset(data_, 0, size);
    size_ = size;
}
