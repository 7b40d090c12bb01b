#include <emscripten/html5.h>

#include "platform/display_modes.h"
#include "platform/web/browser_events.h"

namespace platform {

namespace {

// The page's one mode: the screen, in the page's pixels, as full screen shows the canvas.
DisplayMode screenMode(int index) {
    int width = 0, height = 0;
    emscripten_get_screen_size(&width, &height);
    return {32, uint32_t(width > 0 ? width : 1), uint32_t(height > 0 ? height : 1), 0, index};
}

}  // namespace

std::optional<DisplayMode> desktopDisplayMode() { return screenMode(-1); }

std::vector<DisplayMode> listDisplayModes() { return {screenMode(0)}; }

bool DisplaySwitcher::change(const DisplayMode& mode) {
    pending_ = mode;
    wanted_ = true;
    return window_ ? apply() : true;
}

void DisplaySwitcher::attach(GlWindow* window) {
    window_ = window;
    if (window_ && wanted_) apply();
}

// The Fullscreen API, asked at the next click or key when the browser wants one first.
bool DisplaySwitcher::apply() {
    web::browserEvents().setFullscreenWanted(true);
    return true;
}

void DisplaySwitcher::restoreDesktop() {
    wanted_ = false;
    if (window_) web::browserEvents().setFullscreenWanted(false);
}

}  // namespace platform
