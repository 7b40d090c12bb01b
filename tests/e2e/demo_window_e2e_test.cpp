// The real ppldemo's window, mouse look, quitting and display modes, driven by injected input.

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "tests/e2e/demo_support.h"

namespace {

using namespace demo_e2e;

struct Geometry {
    int x = -1, y = -1, width = -1, height = -1;
};

Geometry windowGeometry(const XDisplay& display, const std::string& id) {
    std::string info;
    display.run("xwininfo -id " + id, &info);
    auto field = [&](const char* label) {
        std::smatch m;
        const std::regex pattern(std::string(label) + ":\\s+(-?\\d+)");
        return std::regex_search(info, m, pattern) ? std::stoi(m[1]) : -1;
    };
    return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")};
}

std::string currentMode(const XDisplay& display) {
    std::string text;
    display.run("xrandr --current 2>/dev/null", &text);
    std::smatch m;
    return std::regex_search(text, m, std::regex("current (\\d+) x (\\d+)")) ? std::string(m[1]) + "x" + std::string(m[2])
                                                                               : text;
}

TEST(DemoWindow, WindowedRunDrawsTheLevelAndClosesOnSecondEscape) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    DemoRun demo(display, "StartupFullscreen = False\nWidth = 640\nHeight = 480\n", {}, nullptr, stillScene);
    ASSERT_TRUE(demo.files().ok()) << demo.files().error();
    const std::string id = demo.window();
    ASSERT_FALSE(id.empty()) << demo.seen();

    const Geometry g = windowGeometry(display, id);
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 480);
    // The scene stands still: the first frame shown is the picture to judge.
    const Picture picture =
        waitForPicture(display, id, "windowed-640x480", [](const Picture& p) { return litShare(p) > 0; });
    ASSERT_TRUE(picture.ok()) << demo.seen();
    EXPECT_GT(litShare(picture), 0.1) << "the lit level, not a black window";

    // Windowed and in mouse look: the first Escape only leaves mouse look.
    demo.key("Escape");
    EXPECT_TRUE(demo.handledEverythingSent()) << "closed on the first Escape? " << demo.seen();
    EXPECT_TRUE(demo.quit(false)) << demo.seen();
}

TEST(DemoWindow, WithoutSettingsRunsFullScreenAndClosesOnFirstEscape) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    DemoRun demo(display, std::nullopt);
    const std::string id = demo.window();
    ASSERT_FALSE(id.empty()) << demo.seen();
    const Geometry g = windowGeometry(display, id);
    EXPECT_EQ(g.width, 1024);
    EXPECT_EQ(g.height, 768);
    EXPECT_TRUE(demo.quit(false)) << demo.seen();
}

// Lit shares of the window's parts outside its lower-left corner of width x height: the rows
// above it and the columns right of it. A frame drawn into that corner alone leaves both
// black. Polled until both show something (the scene moves, the counter comes after its
// first second), with the shares last seen.
struct OutsideTheCorner {
    double above = 0, right = 0;
    bool lit() const { return above > 0.005 && right > 0.005; }
};

OutsideTheCorner litOutsideTheCorner(const XDisplay& display, const std::string& id, int width, int height,
                                     const std::string& name) {
    OutsideTheCorner seen;
    pollUntil(
        [&] {
            const Picture picture = screenshot(display, id, name);
            if (!picture.ok()) return false;
            const int w = picture.width(), h = picture.height();
            const auto share = [&](int x0, int y0, int x1, int y1) {
                int lit = 0, total = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x, ++total) {
                        const unsigned char* p = picture.at(x, y);
                        lit += p[0] + p[1] + p[2] > 12;
                    }
                return total ? double(lit) / total : 0;
            };
            seen = {share(0, 0, w, h - height), share(width, 0, w, h)};
            return seen.lit();
        },
        Patience, 200ms);
    return seen;
}

// Without demo.ini the demo asks for 1024 x 768 in full screen; a display of 1280 x 1024
// offers only its own mode, and the frame must fill it.
TEST(DemoWindow, FullScreenInALargerModeFillsTheScreen) {
    XDisplay display(XDisplay::Server::Xvfb, "1280x1024x24");
    ASSERT_TRUE(display.ok()) << display.error();
    DemoRun demo(display, std::nullopt);
    const std::string id = display.waitForWindow("OpenGL", 30000);
    ASSERT_FALSE(id.empty()) << demo.errors();
    const Geometry g = windowGeometry(display, id);
    EXPECT_EQ(g.width, 1280);
    EXPECT_EQ(g.height, 1024);
    const OutsideTheCorner seen = litOutsideTheCorner(display, id, 1024, 768, "fullscreen-1280x1024");
    EXPECT_TRUE(seen.lit()) << "above the 1024 x 768 corner: " << seen.above << ", right of it: " << seen.right;
    display.run("xdotool key Escape");
    EXPECT_EQ(demo.process().waitFor(20s), std::optional<int>(0)) << demo.errors();
}

TEST(DemoWindow, ClickWithoutDragReentersMouseLook) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    DemoRun demo(display, smallWindow);
    const std::string id = demo.window();
    ASSERT_FALSE(id.empty()) << demo.seen();
    // Each step waits for the one before: a recentring warp still on its way from mouse
    // look would otherwise arrive between press and release and count as a drag.
    demo.key("Escape");  // leave mouse look
    ASSERT_TRUE(demo.handledEverythingSent()) << demo.seen();
    display.run("xdotool mousemove 100 100");
    ASSERT_TRUE(demo.handledEverythingSent()) << demo.seen();
    display.run("xdotool click 1");  // back into mouse look
    demo.key("Escape");  // leaves mouse look again, does not close
    EXPECT_TRUE(demo.handledEverythingSent()) << "closed on the second Escape? " << demo.seen();
    EXPECT_TRUE(demo.quit(false)) << demo.seen();
}

