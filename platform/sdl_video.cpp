#include "platform/sdl_video.h"

#include <SDL.h>

namespace platform {

VideoSession::VideoSession() { ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }

VideoSession::~VideoSession() {
    if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace platform
