#include "platform/quit_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace platform {

namespace {

constexpr int QuitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The one thing a signal handler may safely do: set a flag of this type.
volatile std::sig_atomic_t caught = 0;

extern "C" void noteQuitSignal(int signal) {
    if (!caught) caught = signal;
}

}  // namespace

void catchQuitSignals() {
    struct sigaction action {};
    action.sa_handler = noteQuitSignal;
    // A write or a wait that the signal interrupts goes on: the loops decide when to stop.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : QuitSignals) sigaddset(&action.sa_mask, signal);
    for (const int signal : QuitSignals) {
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

int quitSignal() { return caught; }

const char* quitSignalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        case SIGQUIT: return "SIGQUIT";
        default: return "a signal";
    }
}

void endByQuitSignal(int signal) {
    std::fflush(nullptr);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    ::_exit(128 + signal);  // a default action that does not end the process: none of the four
}

}  // namespace platform
