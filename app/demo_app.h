#pragma once
// The application: creates the main window, then draws a frame whenever no message waits.

#include <memory>
#include <optional>
#include <string>

#include "app/main_frame.h"
#include "platform/message_loop.h"

class DemoApp {
public:
    // The demo's files: demo.ini, the level, the path and the music in runDirectory, the
    // textures beside it in ../Textures/; levelFile, when not empty, in place of the level.
    // With fixedStepMs every frame moves the scene on by that much, in place of the clock.
    explicit DemoApp(std::string runDirectory = ".", std::string levelFile = {},
                     std::optional<float> fixedStepMs = {})
        : runDirectory_(std::move(runDirectory)), levelFile_(std::move(levelFile)), fixedStepMs_(fixedStepMs) {}

    // Creates the main window; false (with the reason on standard error) when it cannot.
    bool InitInstance();
    // Draws one frame; true, so that idle calls keep coming while the queue is empty.
    bool OnIdle(long count);
    // InitInstance, then the message loop. The process exit status.
    int Run();

private:
    std::string runDirectory_;
    std::string levelFile_;
    std::optional<float> fixedStepMs_;
    platform::MessageLoop loop_;
    std::unique_ptr<MainFrame> mainWindow_;
};
