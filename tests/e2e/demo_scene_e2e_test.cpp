// The real ppldemo drawing the scene, driven by injected keys: frames, moving lights, the
// overlay texts, demo mode, the camera-path keys, and a start without a required extension.

#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "app/camera_path.h"
#include "tests/e2e/demo_support.h"

namespace {

using namespace demo_e2e;

// Still camera at the start pose, counter on, report off.
const std::string stillCamera = smallWindow + "DemoMode = False\n";

class DemoScene : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display.ok()) << display.error(); }

    // Starts the demo and waits for its window and a few frames.
    void start(const std::optional<std::string>& demoIni, ChildProcess::Environment environment = {},
               const std::function<void(const RunDirectory&)>& prepare = nullptr) {
        demo = std::make_unique<DemoRun>(display, demoIni, environment, prepare);
        ASSERT_TRUE(demo->files().ok()) << demo->files().error();
        window = display.waitForWindow("OpenGL", 30000);
        ASSERT_FALSE(window.empty()) << demo->errors();
        ASSERT_TRUE(waitForFrames(display, window)) << demo->errors();
    }
    void key(const std::string& keys) const {
        display.run("xdotool key " + keys);
        std::this_thread::sleep_for(300ms);
    }
    std::string pathFile() const { return demo->files().file("run/path.pth"); }
    // Saves the path with S and reads it back.
    CameraPath savedPath() const {
        key("s");
        CameraPath path;
        path.load(pathFile().c_str());
        return path;
    }
    void quit() {
        key("Escape");  // leaves mouse look
        display.run("xdotool key Escape");
        EXPECT_EQ(demo->process().waitFor(20s), std::optional<int>(0)) << demo->errors();
    }

    XDisplay display;
    std::unique_ptr<DemoRun> demo;
    std::string window;
};

