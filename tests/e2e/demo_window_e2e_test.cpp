// The real ppldemo on an X server of the test's own, driven by injected input.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/test_paths.h"
#include "tests/support/x_display.h"

namespace {

using namespace std::chrono_literals;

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

// The colour of one screen pixel as "r,g,b" (8 bits each).
std::string pixelAt(const XDisplay& display, int x, int y) {
    std::string text;
    display.run("import -window root -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                    " -depth 8 txt:- 2>/dev/null",
                &text);
    std::smatch m;
    if (!std::regex_search(text, m, std::regex("0,0: \\((\\d+),(\\d+),(\\d+)"))) return text;
    return std::string(m[1]) + "," + std::string(m[2]) + "," + std::string(m[3]);
}

std::string currentMode(const XDisplay& display) {
    std::string text;
    display.run("xrandr --current 2>/dev/null", &text);
    std::smatch m;
    return std::regex_search(text, m, std::regex("current (\\d+) x (\\d+)")) ? std::string(m[1]) + "x" + std::string(m[2])
                                                                               : text;
}

class DemoRun {
public:
    DemoRun(const XDisplay& display, const std::string& demoIni) : dir_(testing_paths::makeTempDir()) {
        if (!demoIni.empty()) std::ofstream(dir_ + "/demo.ini") << demoIni;
        process_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{testing_paths::program("ppldemo")}, dir_,
            ChildProcess::Environment{{"DISPLAY", display.name()}, {"SDL_AUDIODRIVER", "dummy"}},
            dir_ + "/stderr.txt");
    }
    ChildProcess& process() { return *process_; }
    std::string errors() const {
        std::ifstream in(dir_ + "/stderr.txt");
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    std::string dir_;
    std::unique_ptr<ChildProcess> process_;
};

TEST(DemoWindow, WindowedRunShowsClearedWindowAndClosesOnSecondEscape) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    DemoRun demo(display, "StartupFullscreen = False\nWidth = 640\nHeight = 480\n");
    const std::string id = display.waitForWindow("OpenGL", 30000);
    ASSERT_FALSE(id.empty()) << demo.errors();

    const Geometry g = windowGeometry(display, id);
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 480);
    // Let a few frames go by, then look at the window and outside it.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(pixelAt(display, 320, 240), "13,13,20");
    EXPECT_EQ(pixelAt(display, 639, 479), "13,13,20");
    EXPECT_EQ(pixelAt(display, 700, 600), "0,0,0");

    // Windowed and in mouse look: the first Escape only leaves mouse look.
    display.run("xdotool key Escape");
    EXPECT_FALSE(demo.process().waitFor(1500ms).has_value()) << "closed on the first Escape";
    display.run("xdotool key Escape");
    EXPECT_EQ(demo.process().waitFor(20s), std::optional<int>(0)) << demo.errors();
}

TEST(DemoWindow, WithoutSettingsRunsFullScreenAndClosesOnFirstEscape) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    DemoRun demo(display, "");
    const std::string id = display.waitForWindow("OpenGL", 30000);
    ASSERT_FALSE(id.empty()) << demo.errors();
    const Geometry g = windowGeometry(display, id);
    EXPECT_EQ(g.width, 1024);
    EXPECT_EQ(g.height, 768);
    display.run("xdotool key Escape");
    EXPECT_EQ(demo.process().waitFor(20s), std::optional<int>(0)) << demo.errors();
}

TEST(DemoWindow, ClickWithoutDragReentersMouseLook) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    DemoRun demo(display, "StartupFullscreen = False\nWidth = 320\nHeight = 240\n");
    const std::string id = display.waitForWindow("OpenGL", 30000);
    ASSERT_FALSE(id.empty()) << demo.errors();
    display.run("xdotool key Escape");  // leave mouse look
    std::this_thread::sleep_for(300ms);
    display.run("xdotool mousemove 100 100 click 1");  // back into mouse look
    std::this_thread::sleep_for(300ms);
    display.run("xdotool key Escape");  // leaves mouse look again, does not close
    EXPECT_FALSE(demo.process().waitFor(1500ms).has_value());
    display.run("xdotool key Escape");
    EXPECT_EQ(demo.process().waitFor(20s), std::optional<int>(0)) << demo.errors();
}

TEST(DemoWindow, NoDisplayGivesOneClearLineAndFailure) {
    const std::string dir = testing_paths::makeTempDir();
    ChildProcess demo({testing_paths::program("ppldemo")}, dir,
                      {{"DISPLAY", ":999"}, {"SDL_VIDEODRIVER", "x11"}}, dir + "/stderr.txt");
    const auto status = demo.waitFor(20s);
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);
    std::ifstream in(dir + "/stderr.txt");
    const std::string errors{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(errors.find("ppldemo: cannot"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

TEST(DisplayModes, FullScreenSwitchesTheModeAndRestoresTheDesktop) {
    if (geteuid() != 0) GTEST_SKIP() << "starting Xorg with its dummy driver needs root";
    XDisplay display(XDisplay::Server::XorgDummy);
    ASSERT_TRUE(display.ok()) << display.error();
    ASSERT_EQ(currentMode(display), "1024x768");
    DemoRun demo(display, "StartupFullscreen = True\nWidth = 640\nHeight = 480\nRefresh = 60\n");
    ASSERT_FALSE(display.waitForWindow("OpenGL", 30000).empty()) << demo.errors();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(currentMode(display), "640x480");
    display.run("xdotool key Escape");
    EXPECT_EQ(demo.process().waitFor(20s), std::optional<int>(0)) << demo.errors();
    EXPECT_EQ(currentMode(display), "1024x768");
}

}  // namespace
