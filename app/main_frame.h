#pragma once
// The main window and the state the whole shell shares: settings, input state and camera.
// It owns the window, its GL context and the scene drawn in it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/camera_motion.h"
#include "app/frame_clock.h"
#include "app/load_progress.h"
#include "app/screenshot.h"
#include "app/settings.h"
#include "platform/cursor.h"
#include "platform/display_modes.h"
#include "platform/gl_window.h"
#include "platform/message_loop.h"
#include "platform/sdl_video.h"
#include "platform/window_handler.h"

class CameraPath;
class Scene;
class SceneFrame;
class SceneLoader;

// --still: the frame ppltool capture draws for the same key, time and size.
struct StillRequest {
    long key = -1;        // -1: as capture without --key
    double seconds = 0;   // scene time
    int width = 0, height = 0;  // 0: demo.ini's size
};

// What the command line gives the demo.
struct DemoOptions {
    // demo.ini, the level, the path and the music are read from here, the textures from
    // ../Textures/ beside it.
    std::string runDirectory = ".";
    std::string levelFile;  // a T3D map in place of the run directory's level; empty for that
    std::string textureDirectory;  // --textures: an editor's map's texture images
    std::optional<LightingRequest> lighting;  // --lighting, which beats demo.ini's Lighting
    ShadowRequest shadows;                     // --shadows, which beats demo.ini's Shadows
    std::optional<platform::ContextKind> context;  // --context, which beats demo.ini's Context
    // --fixed-step: every frame moves the scene on by this many milliseconds, in place of the
    // clock (0 holds it at its start).
    std::optional<float> fixedStepMs;
    std::optional<StillRequest> still;
};

struct WindowRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class MainFrame : public platform::WindowHandler {
public:
    // Reads demo.ini from the run directory, switches the display when full screen is
    // wanted, creates the window and its context and starts the scene's load, whose steps
    // the first calls of renderFrame take (the window's events handled between them and
    // within the long ones, its progress shown when it takes long). created()
    // tells whether the window exists; when no lighting path can run it does, and the load's
    // end shows the box and posts its close (the message loop then ends with status 1), as
    // when Escape or a close request stopped the load (status 0: the user's choice).
    MainFrame(platform::MessageLoop& loop, DemoOptions options);
    ~MainFrame() override;
    MainFrame(const MainFrame&) = delete;
    MainFrame& operator=(const MainFrame&) = delete;

    bool created() const { return window_ != nullptr; }
    const std::string& creationError() const { return creationError_; }

    // One frame, called whenever the message queue is empty; while the scene loads, its next step.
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
    bool leftButtonDown = false;
    int32_t dragStartX = 0, dragStartY = 0;
    int64_t cpuTicksPerSecond = 0;
    ViewState view;             // camera pose, keys held, path time
    bool recentreNext = false;  // mouse look brings the cursor back on every second message
    bool screenshotRequested = false;  // F12: save the next frame shown

private:
    bool OnCreate();
    void loadScene();
    // The load's next step, and once it is over what the scene has to tell and the clock.
    void continueLoading();
    double secondsSinceLoadStart() const;
    // The load's progress callback is these two, once the load takes long: the window's
    // events, false once Escape or a close asked the load to stop; then the progress.
    bool handleEventsDuringLoad();
    void showLoadProgress(const LoadProgress& progress, LoadProgressPacing::Due due);
    // A message for the user: on standard error, and over the picture for a few seconds
    // (in full screen nobody sees the terminal).
    void say(const std::string& text);
    // Said once a path, when the shadows asked for by name are not what the path in use draws.
    void sayWhereShadowsAreNotDrawn();
    // H: the next shadow mode, said.
    void cycleShadows();
    void loadCameraPath(CameraPath& path);
    void saveCameraPath(const CameraPath& path);
    bool changeDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t refreshRate);
    void toggleFullscreen();
    void changeBrightness(int steps);
    void saveScreenshot(const RgbPicture& picture);
    void returnToWindow();
    void centreOnWindowRect();
    void centreOnFullScreenWindow();
    void moveWindowTo(const WindowRect& rect);
    void destroyWindow();

    platform::MessageLoop& loop_;
    DemoOptions options_;
    platform::VideoSession video_;  // first: everything below needs the video system
    platform::Cursor cursor_;
    platform::DisplaySwitcher display_;
    std::unique_ptr<platform::GlWindow> window_;
    std::string creationError_;
    // The scene and its frame exist from the end of OnCreate to the start of OnClose; never
    // when no lighting path can run.
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<SceneFrame> frame_;
    std::optional<FrameClock> clock_;
    // Said on standard error once the window is made, and over the first frames.
    std::string startMessage_;
    // While the scene loads, events are handled between its steps: Escape and closing the
    // window stop the load rather than doing what they do later.
    bool loading_ = false;
    bool loadStopped_ = false;
    std::unique_ptr<SceneLoader> loader_;  // while the scene loads
    int64_t loadStart_ = 0;                // its performance counter
    LoadProgressPacing loadPacing_;
    int exitStatus_ = 0;  // the message loop's, once the window goes: 1 when the demo could not run
    std::array<bool, LightingPathCount> shadowsNotDrawnSaid_{};
    bool shadowsAskedByHand_ = false;  // --shadows given or H pressed
};
