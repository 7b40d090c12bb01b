/*
 * Forks and execs a program, then follows it to its end through waitpid. The constructor returns
 * at once in the parent. The other calls ask running() first, which reaps the child without
 * blocking, so status_ is read only once a started process has ended.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& workingDirectory,
                           const Environment& environment, const std::string& errorFile) {
    pid_ = fork();
    if (pid_ != 0) return;
    // In the child: only async-signal-safe work matters little here, the test process is simple.
    if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(126);
    // Ignored signals stay ignored across execv, so they are reset before it.
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    if (!errorFile.empty()) {
        const int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) dup2(fd, 2);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only when execv fails; the parent then sees status 127, as 126 tells of a failed
    // chdir.
    _exit(127);
}

ChildProcess::~ChildProcess() { kill(); }

bool ChildProcess::running() {
    if (pid_ <= 0 || reaped_) return false;
    // With WNOHANG, waitpid returns 0 while the child lives. Once it is reaped the system may
    // reuse the pid, so reaped_ stops further waits and signals.
    if (waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
    return !reaped_;
}

std::optional<int> ChildProcess::waitFor(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        // Checked after running(), so a process that has already ended gives its status even with
        // a timeout of 0.
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (pid_ <= 0 || !WIFEXITED(status_)) return std::nullopt;
    return WEXITSTATUS(status_);
}

std::optional<int> ChildProcess::endingSignal() {
    if (!started() || running() || !WIFSIGNALED(status_)) return std::nullopt;
    return WTERMSIG(status_);
}

bool ChildProcess::sendSignal(int signal) { return running() && ::kill(pid_, signal) == 0; }

std::string ChildProcess::state() {
    if (!started()) return "did not start";
    if (running()) return "runs";
    if (WIFEXITED(status_)) return "exited with status " + std::to_string(WEXITSTATUS(status_));
    return "was killed by signal " + std::to_string(WTERMSIG(status_));
}

void ChildProcess::kill() {
    if (!running()) return;
    ::kill(pid_, SIGKILL);
    // Blocks until the killed child is reaped, leaving no zombie.
    waitpid(pid_, &status_, 0);
    reaped_ = true;
}
