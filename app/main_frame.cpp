#include "app/main_frame.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/cpu_clock.h"
#include "app/display_mode_choice.h"
#include "app/load_progress.h"
#include "app/scene.h"
#include "app/scene_frame.h"
#include "app/status_line.h"
#include "base/file_problem.h"
#include "gfx/gl/extension_report.h"
#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_dialect.h"
#include "platform/clock.h"
#include "platform/load_status.h"
#include "platform/message_box.h"
#include "platform/saved_files.h"
#include "base/text_tokenizer.h"

MainFrame::MainFrame(platform::MessageLoop& loop, DemoOptions options) : loop_(loop), options_(std::move(options)) {
    {
        TextTokenizer tokenizer;
        const std::string file = options_.runDirectory + "/demo.ini";
        const FileReadResult read = tokenizer.load(file.c_str(), MaxSettingsFileBytes);
        if (read != FileReadResult::Ok) {
            std::string why = fileProblem(file);
            if (why.empty()) why = std::string("it ") + describeFileRead(read);
            // Said once the window is there (without a display this is no news), and over the
            // picture too: without the file the demo opens full screen.
            startMessage_ = "cannot use the settings " + file + ": " + why + "; the defaults apply";
        }
        std::vector<std::string> warnings;
        settings = readSettings(tokenizer, &warnings);
        for (const std::string& warning : warnings) std::fprintf(stderr, "ppldemo: demo.ini: %s\n", warning.c_str());
        if (options_.lighting) settings.lighting = *options_.lighting;
        if (options_.shadows) settings.shadows = options_.shadows;
        shadowsAskedByHand_ = options_.shadows.has_value();
        if (options_.context) settings.context = *options_.context;
    }
    mouseLook = true;
    view.pathTime = 0;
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
    config.needsDisplay = true;
    config.highDpi = true;
    config.contexts = platform::contextRequestsFor(settings.context);
    window_ = platform::GlWindow::create(config, creationError_);
    if (window_ && !OnCreate()) destroyWindow();
}

MainFrame::~MainFrame() = default;

bool MainFrame::OnCreate() {
    if (!loadGlCore(platform::glProcAddress)) {
        creationError_ = "the OpenGL driver lacks functions of its context's kind (" + describeGlContext(glDialect) + ")";
        return false;
    }
    if (!startMessage_.empty()) std::fprintf(stderr, "ppldemo: %s\n", startMessage_.c_str());
    display_.attach(window_.get());
    if (settings.fullscreen) {
        centreOnFullScreenWindow();
        platform::Cursor::warpTo(centreX, centreY);
    }
    window_->show();
    window_->raiseAndFocus();
    // A driver that cannot be asked is no fault: the frames then come as it sends them.
    window_->setVsync(settings.vsync);
    cursor_.show(false);
    cpuTicksPerSecond = measureCpuClock();
    loadScene();
    return true;
}

void MainFrame::loadScene() {
    SceneOptions options;
    options.runDirectory = options_.runDirectory;
    options.levelFile = options_.levelFile;
    options.textureDirectory = options_.textureDirectory;
    options.playMusic = settings.playMusic;
    options.lighting = settings.lighting;
    options.shadows = shadowModeOf(settings.shadows);
    options.warn = [](const std::string& problem) { std::fprintf(stderr, "ppldemo: %s\n", problem.c_str()); };
    loadStart_ = platform::performanceCounter();
    loadPacing_ = LoadProgressPacing();
    options.progress = [this](const LoadProgress& progress) {
        platform::showLoadingStep(progress.done < 1 ? progress.step : "");
        const LoadProgressPacing::Due due = loadPacing_.update(progress, secondsSinceLoadStart());
        if (due.events && !handleEventsDuringLoad()) return false;
        showLoadProgress(progress, due);
        return true;
    };
    loading_ = true;
    loader_ = std::make_unique<SceneLoader>(std::move(options));
}

double MainFrame::secondsSinceLoadStart() const {
    return double(platform::performanceCounter() - loadStart_) / double(platform::performanceFrequency());
}

