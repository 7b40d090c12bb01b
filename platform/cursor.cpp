/*
 * Counts shows and hides, and switches SDL's cursor by the sign of the count.
 */
#include "platform/cursor.h"

#include <SDL.h>

namespace platform {

int Cursor::show(bool visible) {
    // Two hides from 0 give -2, so a single show still leaves it hidden at -1.
    count_ += visible ? 1 : -1;
    SDL_ShowCursor(count_ >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return count_;
}

void Cursor::warpTo(int x, int y) { SDL_WarpMouseGlobal(x, y); }

}  // namespace platform
