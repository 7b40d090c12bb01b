// The real ppldemo asks SDL for the swap interval its VSync setting says: what it asks is
// written down by a preloaded shim, whatever the driver then answers (Xvfb takes none).

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "tests/e2e/demo_support.h"

namespace {

using namespace demo_e2e;

// The intervals asked for, in order, by a demo run with these settings until its first frame.
std::vector<int> intervalsAsked(const std::string& vsync) {
    XDisplay display;
    EXPECT_TRUE(display.ok()) << display.error();
    const std::string log = testing_paths::makeTempDir() + "/intervals.txt";
    DemoRun demo(display, smallWindow + vsync,
                 {{"LD_PRELOAD", PPL_SWAP_INTERVAL_LOG_SHIM}, {"PPL_SWAP_INTERVAL_LOG", log}}, nullptr, stillScene);
    const std::string window = demo.window();
    EXPECT_FALSE(window.empty()) << demo.seen();
    EXPECT_TRUE(waitForFrames(display, window)) << demo.seen();
    EXPECT_TRUE(demo.quit()) << demo.seen();
    std::ifstream in(log);
    std::vector<int> asked;
    for (int interval; in >> interval;) asked.push_back(interval);
    return asked;
}

TEST(DemoVSync, OnAsksForTheDisplaysRefreshAndOffForNone) {
    // Adaptive first, where the driver has it, then every refresh.
    const std::vector<int> on = intervalsAsked("VSync = True\n");
    ASSERT_FALSE(on.empty());
    EXPECT_EQ(on.front(), -1);
    for (const int interval : on) EXPECT_NE(interval, 0);
    EXPECT_EQ(intervalsAsked("VSync = False\n"), std::vector<int>{0});
    EXPECT_EQ(intervalsAsked(""), on) << "on by default";
}

}  // namespace
