#include "platform/display_modes.h"

#include <SDL.h>

#include "platform/gl_window_impl.h"

namespace platform {

namespace {

uint32_t bitsPerPixelOf(Uint32 format) {
    // A mode with four bytes per pixel is a 32-bit mode to the program, although SDL counts
    // only the 24 colour bits of the usual X visual.
    return SDL_BYTESPERPIXEL(format) == 4 ? 32u : uint32_t(SDL_BITSPERPIXEL(format));
}

}  // namespace

std::optional<DisplayMode> desktopDisplayMode() {
    VideoSession video;
    SDL_DisplayMode mode;
    if (!video.ok() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return std::nullopt;
    return DisplayMode{bitsPerPixelOf(mode.format), uint32_t(mode.w), uint32_t(mode.h), uint32_t(mode.refresh_rate),
                       -1};
}

std::vector<DisplayMode> listDisplayModes() {
    std::vector<DisplayMode> modes;
    VideoSession video;
    if (!video.ok()) return modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0) break;
        modes.push_back({bitsPerPixelOf(mode.format), uint32_t(mode.w), uint32_t(mode.h),
                         uint32_t(mode.refresh_rate), i});
    }
    return modes;
}

bool DisplaySwitcher::change(const DisplayMode& mode) {
    pending_ = mode;
    wanted_ = true;
    return window_ ? apply() : true;
}

void DisplaySwitcher::attach(GlWindow* window) {
    window_ = window;
    if (window_ && wanted_) apply();
}

bool DisplaySwitcher::apply() {
    SDL_DisplayMode mode;
    const int found =
        pending_.index < 0 ? SDL_GetDesktopDisplayMode(0, &mode) : SDL_GetDisplayMode(0, pending_.index, &mode);
    if (found != 0) return false;
    SDL_Window* sdlWindow = window_->impl().window;
    if (SDL_SetWindowDisplayMode(sdlWindow, &mode) != 0) return false;
    // The window takes the whole mode before it goes full screen: without a window manager
    // nothing else would size it, and it would stay a corner of a larger mode.
    SDL_Rect bounds{};
    SDL_GetDisplayBounds(0, &bounds);
    SDL_SetWindowPosition(sdlWindow, bounds.x, bounds.y);
    SDL_SetWindowSize(sdlWindow, mode.w, mode.h);
    return SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN) == 0;
}

void DisplaySwitcher::restoreDesktop() {
    wanted_ = false;
    if (window_) SDL_SetWindowFullscreen(window_->impl().window, 0);
}

}  // namespace platform