bool samePose(const PathKey& a, const PathKey& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(DemoScene, DrawsFramesAndThePictureChangesAsTheLightsMove) {
    start(stillCamera + "ShowFPS = False\n");
    const Picture first = screenshot(display, window, "lights-first");
    std::this_thread::sleep_for(1s);
    const Picture second = screenshot(display, window, "lights-second");
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_GT(litShare(first), 0.1);
    EXPECT_GT(changedShare(first, second, 0, 0, 320, 240), 0.02) << "the lights wander and pulse";
    quit();
}

TEST_F(DemoScene, SpaceAndIToggleTheTexts) {
    start(stillCamera + "ShowFPS = True\nShowInfo = False\n");
    const Picture counterOn = screenshot(display, window, "texts-counter");
    key("space");
    const Picture none = screenshot(display, window, "texts-none");
    key("i");
    const Picture reportOn = screenshot(display, window, "texts-report");
    ASSERT_TRUE(counterOn.ok() && none.ok() && reportOn.ok());
    // The counter's digits stand at (0.02, 0.02), 0.03 of the window each way; the report
    // fills the lower part from 0.71. The glyphs are white, greyed by filtering at this size.
    const double counterWith = brightShare(counterOn, 6, 5, 36, 12, 120);
    const double counterWithout = brightShare(none, 6, 5, 36, 12, 120);
    EXPECT_GT(counterWith, counterWithout + 0.05) << counterWith << " " << counterWithout;
    const double reportWith = brightShare(reportOn, 6, 170, 272, 238, 120);
    const double reportWithout = brightShare(none, 6, 170, 272, 238, 120);
    EXPECT_GT(reportWith, reportWithout + 0.05) << reportWith << " " << reportWithout;
    quit();
}

TEST_F(DemoScene, DTogglesDemoMode) {
    start(smallWindow + "DemoMode = True\n");
    // Playing the tour: the camera moves by itself.
    key("Insert");
    std::this_thread::sleep_for(500ms);
    key("Insert");
    key("d");
    key("Insert");
    std::this_thread::sleep_for(500ms);
    key("Insert");
    const CameraPath recorded = savedPath();
    ASSERT_GT(recorded.count(), 4) << pathDump(pathFile());
    const int n = recorded.count();
    EXPECT_FALSE(samePose(recorded.key(n - 4), recorded.key(n - 3))) << "moving along the tour";
    EXPECT_TRUE(samePose(recorded.key(n - 2), recorded.key(n - 1))) << "free flight, no key held";
    quit();
}

TEST_F(DemoScene, PathKeysRecordSaveReloadAndClear) {
    start(stillCamera, {}, [](const RunDirectory& files) { files.remove("run/path.pth"); });
    key("Insert");
    display.run("xdotool keydown Up");
    std::this_thread::sleep_for(300ms);
    display.run("xdotool keyup Up");
    key("Insert");
    key("s");
    const std::string twoKeys = pathDump(pathFile());
    EXPECT_EQ(twoKeys.substr(0, 8), "keys: 2\n") << twoKeys;
    EXPECT_NE(twoKeys.find("\n0 0 0 0 0 0 0\n"), std::string::npos) << "the start pose first: " << twoKeys;
    CameraPath saved;
    ASSERT_TRUE(saved.load(pathFile().c_str()));
    ASSERT_EQ(saved.count(), 2);
    EXPECT_GT(saved.key(1).z, 0.0f) << "Up flies forward, along +z at the start pose";

    key("c");
    key("s");
    EXPECT_EQ(pathDump(pathFile()), "keys: 0\n");

    // O reads the file again, replacing what the demo holds; S then writes exactly that.
    CameraPath outside;
    outside.addKey(1, 2, 3, 4, 5, 6);
    outside.addKey(-10, 20.5f, 300, 370, -90, 0.25f);
    outside.addKey(7, 8, 9, 0, 0, 0);
    ASSERT_TRUE(outside.save(pathFile().c_str()));
    const std::string threeKeys = pathDump(pathFile());
    key("o");
    key("s");
    EXPECT_EQ(pathDump(pathFile()), threeKeys);
    quit();
}

TEST_F(DemoScene, AKeyReleasedWhileAltIsHeldStopsTheCamera) {
    start(stillCamera);
    display.run("xdotool keydown Up");
    std::this_thread::sleep_for(200ms);
    display.run("xdotool keydown Alt_L");
    display.run("xdotool keyup Up");
    display.run("xdotool keyup Alt_L");
    std::this_thread::sleep_for(200ms);
    key("Insert");
    std::this_thread::sleep_for(500ms);
    key("Insert");
    const CameraPath path = savedPath();
    ASSERT_GE(path.count(), 2);
    EXPECT_TRUE(samePose(path.key(path.count() - 2), path.key(path.count() - 1))) << pathDump(pathFile());
    quit();
}

TEST_F(DemoScene, LosingTheFocusReleasesEveryKey) {
    start(stillCamera, {}, [](const RunDirectory& files) { files.remove("run/path.pth"); });
    ASSERT_TRUE(waitForFocus(display, window));
    // Up is held when the focus goes; its release reaches another window. The camera must
    // stop at once, not fly on (500 units a second) until the focus comes back.
    display.run("xdotool keydown Up");
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(focusElsewhere(display));
    display.run("xdotool keyup Up");
    std::this_thread::sleep_for(1500ms);
    display.run("xdotool windowfocus " + window);
    ASSERT_TRUE(waitForFocus(display, window));
    key("Insert");
    const CameraPath path = savedPath();
    ASSERT_EQ(path.count(), 1);
    EXPECT_GT(path.key(0).z, 0.0f);
    EXPECT_LT(path.key(0).z, 400.0f) << "flew on while the focus was away";
    quit();
}

TEST_F(DemoScene, AnEmptyLevelStillShowsLightsAndTextAndFliesFreely) {
    start(stillCamera + "ShowLights = True\n", {}, [](const RunDirectory& files) {
        files.remove("run/testbana2.t3d");
        files.remove("run/path.pth");
    });
    const Picture picture = screenshot(display, window, "empty-level");
    ASSERT_TRUE(picture.ok());
    EXPECT_GT(litShare(picture), 0.002) << "light sprites";
    // The message line under the counter, at y 0.06 to 0.08.
    EXPECT_GT(brightShare(picture, 6, 14, 300, 19, 120), 0.05) << "the level message";
    key("Insert");
    display.run("xdotool keydown Up");
    std::this_thread::sleep_for(300ms);
    display.run("xdotool keyup Up");
    key("Insert");
    const CameraPath path = savedPath();
    ASSERT_EQ(path.count(), 2);
    EXPECT_GT(path.key(1).z, 100.0f) << "no walls to stop the camera";
    quit();
}

// The box of a window other than the demo's, found by its title.
std::string boxWindow(const XDisplay& display, const std::string& title, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 100) {
        std::string id;
        display.run("xwininfo -root -tree | awk '/\"" + title + "\"/{print $1; exit}'", &id);
        if (!id.empty()) return id.substr(0, id.find('\n'));
        std::this_thread::sleep_for(100ms);
    }
    return {};
}

