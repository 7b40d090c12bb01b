#pragma once
// The message loop: dispatches window events to the handlers and calls the idle hook
// whenever the queue is empty, until quit() is called (the main window was destroyed). A
// quit signal (quit_signals.h) is a close message: OnClose, once, between two events.

#include <functional>

#include "platform/window_handler.h"

namespace platform {

class MessageLoop {
public:
    // Runs until quit(); returns the exit code given to quit().
    int run(WindowHandler& handler, const std::function<void()>& idle);
    // Hands the handler every event waiting, then returns: for long work before run(), so
    // that the window answers meanwhile (a close posted then is handled then too; after a
    // quit signal, OnClose comes on every call).
    static void dispatchPending(WindowHandler& handler);
    // Queues a close message: the handler's OnClose runs when the loop reaches it.
    static void postClose();
    void quit(int exitCode = 0);

private:
    bool running_ = false;
    int exitCode_ = 0;
};

}  // namespace platform
