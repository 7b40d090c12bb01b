#include "platform/gl_window.h"

#include <cstdlib>
#include <cstring>

#include "platform/gl_window_impl.h"

namespace platform {

namespace {

// SDL falls back to these when no display can be opened: a window there is never seen and
// gets no input.
bool showsNothing(const char* driver) {
    return driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"));
}

void requestPixelFormat(const WindowConfig& config) {
    // Colour channels follow the wanted depth; no alpha, stencil or accumulation buffers.
    const int channel = config.colorBits >= 24 ? 8 : 5;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, config.colorBits >= 24 ? 8 : 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, config.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

void requestContext(const ContextRequest& request) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, request.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, request.minor);
    // No mask below 3.0 makes SDL use the driver's oldest call, which takes no version.
    int mask = 0;
    switch (request.profile) {
        case ContextProfile::Unspecified:
            break;
        case ContextProfile::Compatibility:
            mask = SDL_GL_CONTEXT_PROFILE_COMPATIBILITY;
            break;
        case ContextProfile::Core:
            mask = SDL_GL_CONTEXT_PROFILE_CORE;
            break;
        case ContextProfile::Es:
            // Under X SDL asks GLX for it (GLX_EXT_create_context_es2_profile); with the
            // offscreen driver, EGL. Mesa gives ES 3.2 either way.
            mask = SDL_GL_CONTEXT_PROFILE_ES;
            break;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, mask);
}

// A hidden window with a context of the request's kind, both in impl; false, with SDL's
// error, and neither, when one cannot be made.
bool openWindowWithContext(GlWindow::Impl& impl, const WindowConfig& config, const ContextRequest& request,
                           std::string& error) {
    requestPixelFormat(config);
    requestContext(request);
    // Hidden until a context exists, so that a request the driver refuses shows nothing.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    if (config.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    impl.window = SDL_CreateWindow(config.title.c_str(), config.x, config.y, config.width, config.height, flags);
    if (!impl.window) {
        error = std::string("cannot create the window: ") + SDL_GetError();
        return false;
    }
    impl.context = SDL_GL_CreateContext(impl.window);
    if (!impl.context) {
        error = SDL_GetError();
        SDL_DestroyWindow(impl.window);
        impl.window = nullptr;
        return false;
    }
    return true;
}

}  // namespace

GlWindow::GlWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<GlWindow> GlWindow::create(const WindowConfig& config, std::string& error) {
    auto impl = std::make_unique<Impl>();
    if (!impl->video.ok()) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return nullptr;
    }
    const char* currentDriver = SDL_GetCurrentVideoDriver();
    const std::string videoDriver = currentDriver ? currentDriver : "(unnamed)";
    if (config.needsDisplay && !std::getenv("SDL_VIDEODRIVER") && showsNothing(videoDriver.c_str())) {
        error = "no display to show the window on (SDL found only its " + videoDriver + " video driver)";
        return nullptr;
    }
    for (const ContextRequest& request : config.contexts) {
        ContextAttempt& attempt = impl->attempts.emplace_back(ContextAttempt{request, {}});
        if (!openWindowWithContext(*impl, config, request, attempt.error)) continue;
        SDL_GL_MakeCurrent(impl->window, impl->context);
        if (!config.hidden) SDL_ShowWindow(impl->window);
        return std::unique_ptr<GlWindow>(new GlWindow(std::move(impl)));
    }
    error = describeFailedAttempts(videoDriver, impl->attempts);
    return nullptr;
}

std::unique_ptr<GlWindow> GlWindow::createHiddenAnywhere(WindowConfig config, std::string& error) {
    config.hidden = true;
    auto window = create(config, error);
    // A video driver the user chose is taken as meant.
    if (window || std::getenv("SDL_VIDEODRIVER")) return window;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string offscreenError;
    window = create(config, offscreenError);
    if (!window) error += "\n" + offscreenError;
    return window;
}

const std::vector<ContextAttempt>& GlWindow::contextAttempts() const { return impl_->attempts; }

GlWindow::~GlWindow() {
    // The context goes before the window it draws to; impl_ and its video session go after this
    // body.
    releaseContext();
    if (impl_->window) SDL_DestroyWindow(impl_->window);
}

void GlWindow::releaseContext() {
    // Lets the destructor run after an explicit release without deleting the context twice.
    if (!impl_->context) return;
    SDL_GL_MakeCurrent(impl_->window, nullptr);
    SDL_GL_DeleteContext(impl_->context);
    impl_->context = nullptr;
}

void GlWindow::swapBuffers() { SDL_GL_SwapWindow(impl_->window); }
std::vector<int> swapIntervalsFor(bool vsync) { return vsync ? std::vector<int>{-1, 1} : std::vector<int>{0}; }

std::optional<int> GlWindow::setVsync(bool vsync) {
    // With vsync on, a driver that refuses -1 is asked for 1 next, and the first interval accepted
    // ends the search.
    for (const int interval : swapIntervalsFor(vsync))
        if (SDL_GL_SetSwapInterval(interval) == 0) return interval;
    return std::nullopt;
}
void GlWindow::show() { SDL_ShowWindow(impl_->window); }
void GlWindow::raiseAndFocus() {
    SDL_RaiseWindow(impl_->window);
    SDL_SetWindowInputFocus(impl_->window);
}

void GlWindow::move(int x, int y, int width, int height) {
    SDL_SetWindowPosition(impl_->window, x, y);
    SDL_SetWindowSize(impl_->window, width, height);
}

// Adds the window's position in place: with the window at (100, 50), the point (10, 20) becomes
// (110, 70).
void GlWindow::clientToScreen(int& x, int& y) const {
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(impl_->window, &wx, &wy);
    x += wx;
    y += wy;
}

int GlWindow::clientWidth() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return w;
}

int GlWindow::clientHeight() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return h;
}

// Counts pixels, not window units: on a screen of double density a 640-unit window may report 1280
// here while clientWidth stays 640.
int GlWindow::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}

int GlWindow::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}

void* glProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

}  // namespace platform
