#pragma once
// A top-level window with an OpenGL context: the only place that creates either.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gl_context_request.h"

namespace platform {

struct WindowConfig {
    std::string title = "OpenGL";
    int x = 0, y = 0;            // screen position of the client area's top-left corner
    int width = 640, height = 480;
    int colorBits = 32;          // 16, 24 or 32; the pixel format asks for at least this
    int depthBits = 24;
    bool hidden = false;         // tools and tests render without showing anything
    // A window for people to see (perhaps shown later): refused where SDL finds no display
    // and falls back to a driver that shows nothing, unless the user chose it (SDL_VIDEODRIVER).
    bool needsDisplay = false;
    // A drawable of the screen's own pixels on a high-DPI screen, which may then have more
    // pixels than the window has units (drawableWidth, drawableHeight).
    bool highDpi = false;
    // Tried in turn until one gives a context.
    std::vector<ContextRequest> contexts = compatibilityContextRequests();
};

// The swap intervals to ask for, best first: with vsync adaptive (-1: a late frame is shown
// at once rather than a whole refresh later), then every refresh (1); without, none (0).
std::vector<int> swapIntervalsFor(bool vsync);

class GlWindow {
public:
    // Creates the window and a double-buffered context, trying each of config.contexts in
    // turn (a window of its own each, since the request may decide the window's pixel format),
    // and makes it current. On failure returns null and says what failed in error: when no
    // request gave a context, each one with SDL's error for it, a line each.
    static std::unique_ptr<GlWindow> create(const WindowConfig& config, std::string& error);
    // The same for a hidden window, which needs no display: when none can be opened and the
    // user chose no video driver, SDL's offscreen driver renders it just the same.
    static std::unique_ptr<GlWindow> createHiddenAnywhere(WindowConfig config, std::string& error);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // The requests tried, in order; the last one gave the context.
    const std::vector<ContextAttempt>& contextAttempts() const;

    void swapBuffers();
    // Whether swaps wait for the display's refresh: asks the driver for each interval of
    // swapIntervalsFor(vsync) in turn and returns the one it took, nullopt when it took none
    // (swaps then go as the driver has them; some drivers cannot be asked at all).
    std::optional<int> setVsync(bool vsync);
    void show();
    void raiseAndFocus();
    // Client-area rectangle in screen coordinates.
    void move(int x, int y, int width, int height);
    void clientToScreen(int& x, int& y) const;
    int clientWidth() const;
    int clientHeight() const;
    // The size in pixels of what GL draws into: the client size, or more on a high-DPI
    // screen. Follows every mode change and resize the window system has reported.
    int drawableWidth() const;
    int drawableHeight() const;
    // Ends the context (makes nothing current) before the window goes.
    void releaseContext();

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    explicit GlWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Address of a GL or GL-extension entry point for the current context. Beware: the answer
// is non-null for any name on GLX; only the extension string says what exists.
void* glProcAddress(const char* name);

}  // namespace platform
