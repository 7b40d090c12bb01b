// The real ppldemo where its tree build cannot have threads, and with a level too complex to
// build: it draws, says what it could not use, and quits as usual.

#include <gtest/gtest.h>

#include "tests/e2e/demo_support.h"
#include "tests/support/generated_levels.h"
#include "tests/support/level_files.h"

namespace {

using namespace demo_e2e;

// Every thread's stack asks for 4 GB of the 2 GB of address space left: none of the tree
// build's threads can start (Mesa draws on the calling thread alone, well within the rest).
TEST(DemoLimits, ATreeBuildWhoseThreadsCannotStartStillBuildsTheLevel) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    const std::vector<std::string> launcher = {"/bin/sh", "-c",
                                               "ulimit -s 4194304 && ulimit -v 2000000 && exec \"$0\" \"$@\""};
    DemoRun demo(display, smallWindow, {{"LP_NUM_THREADS", "0"}}, nullptr, stillScene, launcher);
    ASSERT_TRUE(demo.files().ok()) << demo.files().error();
    const std::string id = demo.window();
    ASSERT_FALSE(id.empty()) << demo.seen();
    EXPECT_TRUE(waitForFrames(display, id)) << demo.seen();
    const std::string errors = demo.errors();
    EXPECT_EQ(errors.find("cannot be used"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("terminate called"), std::string::npos) << errors;
    EXPECT_TRUE(demo.quit()) << demo.seen();
}

TEST(DemoLimits, ALevelTooComplexToBuildIsNamedAndTheLightsFlyOn) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    const std::string dir = testing_paths::makeTempDir();
    const std::string level = dir + "/crossing.t3d";
    ASSERT_TRUE(level_files::write(level, generated_levels::crossingTriangles(1000, 12)));
    std::vector<std::string> arguments = stillScene;
    arguments.insert(arguments.end(), {"--level", level});
    {
        DemoRun demo(display, smallWindow, {}, nullptr, arguments);
        ASSERT_TRUE(demo.files().ok()) << demo.files().error();
        const std::string id = demo.window();
        ASSERT_FALSE(id.empty()) << demo.seen();
        EXPECT_TRUE(saysSoon(demo, "ppldemo: the level " + level + " cannot be used: the level is too complex: "))
            << demo.seen();
        EXPECT_TRUE(waitForFrames(display, id)) << demo.seen();
        EXPECT_TRUE(demo.quit()) << demo.seen();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