TEST_F(DemoScene, AMissingRequiredExtensionShowsTheBoxAndClosesWithoutDrawing) {
    const std::string audio = testing_paths::makeTempDir() + "/audio.raw";
    demo = std::make_unique<DemoRun>(display,
                                     "StartupFullscreen = False\nWidth = 800\nHeight = 600\nPlayMusic = True\n",
                                     ChildProcess::Environment{{"MESA_EXTENSION_OVERRIDE", "-GL_EXT_texture_env_dot3"},
                                                               {"SDL_AUDIODRIVER", "disk"},
                                                               {"SDL_DISKAUDIOFILE", audio}});
    const std::string box = boxWindow(display, "Missing extensions", 30000);
    ASSERT_FALSE(box.empty()) << demo->errors();
    std::this_thread::sleep_for(500ms);
    screenshot(display, box, "missing-extensions-box");
    const std::string id = display.waitForWindow("OpenGL", 2000);
    if (!id.empty()) {
        const Picture demoWindow = screenshot(display, id, "missing-extensions-window");
        ASSERT_TRUE(demoWindow.ok());
        EXPECT_EQ(litShare(demoWindow), 0.0) << "no frame was drawn";
    }
    EXPECT_FALSE(demo->process().waitFor(500ms).has_value()) << "waits for the box";
    display.run("xdotool key --window " + box + " Return");
    EXPECT_EQ(demo->process().waitFor(20s), std::optional<int>(0)) << demo->errors();
    EXPECT_EQ(demo->errors(),
              "ppldemo: Missing extensions:\n"
              "The following required OpenGL extensions isn't supported by the graphic card and driver you're "
              "using:\n\nGL_EXT_texture_env_dot3\n\nThis application will now exit.\n");
    EXPECT_FALSE(std::filesystem::exists(audio)) << "no audio device was opened";
    std::filesystem::remove_all(std::filesystem::path(audio).parent_path());
}

// SDL would centre the box over the window, and a window 100 pixels wide at the screen's
// corner put most of it off the screen.
TEST_F(DemoScene, TheMissingExtensionsBoxStaysOnTheScreenBesideANarrowWindow) {
    const ChildProcess::Environment noDot3{{"MESA_EXTENSION_OVERRIDE", "-GL_EXT_texture_env_dot3"}};
    demo = std::make_unique<DemoRun>(display, "StartupFullscreen = False\nWidth = 100\nHeight = 60\n", noDot3);
    const std::string box = boxWindow(display, "Missing extensions", 30000);
    ASSERT_FALSE(box.empty()) << demo->errors();
    // Placed once it is mapped: poll until it has a size.
    std::string info;
    int x = 0, y = 0, width = 0, height = 0;
    for (int i = 0; i < 100 && width <= 1; ++i) {
        display.run("xwininfo -id " + box, &info);
        std::smatch m;
        const auto field = [&](const char* label) {
            return std::regex_search(info, m, std::regex(std::string(label) + ":\\s+(-?\\d+)")) ? std::stoi(m[1]) : 0;
        };
        x = field("Absolute upper-left X");
        y = field("Absolute upper-left Y");
        width = field("Width");
        height = field("Height");
        std::this_thread::sleep_for(50ms);
    }
    screenshot(display, box, "missing-extensions-box-narrow-window");
    EXPECT_GT(width, 100) << info;
    EXPECT_GE(x, 0) << info;
    EXPECT_GE(y, 0) << info;
    EXPECT_LE(x + width, 1024) << info;
    EXPECT_LE(y + height, 768) << info;
    display.run("xdotool key --window " + box + " Return");
    EXPECT_EQ(demo->process().waitFor(20s), std::optional<int>(0)) << demo->errors();
}

}  // namespace
