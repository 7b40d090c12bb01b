#include "base/atomic_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Tries past the first free number are bounded, so a folder where linking keeps failing with
// "exists" (a hundred thousand screenshots) ends with an error rather than a long loop.
constexpr int MaxNameTries = 100000;

std::string folderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// A write past the file-size limit (ulimit -f) raises SIGXFSZ, which kills the process
// unless it is caught; blocked, the write fails with EFBIG instead, like any other write
// error. Held by the writing thread only, for the length of one save, so the process's own
// signal handling stays as it was. A signal the write left pending is taken before the mask
// goes back, or it would strike then.
class FileSizeSignalHeld {
public:
    FileSizeSignalHeld() {
        sigemptyset(&signal_);
        sigaddset(&signal_, SIGXFSZ);
        pthread_sigmask(SIG_BLOCK, &signal_, &previous_);
    }
    ~FileSizeSignalHeld() {
        const int writeError = errno;  // the write's, which the message needs
        // Blocked already by the caller: what is pending is the caller's.
        if (!sigismember(&previous_, SIGXFSZ)) {
            const timespec none{};
            while (sigtimedwait(&signal_, nullptr, &none) == SIGXFSZ) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
        errno = writeError;
    }
    FileSizeSignalHeld(const FileSizeSignalHeld&) = delete;
    FileSizeSignalHeld& operator=(const FileSizeSignalHeld&) = delete;

private:
    sigset_t signal_;
    sigset_t previous_;
};

std::string reason(int error) {
    std::string text = std::strerror(error);
    if (error == EFBIG) text += " (over the file-size limit, ulimit -f)";
    return text;
}

bool writeAll(int fd, std::span<const uint8_t> bytes) {
    const FileSizeSignalHeld held;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += size_t(written);
    }
    return true;
}

// A new file under a name beside path that nobody holds, its name in temporary; the
// descriptor, or -1 (errno set). Created with mode 0666, to which the kernel applies the
// umask: the file gets the usual permissions without the process reading its umask, which
// only setting it can do (and that would race with other threads creating files).
int createTemporary(const std::string& path, std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint64_t random = 0;
        if (::getentropy(&random, sizeof random) != 0)
            random = (uint64_t(::getpid()) << 20) ^ uint64_t(attempt) ^ uint64_t(uintptr_t(&random));
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%012llx", static_cast<unsigned long long>(random & 0xffffffffffffULL));
        temporary = path + suffix;
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The complete file under a temporary name beside path; that name, or empty (error set).
std::string writeTemporary(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    std::string temporary;
    const int fd = createTemporary(path, temporary);
    if (fd < 0) {
        error = "cannot create a file in " + folderOf(path) + ": " + std::strerror(errno);
        return {};
    }
    bool ok = writeAll(fd, bytes);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) return temporary;
    error = "cannot write " + path + ": " + reason(errno);
    ::unlink(temporary.c_str());
    return {};
}

}  // namespace

bool replaceFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    const std::string temporary = writeTemporary(path, bytes, error);
    if (temporary.empty()) return false;
    if (std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    error = "cannot write " + path + ": " + reason(errno);
    ::unlink(temporary.c_str());
    return false;
}

bool checkFileReplaceable(const std::string& path, std::string& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = "cannot write " + path + ": " + std::strerror(EISDIR);
        return false;
    }
    // One byte, flushed: a full disk or a file-size limit of zero fails here too.
    static const uint8_t probe[1] = {0};
    const std::string temporary = writeTemporary(path, probe, error);
    if (temporary.empty()) return false;
    ::unlink(temporary.c_str());
    return true;
}

std::string createFileUnderFreeName(const std::function<std::string(int)>& nameFor, int first,
                                    std::span<const uint8_t> bytes, std::string& error) {
    const std::string temporary = writeTemporary(nameFor(first), bytes, error);
    if (temporary.empty()) return {};
    std::string taken;
    for (int n = first; n - first < MaxNameTries; ++n) {
        const std::string name = nameFor(n);
        if (::link(temporary.c_str(), name.c_str()) == 0) {
            taken = name;
            break;
        }
        if (errno != EEXIST) {
            error = "cannot write " + name + ": " + std::strerror(errno);
            break;
        }
    }
    if (taken.empty() && error.empty()) error = "no free name from " + nameFor(first) + " on";
    ::unlink(temporary.c_str());
    return taken;
}

