#include "base/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Closes the descriptor on every way out.
struct OpenFile {
    int fd;
    ~OpenFile() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

const char* describeFileRead(FileReadResult result) {
    switch (result) {
    case FileReadResult::Ok: return "was read";
    case FileReadResult::CannotOpen: return "cannot be read";
    case FileReadResult::NotRegular: return "is not a regular file";
    case FileReadResult::TooLarge: return "is too large";
    case FileReadResult::OutOfMemory: return "does not fit in memory";
    }
    return "cannot be read";
}

// Read, never mapped: a mapped file that another program truncates kills the reader with
// SIGBUS on the first page past the new end, where a read simply returns fewer bytes.
FileReadResult readWholeFile(const char* path, uint64_t maxBytes, FileBytes& bytes) {
    bytes = FileBytes();
    // Non-blocking, so that opening a pipe without a writer does not wait; the type is
    // checked before anything is read.
    const OpenFile file{open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) return FileReadResult::CannotOpen;
    struct stat info;
    if (fstat(file.fd, &info) != 0) return FileReadResult::CannotOpen;
    if (!S_ISREG(info.st_mode)) return FileReadResult::NotRegular;
    if (info.st_size < 0 || uint64_t(info.st_size) > maxBytes) return FileReadResult::TooLarge;
    if (info.st_size == 0) return FileReadResult::Ok;
    const size_t size = size_t(info.st_size);
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(size));
    if (!buffer) return FileReadResult::OutOfMemory;
    bytes.data_.reset(buffer);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(file.fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            bytes = FileBytes();
            return FileReadResult::CannotOpen;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    bytes.size_ = got;
    return FileReadResult::Ok;
}
