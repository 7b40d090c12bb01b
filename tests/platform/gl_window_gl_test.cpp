#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gfx/gl/gl_core.h"
#include "platform/gl_window.h"
#include "tests/support/gl_test_context.h"

TEST(GlWindow, HiddenContextRendersAndReadsBack) {
    GlTestContext context(64, 32);
    ASSERT_GL_CONTEXT(context);
    gl.glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    const auto pixels = context.readPixels();
    ASSERT_EQ(pixels.size(), 64u * 32u * 4u);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);
    EXPECT_EQ(pixels[pixels.size() - 4], 255);
}

// Without a high-DPI screen (none under Xvfb or the offscreen driver) the drawable is the
// client area, pixel for pixel.
TEST(GlWindow, TheDrawableOfAnOrdinaryScreenIsTheClientSize) {
    platform::WindowConfig config;
    config.width = 72;
    config.height = 40;
    config.highDpi = true;
    std::string error;
    const auto window = platform::GlWindow::createHiddenAnywhere(config, error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(window->clientWidth(), 72);
    EXPECT_EQ(window->clientHeight(), 40);
    EXPECT_EQ(window->drawableWidth(), 72);
    EXPECT_EQ(window->drawableHeight(), 40);
}

// Adaptive first, where the driver offers it; a driver that takes no interval (Xvfb's GLX
// here) is no fault: the window draws and swaps all the same.
TEST(GlWindow, VsyncIsAskedForAdaptiveFirstAndARefusalIsHarmless) {
    EXPECT_EQ(platform::swapIntervalsFor(true), (std::vector<int>{-1, 1}));
    EXPECT_EQ(platform::swapIntervalsFor(false), (std::vector<int>{0}));
    GlTestContext context(32, 32);
    ASSERT_GL_CONTEXT(context);
    platform::WindowConfig config;
    config.width = config.height = 32;
    std::string error;
    const auto window = platform::GlWindow::createHiddenAnywhere(config, error);
    ASSERT_TRUE(window) << error;
    for (const bool vsync : {true, false}) {
        const std::optional<int> taken = window->setVsync(vsync);
        if (taken) {
            const std::vector<int> asked = platform::swapIntervalsFor(vsync);
            EXPECT_NE(std::find(asked.begin(), asked.end(), *taken), asked.end());
        }
        gl.glClearColor(0, 1, 0, 1);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        window->swapBuffers();
        EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
    }
}
