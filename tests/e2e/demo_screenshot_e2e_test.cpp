// The real ppldemo: F12 screenshots in the working directory, another map with --level, and
// its command line.

#include <gtest/gtest.h>

#include "tests/e2e/demo_support.h"

namespace {

using namespace demo_e2e;

const std::string stillCamera = smallWindow + "DemoMode = False\nShowFPS = False\n";

// Waits for a file to appear, up to a few seconds.
bool appears(const std::string& path) {
    for (int i = 0; i < 100; ++i) {
        if (std::filesystem::exists(path)) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

std::string textOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DemoScreenshot, F12SavesTheWindowUnderTheNextFreeNumber) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    // A file that is already there keeps its bytes and its number.
    DemoRun demo(display, stillCamera, {},
                 [](const RunDirectory& files) { files.write("run/screenshot-0002.png", "someone else's"); });
    ASSERT_TRUE(demo.files().ok()) << demo.files().error();
    const std::string window = display.waitForWindow("OpenGL", 30000);
    ASSERT_FALSE(window.empty()) << demo.errors();
    ASSERT_TRUE(waitForFrames(display, window)) << demo.errors();

    display.run("xdotool key F12");
    const std::string first = demo.files().file("run/screenshot-0001.png");
    ASSERT_TRUE(appears(first)) << demo.errors();
    std::this_thread::sleep_for(300ms);
    display.run("xdotool key F12");
    const std::string second = demo.files().file("run/screenshot-0003.png");
    ASSERT_TRUE(appears(second)) << demo.errors();
    EXPECT_EQ(textOf(demo.files().file("run/screenshot-0002.png")), "someone else's");

    for (const std::string& file : {first, second}) {
        Picture picture;
        ASSERT_EQ(loadImage(file.c_str(), picture.image), ImageOk) << file;
        EXPECT_EQ(picture.width(), 320);
        EXPECT_EQ(picture.height(), 240);
        EXPECT_EQ(picture.image.components, 3);
        EXPECT_GT(litShare(picture), 0.1) << "the lit level, as shown: " << file;
    }
    std::filesystem::copy_file(first, screenshotPath("f12"), std::filesystem::copy_options::overwrite_existing);
    // No temporary file is left beside them.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(demo.files().run()))
        files += entry.path().filename().string().rfind("screenshot-", 0) == 0;
    EXPECT_EQ(files, 3);

    display.run("xdotool key Escape");
    display.run("xdotool key Escape");
    EXPECT_EQ(demo.process().waitFor(20s), std::optional<int>(0)) << demo.errors();
}

// P takes the next path the driver can do, live, and says so; after the last comes the first.
TEST(DemoLightingPath, PCyclesThePathsTheDriverCanDo) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    DemoRun demo(display, stillCamera);
    ASSERT_TRUE(demo.files().ok()) << demo.files().error();
    const std::string window = display.waitForWindow("OpenGL", 30000);
    ASSERT_FALSE(window.empty()) << demo.errors();
    ASSERT_TRUE(waitForFrames(display, window)) << demo.errors();
    const Picture glsl = screenshot(display, window, "path-glsl");
    // On Mesa: glsl, fragment_shader, texture_env, glsl_full, and glsl again.
    for (const char* path : {"fragment_shader", "texture_env", "glsl_full", "glsl"}) {
        SCOPED_TRACE(path);
        display.run("xdotool key p");
        const std::string said = std::string("ppldemo: lighting path ") + path + " (chosen with P)\n";
        bool seen = false;
        for (int i = 0; i < 100 && !seen; ++i) {
            seen = demo.errors().find(said) != std::string::npos;
            if (!seen) std::this_thread::sleep_for(50ms);
        }
        EXPECT_TRUE(seen) << demo.errors();
        if (std::string(path) == "glsl_full") {
            std::this_thread::sleep_for(300ms);
            EXPECT_GT(litShare(screenshot(display, window, "path-glsl-full")), litShare(glsl))
                << "every surface lit, not only the highlights";
        }
    }
    display.run("xdotool key Escape");
    display.run("xdotool key Escape");
    EXPECT_EQ(demo.process().waitFor(20s), std::optional<int>(0)) << demo.errors();
}

TEST(DemoLevel, AnotherMapIsFlownThroughFromItsCentre) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    DemoRun demo(display, smallWindow + "DemoMode = True\nShowFPS = False\n", {}, nullptr,
                 {"--level", testing_paths::testdata("t3d/nist_worldgen_hallway.t3d")});
    ASSERT_TRUE(demo.files().ok()) << demo.files().error();
    const std::string window = display.waitForWindow("OpenGL", 30000);
    ASSERT_FALSE(window.empty()) << demo.errors();
    ASSERT_TRUE(waitForFrames(display, window)) << demo.errors();
    const Picture picture = screenshot(display, window, "level-hallway");
    ASSERT_TRUE(picture.ok());
    EXPECT_GT(litShare(picture), 0.3) << "the hall's walls, lit";
    // The tour lies outside the map, so it was left out: the camera starts in free flight at
    // the middle of the map, and Insert records that pose.
    display.run("xdotool key Insert s");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(pathDump(demo.files().file("run/path.pth")), "keys: 1\n0 0 0 0 0 0 0\n");
    display.run("xdotool key Escape");
    display.run("xdotool key Escape");
    EXPECT_EQ(demo.process().waitFor(20s), std::optional<int>(0)) << demo.errors();
}

struct CommandLineCase {
    const char* name;
    std::string arguments;
    int status;
    std::string message;
};

class DemoCommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(DemoCommandLine, HelpBadArgumentsAndNoDisplay) {
    const CommandLineCase& c = GetParam();
    std::string output;
    const std::string dir = testing_paths::makeTempDir();  // no demo.ini: the defaults
    // A demo that wrongly runs without a display is stopped after a while.
    const int status = testing_paths::runCommand(
        "cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout -k 2 20 '" +
            testing_paths::program("ppldemo") + "' " + c.arguments + " 2>&1",
        &output);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(status, c.status) << output;
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Cases, DemoCommandLine,
                         testing::Values(CommandLineCase{"help", "--help", 0, "usage: ppldemo [--level FILE]"},
                                         CommandLineCase{"unknown", "--frames 3", 2, "unknown argument '--frames'"},
                                         CommandLineCase{"levelWithoutFile", "--level", 2, "no file given to '--level'"},
                                         CommandLineCase{"stray", "level.t3d", 2, "unknown argument 'level.t3d'"},
                                         CommandLineCase{"badLighting", "--lighting glow", 2,
                                                         "--lighting takes auto|glsl|glsl_full|fragment_shader|"
                                                         "register_combiners|texture_env, not 'glow'"},
                                         CommandLineCase{"lightingWithoutPath", "--lighting", 2,
                                                         "no path given to '--lighting'"},
                                         // Not a window nobody sees, running for ever.
                                         CommandLineCase{"noDisplay", "", 1, "no display to show the window on"}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
