#include "platform/message_box.h"

#include <SDL.h>

#include "platform/gl_window_impl.h"

namespace platform {

bool showMessageBox(GlWindow* owner, const std::string& caption, const std::string& text) {
    SDL_Window* parent = owner ? owner->impl().window : nullptr;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(), parent) == 0;
}

}  // namespace platform
