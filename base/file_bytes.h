#pragma once
// Whole-file reading for every reader of outside files (images, levels, settings, camera
// paths, music), which all parse from memory. Only regular files are read, opened without
// blocking, and never more than the limit their reader gives: a device, a pipe or a file
// far larger than any the reader takes is refused before anything is allocated.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

enum class FileReadResult {
    Ok,
    CannotOpen,   // missing, no permission, or the read failed
    NotRegular,   // a directory, device, pipe or socket
    TooLarge,     // larger than the reader's limit
    OutOfMemory,  // the buffer for a file within the limit could not be had
};

// A short phrase for messages: "cannot be opened", "is not a regular file", ...
const char* describeFileRead(FileReadResult result);

// A file's bytes in one buffer of exactly their size. Plain malloc'd memory: a reader of a
// large file should not pay for zero-filling a buffer it overwrites at once.
class FileBytes {
public:
    const uint8_t* data() const { return data_.get(); }
    size_t size() const { return size_; }
    std::span<const uint8_t> bytes() const { return {data_.get(), size_}; }

private:
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t, Free> data_;
    size_t size_ = 0;
    friend FileReadResult readWholeFile(const char* path, uint64_t maxBytes, FileBytes& bytes);
};

// Reads path whole into bytes (emptied first). At most the size the file has when it is
// opened is read: a file another program shortens meanwhile gives what it still holds, which
// the reader then finds truncated, and one that grows gives its first bytes. An empty file is
// Ok with no bytes.
FileReadResult readWholeFile(const char* path, uint64_t maxBytes, FileBytes& bytes);
