#pragma once
// What the rest of platform/ knows about a GlWindow.

#include <SDL.h>

#include <vector>

#include "platform/gl_window.h"
#include "platform/sdl_video.h"

namespace platform {

struct GlWindow::Impl {
    VideoSession video;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::vector<ContextAttempt> attempts;
};

}  // namespace platform
