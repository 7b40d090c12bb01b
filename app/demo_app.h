#pragma once
// The application: creates the main window, then draws a frame whenever no message waits.

#include <memory>
#include <string>

#include "app/main_frame.h"
#include "platform/message_loop.h"

// The caption of the box that says why the demo could not start (no window or context).
inline constexpr char StartFailureCaption[] = "The demo cannot start";

class DemoApp {
public:
    explicit DemoApp(DemoOptions options = {}) : options_(std::move(options)) {}

    // Creates the main window; false when it cannot, with the reason on standard error and
    // in a box (when there is a display to show one on).
    bool InitInstance();
    // Draws one frame; true, so that idle calls keep coming while the queue is empty.
    bool OnIdle(long count);
    // Catches the quit signals, then InitInstance and the message loop. The process exit
    // status: 1 when the demo could not run (no window or context, no lighting path
    // missing), 0 otherwise.
    int Run();

private:
    DemoOptions options_;
    platform::MessageLoop loop_;
    std::unique_ptr<MainFrame> mainWindow_;
};
