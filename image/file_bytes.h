#pragma once
// Whole-file reading for the readers, which all decode from memory.

#include <cstddef>
#include <cstdint>

#include "image/image.h"

// Largest file a reader takes in; larger ones are refused as unsupported.
constexpr uint64_t MaxImageFileBytes = uint64_t(512) << 20;

// A file's bytes, read straight into a buffer of the file's size, or for a large file
// mapped read-only, so that the decoders read the pages where the system keeps them.
// Move-only; releases the buffer or the mapping on destruction.
class FileBytes {
public:
    FileBytes() = default;
    ~FileBytes() { release(); }
    FileBytes(FileBytes&& other) noexcept : data_(other.data_), size_(other.size_), mapped_(other.mapped_) {
        other.data_ = nullptr;
        other.size_ = 0;
    }
    FileBytes& operator=(FileBytes&& other) noexcept;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    void release();
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
    friend int readFileBytes(const char* path, FileBytes& bytes);
};

// Files from this size on are mapped rather than read. Below it, a read into a buffer
// that the heap hands out again and again costs less than setting up a mapping; above it,
// a fresh buffer's page faults and the copy cost more than the mapping's own faults
// (measured here: 48 MB took 53 ms to read and 8 ms to map and touch).
constexpr uint64_t MappedFileBytes = uint64_t(16) << 20;

// Reads or maps a regular file whole: ImageOk (an empty file gives no bytes);
// ImageCannotOpen when it cannot be opened, read or mapped, or is not a regular file (a
// device, a pipe, a directory: nothing is read from those); ImageUnsupported when it is
// larger than MaxImageFileBytes. At most the size the file has when it is opened is read.
int readFileBytes(const char* path, FileBytes& bytes);

// A reader's file step: clears image, reads path whole and hands the bytes to decode.
int readFileWith(const char* path, Image& image, int (*decode)(const uint8_t* data, size_t size, Image& image));
