/*
 * Brings a whole regular file into memory, by reads into a heap buffer or, from MappedFileBytes
 * on, by a mapping, and passes it to a decoder. FileBytes remembers which of the two it holds, so
 * that release() can undo the right one.
 */
#include "image/file_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Closes the descriptor on every way out; a mapping stays valid after the close.
struct OpenFile {
    int fd;
    ~OpenFile() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
    // Assigning an object to itself must not release the bytes it is about to keep.
    if (this != &other) {
        release();
        data_ = other.data_;
        size_ = other.size_;
        mapped_ = other.mapped_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

void FileBytes::release() {
    if (mapped_)
        munmap(data_, size_);
    else
        std::free(data_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
}

int readFileBytes(const char* path, FileBytes& bytes) {
    bytes = FileBytes();
    // Non-blocking, so that opening a pipe without a writer does not wait; the type is
    // checked before anything is read.
    const OpenFile file{open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) return ImageCannotOpen;
    struct stat info;
    if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return ImageCannotOpen;
    if (uint64_t(info.st_size) > MaxImageFileBytes) return ImageUnsupported;
    // Returns before malloc, which may give null for zero bytes and would then look like a failed
    // allocation.
    if (info.st_size == 0) return ImageOk;
    const size_t size = size_t(info.st_size);
    if (size >= MappedFileBytes) {
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, 0);
        if (mapped == MAP_FAILED) return ImageCannotOpen;
        bytes.data_ = static_cast<uint8_t*>(mapped);
        bytes.size_ = size;
        bytes.mapped_ = true;
        return ImageOk;
    }
    bytes.data_ = static_cast<uint8_t*>(std::malloc(size));
    if (!bytes.data_) return ImageUnsupported;
    size_t got = 0;
    // One read may deliver less than asked, so the loop goes on from got; a call interrupted by a
    // signal is repeated.
    while (got < size) {
        const ssize_t n = read(file.fd, bytes.data_ + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            bytes = FileBytes();
            return ImageCannotOpen;
        }
        if (n == 0) break;  // the file became shorter meanwhile: decode what it holds
        got += size_t(n);
    }
    // Only the bytes that arrived count: a 1000-byte file cut to 600 during the read gives a size
    // of 600.
    bytes.size_ = got;
    return ImageOk;
}

int readFileWith(const char* path, Image& image, int (*decode)(const uint8_t* data, size_t size, Image& image)) {
    image.clear();
    FileBytes bytes;
    const int result = readFileBytes(path, bytes);
    if (result != ImageOk) return result;
    // The bytes are released when this returns, so decode must copy whatever the image is to keep.
    return decode(bytes.data(), bytes.size(), image);
}
