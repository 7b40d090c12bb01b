// Preloaded into a program under test (LD_PRELOAD): an fsync that waits, so that a test can
// act while a save is under way, knowing it is, without sleeping. With PPL_FSYNC_GATE=PATH
// and PPL_FSYNC_GATE_NAMES=TEXT in the environment, an fsync of a file whose path holds TEXT
// creates PATH.waiting, then waits until PATH.open exists; every other fsync goes straight on.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

std::string pathOf(int fd) {
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

void waitAtTheGate(const std::string& gate) {
    ::close(::open((gate + ".waiting").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    const std::string open = gate + ".open";
    const timespec pause{0, 2000000};
    while (::access(open.c_str(), F_OK) != 0) ::nanosleep(&pause, nullptr);
}

}  // namespace

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const Fsync real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    const char* gate = std::getenv("PPL_FSYNC_GATE");
    const char* names = std::getenv("PPL_FSYNC_GATE_NAMES");
    if (gate && names && pathOf(fd).find(names) != std::string::npos) {
        const int saved = errno;
        waitAtTheGate(gate);
        errno = saved;
    }
    return real ? real(fd) : (errno = ENOSYS, -1);
}
