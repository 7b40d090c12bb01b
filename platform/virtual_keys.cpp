/*
 * Translates SDL key codes into virtual key codes. Letters, digits and F1 to F12 are worked out by
 * their distance from the first of their run, and other keys are looked up in a table. A key found
 * in neither gives 0, which callers must treat as no key.
 */
#include "platform/virtual_keys.h"

#include <SDL.h>

namespace platform {

namespace {

// Several SDL keys may share a virtual key, as both Shift keys do, so the table cannot be read
// backwards.
struct KeyRow {
    SDL_Keycode sdl;
    unsigned virtualKey;
};

// Keys outside the letter, digit and function-key runs, one row each.
constexpr KeyRow namedKeys[] = {
    {SDLK_BACKSPACE, vk::Back},  {SDLK_TAB, vk::Tab},         {SDLK_RETURN, vk::Return},
    {SDLK_KP_ENTER, vk::Return}, {SDLK_LSHIFT, vk::Shift},    {SDLK_RSHIFT, vk::Shift},
    {SDLK_LCTRL, vk::Control},   {SDLK_RCTRL, vk::Control},   {SDLK_LALT, vk::Menu},
    {SDLK_RALT, vk::Menu},       {SDLK_PAUSE, vk::Pause},     {SDLK_ESCAPE, vk::Escape},
    {SDLK_SPACE, vk::Space},     {SDLK_PAGEUP, vk::Prior},    {SDLK_PAGEDOWN, vk::Next},
    {SDLK_END, vk::End},         {SDLK_HOME, vk::Home},       {SDLK_LEFT, vk::Left},
    {SDLK_UP, vk::Up},           {SDLK_RIGHT, vk::Right},     {SDLK_DOWN, vk::Down},
    {SDLK_INSERT, vk::Insert},   {SDLK_DELETE, vk::Delete},   {SDLK_KP_0, vk::Numpad0},
    {SDLK_KP_1, vk::Numpad0 + 1}, {SDLK_KP_2, vk::Numpad0 + 2}, {SDLK_KP_3, vk::Numpad0 + 3},
    {SDLK_KP_4, vk::Numpad0 + 4}, {SDLK_KP_5, vk::Numpad0 + 5}, {SDLK_KP_6, vk::Numpad0 + 6},
    {SDLK_KP_7, vk::Numpad0 + 7}, {SDLK_KP_8, vk::Numpad0 + 8}, {SDLK_KP_9, vk::Numpad0 + 9},
    {SDLK_KP_PLUS, vk::Add},     {SDLK_KP_MINUS, vk::Subtract}, {SDLK_EQUALS, vk::OemPlus},
    {SDLK_MINUS, vk::OemMinus},
};

}  // namespace

unsigned virtualKeyFromSdl(int32_t sdlKeycode) {
    // SDL's letter codes are lower case and the result is upper case: SDLK_c is 2 past SDLK_a and
    // gives 'C'.
    if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) return 'A' + unsigned(sdlKeycode - SDLK_a);
    if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9) return '0' + unsigned(sdlKeycode - SDLK_0);
    // SDLK_F5 gives vk::F1 + 4; F13 and above fall through and end as 0.
    if (sdlKeycode >= SDLK_F1 && sdlKeycode <= SDLK_F12) return vk::F1 + unsigned(sdlKeycode - SDLK_F1);
    // Keypad digits need rows because SDL numbers keypad 0 after keypad 9, so no single offset
    // fits all ten.
    for (const KeyRow& row : namedKeys)
        if (row.sdl == sdlKeycode) return row.virtualKey;
    return 0;
}

}  // namespace platform
