/*
 * Checks platform::virtualKeyFromSdl one key at a time: each KeyCase pairs an SDL keycode with the
 * Windows virtual-key number expected for it, and the parameterised test runs once per pair.
 */
#include "platform/virtual_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

struct KeyCase {
    SDL_Keycode sdl;
    unsigned virtualKey;
};

class KeyMapping : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyMapping, GivesTheHandlersCode) { EXPECT_EQ(platform::virtualKeyFromSdl(GetParam().sdl), GetParam().virtualKey); }

// Letters come out as capitals: SDLK_a is 0x61 and must give 0x41. Left and right Shift share 0x10
// and both Enter keys share 0x0D, while the main and keypad minus stay apart, 0xBD against 0x6D.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyMapping,
    testing::Values(KeyCase{SDLK_a, 0x41}, KeyCase{SDLK_c, 0x43}, KeyCase{SDLK_z, 0x5A}, KeyCase{SDLK_0, 0x30},
                    KeyCase{SDLK_1, 0x31}, KeyCase{SDLK_2, 0x32}, KeyCase{SDLK_9, 0x39},
                    KeyCase{SDLK_LEFT, 0x25}, KeyCase{SDLK_UP, 0x26}, KeyCase{SDLK_RIGHT, 0x27},
                    KeyCase{SDLK_DOWN, 0x28}, KeyCase{SDLK_LSHIFT, 0x10}, KeyCase{SDLK_RSHIFT, 0x10},
                    KeyCase{SDLK_LCTRL, 0x11}, KeyCase{SDLK_RCTRL, 0x11}, KeyCase{SDLK_LALT, 0x12},
                    KeyCase{SDLK_RETURN, 0x0D}, KeyCase{SDLK_KP_ENTER, 0x0D}, KeyCase{SDLK_ESCAPE, 0x1B},
                    KeyCase{SDLK_SPACE, 0x20}, KeyCase{SDLK_INSERT, 0x2D}, KeyCase{SDLK_F1, 0x70},
                    KeyCase{SDLK_F10, 0x79}, KeyCase{SDLK_F12, 0x7B}, KeyCase{SDLK_KP_5, 0x65},
                    KeyCase{SDLK_MINUS, 0xBD}, KeyCase{SDLK_EQUALS, 0xBB}, KeyCase{SDLK_KP_MINUS, 0x6D},
                    KeyCase{SDLK_KP_PLUS, 0x6B},
                    // Keys the program has no code for are not delivered.
                    KeyCase{SDLK_CAPSLOCK, 0}, KeyCase{SDLK_F13, 0}, KeyCase{SDLK_AUDIOPLAY, 0},
                    KeyCase{SDLK_QUOTE, 0}));

}  // namespace
