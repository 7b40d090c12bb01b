#pragma once
// The key codes the window's handlers work with: the classic virtual-key values
// (letters and digits are their upper-case ASCII codes).

#include <cstdint>

namespace vk {
inline constexpr unsigned Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11,
                          Menu = 0x12, Pause = 0x13, Escape = 0x1B, Space = 0x20, Prior = 0x21,
                          Next = 0x22, End = 0x23, Home = 0x24, Left = 0x25, Up = 0x26,
                          Right = 0x27, Down = 0x28, Insert = 0x2D, Delete = 0x2E,
                          Numpad0 = 0x60, Add = 0x6B, Subtract = 0x6D, F1 = 0x70, F10 = 0x79,
                          F12 = 0x7B, OemPlus = 0xBB, OemMinus = 0xBD;
}

namespace platform {

// Virtual-key code for an SDL key code, or 0 for a key the program has no code for.
unsigned virtualKeyFromSdl(int32_t sdlKeycode);

}  // namespace platform