TEST(DemoWindow, NoDisplayGivesOneClearLineAndFailure) {
    const std::string dir = testing_paths::makeTempDir();
    ChildProcess demo({testing_paths::program("ppldemo")}, dir, {{"DISPLAY", ":999"}, {"SDL_VIDEODRIVER", "x11"}},
                      dir + "/stderr.txt");
    const auto status = demo.waitFor(Patience);
    ASSERT_TRUE(status.has_value()) << "the demo " << demo.state();
    EXPECT_NE(*status, 0);
    std::ifstream in(dir + "/stderr.txt");
    const std::string errors{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(errors.find("ppldemo: cannot"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

class DummyDisplay : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "starting Xorg with its dummy driver needs root";
        display_ = std::make_unique<XDisplay>(XDisplay::Server::XorgDummy);
        ASSERT_TRUE(display_->ok()) << display_->error();
        ASSERT_EQ(currentMode(*display_), "1024x768");
    }
    const XDisplay& display() const { return *display_; }

    // Polls until the display runs the mode (mode switches take a moment); the last mode seen.
    std::string modeAfterSwitch(const std::string& wanted) const {
        std::string mode;
        pollUntil([&] { return (mode = currentMode(display())) == wanted; }, Patience, 100ms);
        return mode;
    }

private:
    std::unique_ptr<XDisplay> display_;
};

TEST_F(DummyDisplay, FullScreenSwitchesTheModeAndRestoresTheDesktop) {
    DemoRun demo(display(), "StartupFullscreen = True\nWidth = 640\nHeight = 480\nRefresh = 60\n");
    ASSERT_FALSE(demo.window().empty()) << demo.seen();
    EXPECT_EQ(modeAfterSwitch("640x480"), "640x480");
    EXPECT_TRUE(demo.quit(false)) << demo.seen();
    EXPECT_EQ(currentMode(display()), "1024x768");
}

TEST_F(DummyDisplay, AltEnterSwitchesToTheChosenModeAndBack) {
    DemoRun demo(display(), "StartupFullscreen = False\nWidth = 800\nHeight = 600\nRefresh = 60\n");
    const std::string id = demo.window();
    ASSERT_FALSE(id.empty()) << demo.seen();
    // Drawing, so past the start, where a full-screen start would have switched.
    ASSERT_TRUE(waitForFrames(display(), id)) << demo.seen();
    EXPECT_EQ(currentMode(display()), "1024x768");
    demo.key("alt+Return");
    EXPECT_EQ(modeAfterSwitch("800x600"), "800x600");
    demo.key("alt+Return");
    EXPECT_EQ(modeAfterSwitch("1024x768"), "1024x768");
    // Back in the window, mouse look still on: Escape leaves it, the second one quits.
    EXPECT_TRUE(demo.quit()) << demo.seen();
}

// 620 x 390 is no mode of the display: the closest is 640 x 400, and the frame fills it.
TEST_F(DummyDisplay, FullScreenInTheClosestModeOfAnotherSizeFillsIt) {
    DemoRun demo(display(), "StartupFullscreen = True\nWidth = 620\nHeight = 390\nRefresh = 85\n");
    const std::string id = display().waitForWindow("OpenGL", 30000);
    ASSERT_FALSE(id.empty()) << demo.errors();
    ASSERT_EQ(modeAfterSwitch("640x400"), "640x400");
    const Geometry g = windowGeometry(display(), id);
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 400);
    const OutsideTheCorner seen = litOutsideTheCorner(display(), id, 620, 390, "fullscreen-640x400-for-620x390");
    EXPECT_TRUE(seen.lit()) << "above the 620 x 390 corner: " << seen.above << ", right of it: " << seen.right;
    display().run("xdotool key Escape");
    EXPECT_EQ(demo.process().waitFor(20s), std::optional<int>(0)) << demo.errors();
    EXPECT_EQ(currentMode(display()), "1024x768");
}

TEST_F(DummyDisplay, LosingTheFocusRestoresTheDesktopMode) {
    DemoRun demo(display(), "StartupFullscreen = True\nWidth = 640\nHeight = 480\nRefresh = 60\n");
    const std::string id = demo.window();
    ASSERT_FALSE(id.empty()) << demo.seen();
    ASSERT_EQ(modeAfterSwitch("640x480"), "640x480");
    ASSERT_TRUE(waitForFrames(display(), id)) << demo.seen();
    // Frames drawn after the focus came: the demo has taken it in, so the change below is
    // not merged with it into no change at all.
    ASSERT_TRUE(waitForNewFrames(display(), id, 2)) << demo.seen();
    ASSERT_TRUE(focusElsewhere(display()));
    EXPECT_EQ(modeAfterSwitch("1024x768"), "1024x768");
    // Out of full screen and out of mouse look: one Escape ends it.
    display().run("xdotool windowfocus " + id);
    ASSERT_TRUE(waitForFocus(display(), id)) << "focused: " << focusedWindow(display());
    EXPECT_TRUE(demo.quit(false)) << demo.seen();
}

}  // namespace
