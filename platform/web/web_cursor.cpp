#include "platform/cursor.h"
#include "platform/web/browser_events.h"

namespace platform {

// A hidden cursor is the browser's pointer lock, the way mouse look works in a page.
int Cursor::show(bool visible) {
    count_ += visible ? 1 : -1;
    web::browserEvents().setCursorHidden(count_ < 0);
    return count_;
}

void Cursor::warpTo(int x, int y) { web::browserEvents().warpPointer(x, y); }

}  // namespace platform
