// The real ppldemo on drivers older than OpenGL 2.1 (Mesa's version override), on one that
// gives no context at all, and its exit status whenever it could not run.

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/demo_support.h"

namespace {

using namespace demo_e2e;

struct OldDriver {
    const char* name;
    const char* version;  // MESA_GL_VERSION_OVERRIDE
    const char* path;     // auto's choice there
    const char* reason;   // the start of its reason, after the path's name
};

class DemoOnOldDriver : public testing::TestWithParam<OldDriver> {};

// The driver refuses the 2.1 request; the next one gets its own version, auto's path draws
// the level and the demo quits as usual.
TEST_P(DemoOnOldDriver, DrawsTheLevelWithAutosPath) {
    const OldDriver& driver = GetParam();
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    DemoRun demo(display, smallWindow + "DemoMode = False\n", {{"MESA_GL_VERSION_OVERRIDE", driver.version}}, nullptr,
                 stillScene);
    ASSERT_TRUE(demo.files().ok()) << demo.files().error();
    const std::string id = demo.window();
    ASSERT_FALSE(id.empty()) << demo.seen();
    const Picture picture = waitForPicture(display, id, std::string("old-driver-") + driver.name,
                                           [](const Picture& p) { return litShare(p) > 0.3; });
    EXPECT_GT(litShare(picture), 0.3) << demo.seen();
    EXPECT_NE(demo.errors().find(std::string("ppldemo: lighting path ") + driver.path + " (" + driver.reason),
              std::string::npos)
        << demo.seen();
    EXPECT_TRUE(demo.quit()) << demo.seen();
}

INSTANTIATE_TEST_SUITE_P(
    Versions, DemoOnOldDriver,
    testing::Values(OldDriver{"gl13", "1.3", "fragment_shader", "GLSL not offered: OpenGL 1.3 (GL_VERSION \"1.3 "},
                    OldDriver{"gl15", "1.5", "fragment_shader", "GLSL not offered: OpenGL 1.5 (GL_VERSION \"1.5 "},
                    OldDriver{"gl20", "2.0", "glsl", "GLSL programs linked (OpenGL 2.0, GLSL "}),
    [](const auto& row) { return std::string(row.param.name); });

// Context = in demo.ini asks for a core or ES context, and --context beats it: the GLSL path
// draws the level there and says so, P cycles the paths that run, the combiner paths do not.
TEST(DemoOnCoreAndEsContexts, DrawsTheLevelWithTheGlslPath) {
    struct Case {
        const char* name;
        const char* ini;
        std::vector<std::string> arguments;
        const char* context;
    };
    const Case cases[] = {
        {"core", "Context = core\n", stillScene, "OpenGL 4.5 core-profile context"},
        {"es", "Context = core\n", {"--fixed-step", "0", "--context", "es"}, "OpenGL ES 3.2 context"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XDisplay display;
        ASSERT_TRUE(display.ok()) << display.error();
        DemoRun demo(display, smallWindow + "DemoMode = False\n" + c.ini, {}, nullptr, c.arguments);
        ASSERT_TRUE(demo.files().ok()) << demo.files().error();
        const std::string id = demo.window();
        ASSERT_FALSE(id.empty()) << demo.seen();
        const Picture picture = waitForPicture(display, id, std::string("context-") + c.name,
                                               [](const Picture& p) { return litShare(p) > 0.3; });
        EXPECT_GT(litShare(picture), 0.3) << demo.seen();
        EXPECT_NE(demo.errors().find(std::string("ppldemo: lighting path glsl (GLSL programs linked (")),
                  std::string::npos)
            << demo.seen();
        EXPECT_NE(demo.errors().find(c.context), std::string::npos) << demo.seen();
        EXPECT_TRUE(demo.quit()) << demo.seen();
    }
}

// A driver that gives no context for any request: each request is named with SDL's error
// for it, on standard error and in a box, and the demo fails once the box is answered.
TEST(DemoWithoutContext, NamesEveryRequestInTheBoxAndFails) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    DemoRun demo(display, smallWindow, {{"SDL_OPENGL_LIBRARY", testing_paths::glRefusingContexts()}});
    ASSERT_TRUE(demo.files().ok()) << demo.files().error();
    const std::string box = boxWindow(display, "The demo cannot start");
    ASSERT_FALSE(box.empty()) << demo.seen();
    waitForPicture(display, box, "no-context-box", [](const Picture& p) { return litShare(p) > 0; });
    EXPECT_EQ(demo.errors(),
              "ppldemo: no OpenGL context: SDL's x11 video driver refused each request:\n"
              "  OpenGL 2.1 or later, compatibility profile: Could not create GL context\n"
              "  OpenGL 1.0 or later, no profile named: Could not create GL context\n");
    EXPECT_FALSE(demo.process().waitFor(500ms).has_value()) << "waits for the box";
    display.run("xdotool key --window " + box + " Return");
    EXPECT_EQ(demo.process().waitFor(Patience), std::optional<int>(1)) << demo.seen();
}

// Where no box can show, the same lines, and the failure at once.
TEST(DemoWithoutContext, WithoutABoxTheLinesAndTheFailure) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    // Mesa's EGL refuses every request for a version below 1.0 (its GLX ends the process).
    DemoRun demo(display, smallWindow, {{"SDL_VIDEODRIVER", "offscreen"}, {"MESA_GL_VERSION_OVERRIDE", "0.9"}});
    ASSERT_TRUE(demo.files().ok()) << demo.files().error();
    EXPECT_EQ(demo.process().waitFor(Patience), std::optional<int>(1)) << demo.seen();
    const std::string eglRefusal =
        "Could not create EGL context (call to eglCreateContext failed, reporting an error of EGL_BAD_MATCH)";
    EXPECT_EQ(demo.errors(),
              "ppldemo: no OpenGL context: SDL's offscreen video driver refused each request:\n"
              "  OpenGL 2.1 or later, compatibility profile: " +
                  eglRefusal + "\n  OpenGL 1.0 or later, no profile named: " + eglRefusal + "\n");
}

