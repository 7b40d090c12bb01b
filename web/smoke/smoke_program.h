#pragma once
// Scaffolding for the page until the demo's renderer runs on WebGL 2: a small program on the
// browser's platform layer that loads the demo's files as the demo does (settings, two
// textures through our image readers, the level through our reader and tree build, the
// music through the demo's player), one step a frame, then draws the two textures pixel for
// pixel with a GLSL ES 3.00 program. It answers keys (arrows move the pictures, Space
// changes the background, T prints the clock) and prints what it did on standard output,
// which the page's tests read. Mouse look and full screen go as in the demo: a click hides
// the cursor (pointer lock), Escape shows it again and otherwise closes, Alt+Enter toggles
// full screen, a lost focus leaves it.

#include <memory>
#include <string>
#include <vector>

#include "app/music_player.h"
#include "image/image.h"
#include "platform/cursor.h"
#include "platform/display_modes.h"
#include "platform/gl_window.h"
#include "platform/message_loop.h"
#include "platform/window_handler.h"

class SmokeProgram : public platform::WindowHandler {
public:
    explicit SmokeProgram(platform::MessageLoop& loop) : loop_(loop) {}
    // The canvas's WebGL 2 context; false with the reason on standard error.
    bool openWindow();
    // One turn of the frame loop: the next load step, or a frame.
    void turn();

    void OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
    void OnKeyUp(unsigned, unsigned, unsigned) override {}
    void OnSysKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
    void OnLButtonDown(unsigned, platform::Point) override {}
    void OnLButtonUp(unsigned, platform::Point) override;
    void OnMouseMove(unsigned, platform::Point) override {}
    void OnKillFocus() override;
    void OnClose() override;

private:
    struct Picture {
        std::string name;
        Image image;  // RGBA, top row first
        unsigned texture = 0;
    };

    static constexpr int Ready = -1, Failed = -2;  // step_ after the load

    void loadStep();
    void loadPicture(const char* name);
    bool buildProgram();
    void draw();
    void drawPicture(const Picture& picture, int left, int top, int canvasHeight);

    platform::MessageLoop& loop_;
    std::unique_ptr<platform::GlWindow> window_;
    MusicPlayer music_;
    int step_ = 0;
    std::vector<Picture> pictures_;
    unsigned program_ = 0;
    int offsetX_ = 0, offsetY_ = 0;
    bool otherBackground_ = false;
    platform::Cursor cursor_;
    bool mouseLook_ = false;
    platform::DisplaySwitcher display_;
    bool fullscreen_ = false;
    int frames_ = 0;
};
