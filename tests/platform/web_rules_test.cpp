// The browser's key table and canvas sizing (platform/web/), which need no browser.

#include <gtest/gtest.h>

#include <limits>

#include "platform/virtual_keys.h"
#include "platform/web/canvas_size.h"
#include "platform/web/dom_keys.h"

namespace {

struct DomKeyCase {
    const char* key;
    const char* code;
    unsigned virtualKey;
};

class DomKeyMapping : public testing::TestWithParam<DomKeyCase> {};

TEST_P(DomKeyMapping, GivesTheHandlersCode) {
    EXPECT_EQ(platform::virtualKeyFromDom(GetParam().key, GetParam().code), GetParam().virtualKey)
        << GetParam().key << " / " << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DomKeyMapping,
    testing::Values(
        // Letters as the layout types them, either case; a letter key of another script by place.
        DomKeyCase{"a", "KeyA", 'A'}, DomKeyCase{"A", "KeyA", 'A'}, DomKeyCase{"q", "KeyA", 'Q'},
        DomKeyCase{"z", "KeyZ", 'Z'}, DomKeyCase{"\xd1\x84", "KeyA", 'A'},
        // Digits by place, whatever Shift makes of them; the keypad's own codes.
        DomKeyCase{"1", "Digit1", '1'}, DomKeyCase{"!", "Digit1", '1'}, DomKeyCase{"0", "Digit0", '0'},
        DomKeyCase{"5", "Numpad5", vk::Numpad0 + 5}, DomKeyCase{"+", "NumpadAdd", vk::Add},
        DomKeyCase{"-", "NumpadSubtract", vk::Subtract}, DomKeyCase{"Enter", "NumpadEnter", vk::Return},
        // - and = by place, with Shift too (+ on the same key).
        DomKeyCase{"-", "Minus", vk::OemMinus}, DomKeyCase{"=", "Equal", vk::OemPlus},
        DomKeyCase{"+", "Equal", vk::OemPlus},
        DomKeyCase{"ArrowLeft", "ArrowLeft", vk::Left}, DomKeyCase{"ArrowUp", "ArrowUp", vk::Up},
        DomKeyCase{"ArrowRight", "ArrowRight", vk::Right}, DomKeyCase{"ArrowDown", "ArrowDown", vk::Down},
        DomKeyCase{"Shift", "ShiftRight", vk::Shift}, DomKeyCase{"Control", "ControlLeft", vk::Control},
        DomKeyCase{"Alt", "AltLeft", vk::Menu}, DomKeyCase{"Escape", "Escape", vk::Escape},
        DomKeyCase{" ", "Space", vk::Space}, DomKeyCase{"Insert", "Insert", vk::Insert},
        DomKeyCase{"Enter", "Enter", vk::Return}, DomKeyCase{"F1", "F1", vk::F1},
        DomKeyCase{"F10", "F10", vk::F10}, DomKeyCase{"F11", "F11", vk::F1 + 10},
        // The browser keeps F12 for its tools; F9 is the program's F12 (screenshots).
        DomKeyCase{"F9", "F9", vk::F12}, DomKeyCase{"F12", "F12", 0},
        // Keys the program has no code for, and what a broken event may hold.
        DomKeyCase{"CapsLock", "CapsLock", 0}, DomKeyCase{"F13", "F13", 0}, DomKeyCase{"F1x", "F1x", 0},
        DomKeyCase{"'", "Quote", 0}, DomKeyCase{"", "", 0}, DomKeyCase{nullptr, nullptr, 0},
        DomKeyCase{"Unidentified", "Digit", 0}, DomKeyCase{"Unidentified", "Digit12", 0},
        DomKeyCase{"Unidentified", "KeyAB", 0}));

TEST(DomKeys, ThePageKeepsItsKeysButLeavesTheBrowsersShortcuts) {
    // No scrolling by the keys the program uses.
    for (unsigned key : {vk::Up, vk::Down, vk::Left, vk::Right, vk::Space, vk::OemMinus, vk::OemPlus, vk::Prior})
        EXPECT_TRUE(platform::pageKeepsKey(key, false)) << key;
    EXPECT_TRUE(platform::pageKeepsKey('R', false));
    // Control+R reloads, Control+T opens a tab, Control+1 picks one: still the browser's.
    EXPECT_FALSE(platform::pageKeepsKey('R', true));
    EXPECT_FALSE(platform::pageKeepsKey('1', true));
    // Control with an arrow moves the camera up and along: the page's.
    EXPECT_TRUE(platform::pageKeepsKey(vk::Left, true));
    EXPECT_FALSE(platform::pageKeepsKey(0, false));
}

struct CanvasCase {
    double cssWidth, cssHeight, ratio;
    int maxSide;
    int width, height;
};

class CanvasSizing : public testing::TestWithParam<CanvasCase> {};

TEST_P(CanvasSizing, FollowsThePageWithinTheLimit) {
    const CanvasCase& c = GetParam();
    const platform::CanvasPixels pixels = platform::canvasPixelSize(c.cssWidth, c.cssHeight, c.ratio, c.maxSide);
    EXPECT_EQ(pixels.width, c.width);
    EXPECT_EQ(pixels.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasSizing,
    testing::Values(CanvasCase{640, 480, 1, 4096, 640, 480}, CanvasCase{640, 480, 2, 4096, 1280, 960},
                    CanvasCase{333.5, 200.25, 1.5, 4096, 500, 300},  // rounded, not cut
                    // A dense screen's large window: scaled to the limit, aspect kept.
                    CanvasCase{2000, 1000, 3, 4096, 4096, 2048}, CanvasCase{1000, 2000, 3, 4096, 2048, 4096},
                    CanvasCase{1600, 900, 4, 2048, 2048, 1152},
                    // A page larger than the limit at ratio 1 is clamped as well.
                    CanvasCase{5000, 100, 1, 4096, 4096, 82},
                    // Nothing to draw into is still one pixel; no ratio is a ratio of 1.
                    CanvasCase{0, 0, 1, 4096, 1, 1}, CanvasCase{-5, 10, 1, 4096, 1, 10},
                    CanvasCase{640, 480, 0, 4096, 640, 480}, CanvasCase{640, 480, -2, 4096, 640, 480},
                    CanvasCase{640, 480, std::numeric_limits<double>::quiet_NaN(), 4096, 640, 480},
                    CanvasCase{std::numeric_limits<double>::infinity(), 480, 1, 4096, 1, 480},
                    CanvasCase{640, 480, 1, 0, 1, 1}));

}  // namespace