// GLX hands out an entry point for any name; on GL 1.1 without GL_EXT_texture3D the core
// glTexImage3D is no 3D texture support: the box names the extension, and the demo fails.
// (Mesa cannot hide the extension alone: the string then also lacks its other always-on ones.)
TEST(DemoMissingExtensions, ThreeDTexturesOnAnOpenGl11DriverWithoutTheExtension) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    DemoRun demo(display, smallWindow,
                 {{"MESA_GL_VERSION_OVERRIDE", "1.1"}, {"MESA_EXTENSION_OVERRIDE", "-GL_EXT_texture3D"}});
    ASSERT_TRUE(demo.files().ok()) << demo.files().error();
    const std::string box = boxWindow(display, "Missing extensions");
    ASSERT_FALSE(box.empty()) << demo.seen();
    EXPECT_TRUE(saysSoon(demo, "\nGL_EXT_texture3D\n")) << demo.seen();
    display.run("xdotool key --window " + box + " Return");
    EXPECT_EQ(demo.process().waitFor(Patience), std::optional<int>(1)) << demo.seen();
}

// The same driver with the extension listed runs.
TEST(DemoMissingExtensions, AnOpenGl11DriverListingEveryRequiredExtensionRuns) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    DemoRun demo(display, smallWindow + "DemoMode = False\n", {{"MESA_GL_VERSION_OVERRIDE", "1.1"}}, nullptr,
                 stillScene);
    ASSERT_TRUE(demo.files().ok()) << demo.files().error();
    const std::string id = demo.window();
    ASSERT_FALSE(id.empty()) << demo.seen();
    EXPECT_TRUE(waitForFrames(display, id)) << demo.seen();
    EXPECT_EQ(demo.errors().find("Missing extensions"), std::string::npos) << demo.seen();
    EXPECT_TRUE(demo.quit()) << demo.seen();
}

}  // namespace
