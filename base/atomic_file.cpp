#include "base/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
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

// As many links as the kernel follows in one path lookup.
constexpr int MaxLinkHops = 40;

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

// Where a save to a path lands, and the permissions the new file takes.
struct SaveTarget {
    // The path itself, or for a symbolic link the file at the end of its chain of links
    // (which need not exist yet): the link stays a link and the file it names is replaced,
    // by a temporary file beside it, so that the rename stays within one file system.
    std::string file;
    // An existing file's permissions, which the new file keeps; -1 for a new file, which
    // gets the usual ones (0666 less the umask).
    int mode = -1;
};

// False (error set) for a loop of links or a link that cannot be read.
bool findSaveTarget(const std::string& path, SaveTarget& target, std::string& error) {
    target.file = path;
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        struct stat info {};
        // Nothing there (or a folder on the way is missing): a new file, whose creation
        // says what is wrong.
        if (::lstat(target.file.c_str(), &info) != 0) return true;
        if (!S_ISLNK(info.st_mode)) {
            if (S_ISREG(info.st_mode)) target.mode = int(info.st_mode & 0777);
            return true;
        }
        char link[PATH_MAX];
        const ssize_t length = ::readlink(target.file.c_str(), link, sizeof link);
        if (length < 0 || size_t(length) >= sizeof link) {
            error = "cannot write " + path + ": cannot read the link " + target.file + ": " +
                    std::strerror(length < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        const std::string next(link, size_t(length));
        // A relative link names a file from the link's own folder.
        target.file = !next.empty() && next[0] == '/' ? next : folderOf(target.file) + "/" + next;
    }
    error = "cannot write " + path + ": " + std::strerror(ELOOP);
    return false;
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

// The complete file under a temporary name beside target.file, with target.mode when it has
// one; that name, or empty (error set, naming path, the name the caller gave).
std::string writeTemporary(const std::string& path, const SaveTarget& target, std::span<const uint8_t> bytes,
                           std::string& error) {
    std::string temporary;
    const int fd = createTemporary(target.file, temporary);
    if (fd < 0) {
        error = "cannot create a file in " + folderOf(target.file) + ": " + std::strerror(errno);
        return {};
    }
    bool ok = target.mode < 0 || ::fchmod(fd, mode_t(target.mode)) == 0;
    ok = ok && writeAll(fd, bytes);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) return temporary;
    error = "cannot write " + path + ": " + reason(errno);
    ::unlink(temporary.c_str());
    return {};
}

}  // namespace

bool replaceFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    SaveTarget target;
    if (!findSaveTarget(path, target, error)) return false;
    const std::string temporary = writeTemporary(path, target, bytes, error);
    if (temporary.empty()) return false;
    if (std::rename(temporary.c_str(), target.file.c_str()) == 0) return true;
    error = "cannot write " + path + ": " + reason(errno);
    ::unlink(temporary.c_str());
    return false;
}

bool checkFileReplaceable(const std::string& path, std::string& error) {
    SaveTarget target;
    if (!findSaveTarget(path, target, error)) return false;
    struct stat info {};
    if (::stat(target.file.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = "cannot write " + path + ": " + std::strerror(EISDIR);
        return false;
    }
    // One byte, flushed: a full disk or a file-size limit of zero fails here too.
    static const uint8_t probe[1] = {0};
    const std::string temporary = writeTemporary(path, target, probe, error);
    if (temporary.empty()) return false;
    ::unlink(temporary.c_str());
    return true;
}

namespace {

// A file system that has no hard links (FAT, a browser's in-memory one) says so by one of these.
bool linksUnsupported(int error) {
    return error == EPERM || error == EMLINK || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// Where links cannot be made: the name is claimed by creating it (which fails on a name that
// exists), then the complete file renamed over the empty one. 1 when taken, 0 when the name
// exists, -1 on another failure (errno set).
int claimByRename(const std::string& temporary, const std::string& name) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? 0 : -1;
    ::close(fd);
    if (std::rename(temporary.c_str(), name.c_str()) == 0) return 1;
    const int renameError = errno;
    ::unlink(name.c_str());
    errno = renameError;
    return -1;
}

}  // namespace

std::string createFileUnderFreeName(const std::function<std::string(int)>& nameFor, int first,
                                    std::span<const uint8_t> bytes, std::string& error) {
    // A fresh name: no file of the caller's to follow or to take the mode of.
    const std::string beside = nameFor(first);
    const std::string temporary = writeTemporary(beside, SaveTarget{beside}, bytes, error);
    if (temporary.empty()) return {};
    std::string taken;
    bool linking = true;
    for (int n = first; n - first < MaxNameTries; ++n) {
        const std::string name = nameFor(n);
        if (linking) {
            if (::link(temporary.c_str(), name.c_str()) == 0) {
                taken = name;
                break;
            }
            if (errno == EEXIST) continue;
            if (!linksUnsupported(errno)) {
                error = "cannot write " + name + ": " + std::strerror(errno);
                break;
            }
            linking = false;
        }
        const int claimed = claimByRename(temporary, name);
        if (claimed == 1) {
            taken = name;
            break;
        }
        if (claimed < 0) {
            error = "cannot write " + name + ": " + std::strerror(errno);
            break;
        }
    }
    if (taken.empty() && error.empty()) error = "no free name from " + nameFor(first) + " on";
    if (taken.empty() || linking) ::unlink(temporary.c_str());
    return taken;
}

