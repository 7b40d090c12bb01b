#pragma once
// The mouse cursor, with the window system's counting semantics: every hide must be
// matched by a show before the cursor reappears.

namespace platform {

class Cursor {
public:
    // Adds one to the display count (show) or takes one away; the cursor is visible while
    // the count is at least 0. Returns the new count. The count starts at 0 (visible).
    int show(bool visible);
    int displayCount() const { return count_; }
    // Moves the cursor to a point in screen coordinates.
    static void warpTo(int x, int y);

private:
    int count_ = 0;
};

}  // namespace platform
