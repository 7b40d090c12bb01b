#include "app/main_frame.h"

#include "app/cpu_clock.h"
#include "app/display_mode_choice.h"
#include "gfx/gl/gl_core.h"
#include "world/text_tokenizer.h"

MainFrame::MainFrame(platform::MessageLoop& loop) : loop_(loop) {
    {
        TextTokenizer tokenizer;
        tokenizer.load("demo.ini");
        settings = readSettings(tokenizer);
    }
    mouseLook = true;
    pathTime = 0;
    centreX = settings.width / 2;
    centreY = settings.height / 2;
    if (settings.fullscreen)
        changeDisplayMode(settings.width, settings.height, settings.bitsPerPixel, settings.refreshRate);
    platform::Cursor::warpTo(settings.width / 2, settings.height / 2);
    windowRect = {0, 0, settings.width, settings.height};

    platform::WindowConfig config;
    config.title = "OpenGL";
    config.x = windowRect.left;
    config.y = windowRect.top;
    config.width = settings.width;
    config.height = settings.height;
    config.colorBits = settings.bitsPerPixel;
    config.depthBits = settings.bitsPerPixel == 32 ? 24 : 16;
    config.hidden = true;  // shown by OnCreate, once the display mode is in place
    window_ = platform::GlWindow::create(config, creationError_);
    if (window_ && !OnCreate()) destroyWindow();
}

MainFrame::~MainFrame() = default;

bool MainFrame::OnCreate() {
    if (!loadGlCore(platform::glProcAddress)) {
        creationError_ = "the OpenGL driver lacks core OpenGL 1.1 functions";
        return false;
    }
    display_.attach(window_.get());
    window_->show();
    window_->raiseAndFocus();
    cursor_.show(false);
    cpuTicksPerSecond = measureCpuClock();
    return true;
}

bool MainFrame::changeDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t refreshRate) {
    const auto mode = chooseDisplayMode(platform::listDisplayModes(), width, height, bitsPerPixel, refreshRate);
    return mode && display_.change(*mode);
}

void MainFrame::renderFrame() {
    gl.glClearColor(0.05f, 0.05f, 0.08f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    window_->swapBuffers();
}

void MainFrame::OnClose() {
    if (!window_) return;
    window_->releaseContext();
    if (settings.fullscreen) display_.restoreDesktop();
    cursor_.show(true);
    destroyWindow();
}

void MainFrame::destroyWindow() {
    display_.attach(nullptr);
    window_.reset();
    loop_.quit(0);
}
