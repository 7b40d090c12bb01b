#include "platform/message_box.h"

#include <SDL.h>

#include "platform/gl_window_impl.h"

namespace platform {

bool showMessageBox(GlWindow* owner, const std::string& caption, const std::string& text) {
    // SDL centres a box over its parent window, which puts much of it off the screen when the
    // window is narrow and stands at the screen's edge (the demo's stands at its top-left
    // corner); without a parent it centres the box on the first display. So the box has a
    // parent only when the window is on another display, where centring on the display
    // itself is not on offer.
    SDL_Window* window = owner ? owner->impl().window : nullptr;
    SDL_Window* parent = window && SDL_GetWindowDisplayIndex(window) > 0 ? window : nullptr;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(), parent) == 0;
}

}  // namespace platform
