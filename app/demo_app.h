#pragma once
// The application: creates the main window, then draws a frame whenever no message waits.

#include <memory>
#include <string>

#include "app/main_frame.h"
#include "platform/message_loop.h"

class DemoApp {
public:
    explicit DemoApp(DemoOptions options = {}) : options_(std::move(options)) {}

    // Creates the main window; false (with the reason on standard error) when it cannot.
    bool InitInstance();
    // Draws one frame; true, so that idle calls keep coming while the queue is empty.
    bool OnIdle(long count);
    // Catches the quit signals, then InitInstance and the message loop. The process exit status.
    int Run();

private:
    DemoOptions options_;
    platform::MessageLoop loop_;
    std::unique_ptr<MainFrame> mainWindow_;
};
