#pragma once
// The main window and the state the whole shell shares: settings, input state, camera and
// its path. It owns the window, its GL context and everything drawn in it.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/camera_path.h"
#include "app/settings.h"
#include "platform/cursor.h"
#include "platform/display_modes.h"
#include "platform/gl_window.h"
#include "platform/message_loop.h"
#include "platform/sdl_video.h"
#include "platform/window_handler.h"
#include "world/math/vector_math.h"

struct WindowRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class MainFrame : public platform::WindowHandler {
public:
    // Reads demo.ini from the working directory, switches the display when full screen is
    // wanted, creates the window and its context. created() tells whether that worked.
    explicit MainFrame(platform::MessageLoop& loop);
    ~MainFrame() override;
    MainFrame(const MainFrame&) = delete;
    MainFrame& operator=(const MainFrame&) = delete;

    bool created() const { return window_ != nullptr; }
    const std::string& creationError() const { return creationError_; }

    // One frame, called whenever the message queue is empty.
    void renderFrame();

    void OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
    void OnKeyUp(unsigned key, unsigned repeatCount, unsigned flags) override;
    void OnSysKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
    void OnLButtonDown(unsigned flags, platform::Point point) override;
    void OnLButtonUp(unsigned flags, platform::Point point) override;
    void OnMouseMove(unsigned flags, platform::Point point) override;
    void OnKillFocus() override;
    void OnClose() override;

    // Shared state, read and written by the handlers and the frame.
    WindowRect windowRect;
    Settings settings;  // width .. playMusic; fullscreen is true exactly while a mode is set
    bool mouseLook = true;
    bool dragged = false;
    int32_t centreX = 0, centreY = 0;
    std::array<uint8_t, 256> keyState{};
    bool leftButtonDown = false;
    int32_t dragStartX = 0, dragStartY = 0;
    int64_t cpuTicksPerSecond = 0;
    Vec3 cameraPosition;
    float pitch = 0, yaw = 0, roll = 0;
    CameraPath cameraPath;
    float pathTime = 0;
    bool recentreNext = false;  // mouse look brings the cursor back on every second message

private:
    bool OnCreate();
    bool changeDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t refreshRate);
    void toggleFullscreen();
    void returnToWindow();
    void centreOnWindowRect();
    void moveWindowTo(const WindowRect& rect);
    void destroyWindow();

    platform::MessageLoop& loop_;
    platform::VideoSession video_;  // first: everything below needs the video system
    platform::Cursor cursor_;
    platform::DisplaySwitcher display_;
    std::unique_ptr<platform::GlWindow> window_;
    std::string creationError_;
};
