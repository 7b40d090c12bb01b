#include "platform/sdl_video.h"

#include <SDL.h>

namespace platform {

VideoSession::VideoSession() {
    // Losing the focus is the program's to handle (it leaves full screen); SDL must not
    // minimise the window behind its back.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

VideoSession::~VideoSession() {
    if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace platform
