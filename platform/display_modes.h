#pragma once
// Display modes of the primary display, and switching the display for a full-screen window.

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

class GlWindow;

struct DisplayMode {
    uint32_t bitsPerPixel = 0;  // 32 for the usual 8-bit-per-channel modes with padding
    uint32_t width = 0, height = 0;
    uint32_t refreshRate = 0;   // Hz; 0 when the display does not say
    int index = -1;             // the mode's place in the platform's own list; -1: the desktop's
};

// Every mode of the primary display, in the platform's order.
std::vector<DisplayMode> listDisplayModes();
// The mode the primary display's desktop runs in (index -1); nothing without a display.
std::optional<DisplayMode> desktopDisplayMode();

// Puts the display into a mode for one window. Before the window exists the wanted mode is
// remembered and set when the window is attached, so the settings can ask for it early.
class DisplaySwitcher {
public:
    // True when the mode was set, or will be set on attach. The window takes the mode's
    // whole size, at the display's corner, and goes full screen.
    bool change(const DisplayMode& mode);
    // Back to the desktop's own mode (nothing happens when none was set).
    void restoreDesktop();
    void attach(GlWindow* window);

private:
    bool apply();
    GlWindow* window_ = nullptr;
    DisplayMode pending_;
    bool wanted_ = false;
};

}  // namespace platform
