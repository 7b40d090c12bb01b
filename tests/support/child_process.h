#pragma once
// A program started by a test, with its own environment additions and working directory.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ChildProcess {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;
    // Starts argv[0] (a path) in workingDirectory; stderr goes to errorFile when given.
    // SIGINT and SIGQUIT have their default actions, as from a terminal, even where the
    // test itself runs with them ignored (in the background of a shell script).
    ChildProcess(const std::vector<std::string>& argv, const std::string& workingDirectory,
                 const Environment& environment = {}, const std::string& errorFile = {});
    ~ChildProcess();  // kills the process if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    bool running();
    // The exit status, or nothing if the process did not end in time or died by a signal.
    std::optional<int> waitFor(std::chrono::milliseconds timeout);
    // The signal that ended the process; nothing while it runs or when it exited.
    std::optional<int> endingSignal();
    // For failure messages: "runs", "exited with status N" or "was killed by signal N".
    std::string state();
    // Sends the process a signal; false when it has ended.
    bool sendSignal(int signal);
    void kill();

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
};
