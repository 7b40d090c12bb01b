// The quit signals, each case in a child process of its own (dispositions are the process's):
// caught and only noted, the first one kept; an ignored one left ignored, as nohup wants;
// and the end by the signal after the program has cleaned up.

#include "platform/quit_signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

namespace {

// How the child that ran body ended: its exit status, or 128 + the signal that ended it.
int endOfChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool ignored(int signal) {
    struct sigaction now {};
    return ::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

TEST(QuitSignals, EachIsNotedAndTheProcessGoesOnWithTheFirst) {
    for (const int first : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        const int end = endOfChild([first] {
            platform::catchQuitSignals();
            if (platform::quitSignal() != 0) return 10;
            ::kill(::getpid(), first);  // taken before kill returns, the child having one thread
            if (platform::quitSignal() != first) return 11;
            ::kill(::getpid(), first == SIGTERM ? SIGINT : SIGTERM);
            return platform::quitSignal() == first ? 0 : 12;
        });
        EXPECT_EQ(end, 0) << platform::quitSignalName(first) << " (10 noted before it came, 11 not noted, 12 "
                          << "the second replaced it, above 128 it ended the process)";
    }
}

// nohup ppldemo: a closed terminal must not close the demo.
TEST(QuitSignals, AnIgnoredSignalStaysIgnored) {
    const int end = endOfChild([] {
        std::signal(SIGHUP, SIG_IGN);
        platform::catchQuitSignals();
        if (!ignored(SIGHUP)) return 10;
        ::kill(::getpid(), SIGHUP);
        if (platform::quitSignal() != 0) return 11;
        // The others are caught all the same.
        ::kill(::getpid(), SIGTERM);
        return platform::quitSignal() == SIGTERM ? 0 : 12;
    });
    EXPECT_EQ(end, 0) << "10: no longer ignored, 11: noted, 12: SIGTERM not caught";
}

TEST(QuitSignals, TheProcessEndsByTheSignalOnceItHasCleanedUp) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const int end = endOfChild([signal] {
            platform::catchQuitSignals();
            ::kill(::getpid(), signal);
            if (platform::quitSignal() != signal) return 10;
            platform::endByQuitSignal(platform::quitSignal());
        });
        EXPECT_EQ(end, 128 + signal) << platform::quitSignalName(signal);
    }
}

}  // namespace