void MainFrame::continueLoading() {
    if (!loader_->step()) return;
    SceneLoad load = std::move(loader_->result());
    loader_.reset();
    loading_ = false;
    platform::showLoadingStep("");
    if (loadPacing_.anyShown())
        std::fprintf(stderr, "ppldemo: %s after %.1f s\n", load.cancelled ? "loading stopped" : "loaded",
                     secondsSinceLoadStart());
    if (load.cancelled) {
        platform::MessageLoop::postClose();  // closed in order by the close handler
        return;
    }
    if (!load.scene) {
        // Said on the terminal too, for whoever started the demo from one.
        std::fprintf(stderr, "ppldemo: %s:\n%s\n", MissingExtensionsCaption, load.missingMessage.c_str());
        platform::showMessageBox(window_.get(), MissingExtensionsCaption, load.missingMessage);
        exitStatus_ = 1;
        // Closed in order by the close handler, before any frame is drawn.
        platform::MessageLoop::postClose();
        return;
    }
    if (load.lighting.requestRefused)
        std::fprintf(stderr, "ppldemo: %s; taking auto's choice\n", load.lighting.refusal.c_str());
    std::fprintf(stderr, "ppldemo: lighting path %s (%s), %s\n", lightingPathName(load.lighting.path),
                 load.lighting.reason.c_str(), describeGlContext(glDialect).c_str());
    scene_ = std::move(load.scene);
    std::fprintf(stderr, "ppldemo: shadows %s\n", describeShadows(scene_->shadows()).c_str());
    view.camera = view.startPose = scene_->startPose();
    frame_ = std::make_unique<SceneFrame>(*scene_);
    frame_->setDrawableSize(window_->drawableWidth(), window_->drawableHeight());
    frame_->renderUnshown(settings, view);
    // What the load has to tell about another map, with what the settings had to, in one
    // message over the first frames.
    std::string shown = startMessage_;
    constexpr size_t NoteShown = 120;  // two or three lines over the picture: a long list of names is cut
    for (const std::string& note : scene_->notes()) {
        std::fprintf(stderr, "ppldemo: %s\n", note.c_str());
        shown += (shown.empty() ? "" : ". ") + shortened(note, NoteShown);
    }
    if (!shown.empty()) frame_->showMessage(shown);
    sayWhereShadowsAreNotDrawn();
    if (options_.fixedStepMs)
        clock_.emplace(FrameClock::fixedStep(*options_.fixedStepMs * float(TimeUnitsPerSecond / 1000)));
    else
        clock_.emplace(platform::timeStampCounter, cpuTicksPerSecond);
}

bool MainFrame::handleEventsDuringLoad() {
    platform::MessageLoop::dispatchPending(*this);
    return !loadStopped_;
}

void MainFrame::showLoadProgress(const LoadProgress& progress, LoadProgressPacing::Due due) {
    if (due.line) std::fprintf(stderr, "ppldemo: loading: %s\n", describeLoadProgress(progress).c_str());
    if (due.bar) {
        drawLoadBar(window_->drawableWidth(), window_->drawableHeight(), progress.done, progress.step);
        window_->swapBuffers();
    }
}

void MainFrame::sayWhereShadowsAreNotDrawn() {
    const ShadowState state = scene_->shadows();
    // Only when asked for by hand (--shadows, H): demo.ini names its default, and that needs
    // no excuse over the picture at every start; the start's line on stderr says it anyway.
    if (!shadowsAskedByHand_ || state.asked == ShadowMode::Off || state.drawn != ShadowMode::Off) return;
    bool& said = shadowsNotDrawnSaid_[size_t(state.path)];
    if (said) return;
    said = true;
    say("shadows " + describeShadows(state));
}

void MainFrame::say(const std::string& text) {
    std::fprintf(stderr, "ppldemo: %s\n", text.c_str());
    if (frame_) frame_->showMessage(text);
}

bool MainFrame::changeDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t refreshRate) {
    // No mode close enough: full screen in the desktop's own mode, rather than a window of the
    // size asked for in the corner of the screen.
    std::optional<platform::DisplayMode> mode =
        chooseDisplayMode(platform::listDisplayModes(), width, height, bitsPerPixel, refreshRate);
    if (!mode) mode = platform::desktopDisplayMode();
    return mode && display_.change(*mode);
}

void MainFrame::renderFrame() {
    if (loader_) {
        continueLoading();
        return;
    }
    if (!frame_) return;
    // Asked every frame: a mode change or a move to another screen changes it at any time.
    const int width = window_->drawableWidth(), height = window_->drawableHeight();
    frame_->setDrawableSize(width, height);
    frame_->render(settings, view, clock_->tick());
    // A screenshot is the finished frame, read just before the swap shows it: reading the
    // front buffer after the swap gives black on Mesa's software driver, and the parts of a
    // window's front buffer that something covers are undefined anyway.
    RgbPicture shot;
    if (screenshotRequested) shot = readColourBuffer(GL_BACK, width, height);
    screenshotRequested = false;
    window_->swapBuffers();
    if (!shot.rgb.empty()) saveScreenshot(shot);
}

void MainFrame::saveScreenshot(const RgbPicture& picture) {
    std::string error;
    const std::string file = ::saveScreenshot(picture, ".", error);
    if (file.empty()) {
        say("screenshot not saved: " + error);
        return;
    }
    platform::handSavedFileToUser(file);
    say("screenshot saved: " + file.substr(2));  // without the "./"
}

void MainFrame::OnClose() {
    // Nothing can go while the load still uses it: the load stops, then posts the close.
    if (loading_) {
        loadStopped_ = true;
        return;
    }
    if (!window_) return;
    // Every GL object goes while the context is still current.
    frame_.reset();
    scene_.reset();
    window_->releaseContext();
    if (settings.fullscreen) display_.restoreDesktop();
    cursor_.show(true);
    destroyWindow();
}

void MainFrame::destroyWindow() {
    display_.attach(nullptr);
    window_.reset();
    loop_.quit(exitStatus_);
}
