#pragma once
// The main window's message handlers, named as the window framework names them.
// Keys carry virtual-key codes (virtual_keys.h); points are client coordinates.

namespace platform {

struct Point {
    int x = 0, y = 0;
};

// High word of a key message's flag word.
inline constexpr unsigned KeyFlagAltDown = 0x2000;  // Alt was held when the key went down
inline constexpr unsigned KeyFlagRepeat = 0x4000;   // the key was already down (auto-repeat)

// Mouse message flags: which buttons and modifier keys are down.
inline constexpr unsigned MouseFlagLeftButton = 0x0001, MouseFlagRightButton = 0x0002,
                          MouseFlagShift = 0x0004, MouseFlagControl = 0x0008,
                          MouseFlagMiddleButton = 0x0010;

class WindowHandler {
public:
    virtual ~WindowHandler() = default;
    virtual void OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags) = 0;
    virtual void OnKeyUp(unsigned key, unsigned repeatCount, unsigned flags) = 0;
    // Keys pressed while Alt is held, Alt itself and F10. Their releases go to OnKeyUp
    // like every other key's.
    virtual void OnSysKeyDown(unsigned key, unsigned repeatCount, unsigned flags) = 0;
    virtual void OnLButtonDown(unsigned flags, Point point) = 0;
    virtual void OnLButtonUp(unsigned flags, Point point) = 0;
    virtual void OnMouseMove(unsigned flags, Point point) = 0;
    virtual void OnKillFocus() = 0;
    virtual void OnClose() = 0;
};

}  // namespace platform
