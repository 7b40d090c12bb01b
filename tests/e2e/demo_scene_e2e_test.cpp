// The real ppldemo drawing the scene, driven by injected keys: frames, moving lights, the
// overlay texts, demo mode, the camera-path keys, and a start without a required extension.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <thread>

#include "app/camera_path.h"
#include "tests/e2e/demo_support.h"

namespace {

using namespace demo_e2e;

// Still camera at the start pose, counter on, report off.
const std::string stillCamera = smallWindow + "DemoMode = False\n";

class DemoScene : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display.ok()) << display.error(); }

    // Starts the demo and waits for its window and a drawn frame.
    void start(const std::optional<std::string>& demoIni, ChildProcess::Environment environment = {},
               const std::function<void(const RunDirectory&)>& prepare = nullptr,
               const std::vector<std::string>& arguments = {}) {
        demo = std::make_unique<DemoRun>(display, demoIni, environment, prepare, arguments);
        ASSERT_TRUE(demo->files().ok()) << demo->files().error();
        window = demo->window();
        ASSERT_FALSE(window.empty()) << demo->seen();
        ASSERT_TRUE(waitForFrames(display, window)) << demo->seen();
    }
    void key(const std::string& keys) const { demo->key(keys); }
    // Waits until the demo has drawn frames after every input sent so far: two new pictures
    // (the lights move by the clock in these runs).
    void framesPass() const {
        int seen = 0;
        ASSERT_TRUE(waitForNewFrames(display, window, 2, &seen)) << seen << " new frames; " << demo->seen();
    }
    std::string pathFile() const { return demo->files().file("run/path.pth"); }
    // Saves the path with S and waits for the new file.
    void save() const {
        const ino_t before = fileIdentity(pathFile());
        key("s");
        EXPECT_TRUE(waitForNewFile(pathFile(), before)) << demo->seen();
    }
    // The path saved, read back.
    CameraPath savedPath() const {
        save();
        CameraPath path;
        path.load(pathFile().c_str());
        return path;
    }
    // The same, as `ppltool path dump` shows it.
    std::string savedDump() const {
        save();
        return pathDump(pathFile());
    }
    void quit() { EXPECT_TRUE(demo->quit()) << demo->seen(); }

    XDisplay display;
    std::unique_ptr<DemoRun> demo;
    std::string window;
};

bool samePose(const PathKey& a, const PathKey& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(DemoScene, DrawsFramesAndThePictureChangesAsTheLightsMove) {
    start(stillCamera + "ShowFPS = False\n");
    // The picture differs from one moment to the next; how much depends on how far the
    // lights moved in between, so the test waits until they have moved far enough.
    const Picture first = screenshot(display, window, "lights-first");
    ASSERT_TRUE(first.ok());
    const Picture second = waitForPicture(display, window, "lights-second", [&](const Picture& p) {
        return changedShare(first, p, 0, 0, 320, 240) > 0.02;
    });
    EXPECT_GT(changedShare(first, second, 0, 0, 320, 240), 0.02) << "the lights wander and pulse";
    quit();
}

TEST_F(DemoScene, SpaceAndIToggleTheTexts) {
    start(stillCamera + "ShowFPS = True\nShowInfo = False\n");
    // The counter's digits stand at (0.02, 0.02), 0.03 of the window each way; the report
    // fills the lower part from 0.71. The glyphs are white, greyed by filtering at this size.
    const auto counter = [](const Picture& p) { return brightShare(p, 6, 5, 36, 12, 120); };
    const auto report = [](const Picture& p) { return brightShare(p, 6, 170, 272, 238, 120); };
    // The counter shows once the frame times have been counted for a while.
    const Picture counterOn =
        waitForPicture(display, window, "texts-counter", [&](const Picture& p) { return counter(p) > 0.05; });
    key("space");
    const Picture none = waitForPicture(display, window, "texts-none",
                                        [&](const Picture& p) { return counter(p) < counter(counterOn) - 0.05; });
    key("i");
    const Picture reportOn = waitForPicture(display, window, "texts-report",
                                            [&](const Picture& p) { return report(p) > report(none) + 0.05; });
    ASSERT_TRUE(counterOn.ok() && none.ok() && reportOn.ok());
    EXPECT_GT(counter(counterOn), counter(none) + 0.05) << counter(counterOn) << " " << counter(none);
    EXPECT_GT(report(reportOn), report(none) + 0.05) << report(reportOn) << " " << report(none);
    quit();
}

TEST_F(DemoScene, DTogglesDemoMode) {
    start(smallWindow + "DemoMode = True\n");
    // Playing the tour: the camera moves by itself.
    key("Insert");
    framesPass();
    key("Insert d Insert");
    framesPass();
    key("Insert");
    const CameraPath recorded = savedPath();
    ASSERT_GT(recorded.count(), 4) << pathDump(pathFile());
    const int n = recorded.count();
    EXPECT_FALSE(samePose(recorded.key(n - 4), recorded.key(n - 3))) << "moving along the tour";
    EXPECT_TRUE(samePose(recorded.key(n - 2), recorded.key(n - 1))) << "free flight, no key held";
    quit();
}

// A second a frame: the tour moves on by half a key in every frame, whatever time it took,
// so every pose the camera takes is the tour's at a whole number of half keys.
TEST_F(DemoScene, AFixedStepMovesTheTourByFramesNotByTheClock) {
    start(smallWindow + "DemoMode = True\n", {}, nullptr, {"--fixed-step", "1000"});
    CameraPath tour;
    ASSERT_TRUE(tour.load(pathFile().c_str()));
    ASSERT_GT(tour.count(), 1);
    framesPass();
    key("Insert");
    const CameraPath recorded = savedPath();
    ASSERT_EQ(recorded.count(), tour.count() + 1);
    const PathKey& pose = recorded.key(tour.count());
    int halfKeys = -1;
    for (int k = 0; k < 2 * tour.count() && halfKeys < 0; ++k)
        if (samePose(tour.sample(float(k) * 0.5f), pose)) halfKeys = k;
    EXPECT_GT(halfKeys, 0) << "not at a half key past the start: " << pathDump(pathFile());
    quit();
}

TEST_F(DemoScene, PathKeysRecordSaveReloadAndClear) {
    start(stillCamera, {}, [](const RunDirectory& files) { files.remove("run/path.pth"); });
    key("Insert");
    display.run("xdotool keydown Up");
    framesPass();
    display.run("xdotool keyup Up");
    key("Insert");
    const std::string twoKeys = savedDump();
    EXPECT_EQ(twoKeys.substr(0, 8), "keys: 2\n") << twoKeys;
    EXPECT_NE(twoKeys.find("\n0 0 0 0 0 0 0\n"), std::string::npos) << "the start pose first: " << twoKeys;
    CameraPath saved;
    ASSERT_TRUE(saved.load(pathFile().c_str()));
    ASSERT_EQ(saved.count(), 2);
    EXPECT_GT(saved.key(1).z, 0.0f) << "Up flies forward, along +z at the start pose";

    key("c");
    EXPECT_EQ(savedDump(), "keys: 0\n");

    // O reads the file again, replacing what the demo holds; S then writes exactly that.
    CameraPath outside;
    outside.addKey(1, 2, 3, 4, 5, 6);
    outside.addKey(-10, 20.5f, 300, 370, -90, 0.25f);
    outside.addKey(7, 8, 9, 0, 0, 0);
    ASSERT_TRUE(outside.save(pathFile().c_str()));
    const std::string threeKeys = pathDump(pathFile());
    key("o");
    EXPECT_EQ(savedDump(), threeKeys);
    quit();
}

TEST_F(DemoScene, AKeyReleasedWhileAltIsHeldStopsTheCamera) {
    start(stillCamera);
    display.run("xdotool keydown Up");
    framesPass();
    display.run("xdotool keydown Alt_L");
    display.run("xdotool keyup Up");
    display.run("xdotool keyup Alt_L");
    key("Insert");
    // Frames after both keys: a camera still flying would have moved in them.
    framesPass();
    key("Insert");
    const CameraPath path = savedPath();
    ASSERT_GE(path.count(), 2);
    EXPECT_TRUE(samePose(path.key(path.count() - 2), path.key(path.count() - 1))) << pathDump(pathFile());
    quit();
}

// Enter with Up held: back at the start pose and at rest, however long Up stays down (with
// its auto-repeat); released and pressed again, Up flies once more.
TEST_F(DemoScene, EnterPutsTheCameraAtRestAtTheStartPose) {
    start(stillCamera, {}, [](const RunDirectory& files) { files.remove("run/path.pth"); });
    display.run("xdotool keydown Up");
    framesPass();
    display.run("xdotool keydown Return");
    framesPass();
    display.run("xdotool keyup Return");
    framesPass();  // Up still held: a camera that flew on would be away by now
    key("Insert");
    display.run("xdotool keyup Up");
    display.run("xdotool keydown Up");
    framesPass();
    display.run("xdotool keyup Up");
    key("Insert");
    const CameraPath path = savedPath();
    ASSERT_EQ(path.count(), 2) << pathDump(pathFile());
    EXPECT_TRUE(samePose(path.key(0), PathKey{})) << pathDump(pathFile());
    EXPECT_GT(path.key(1).z, 0.0f) << "pressed again, Up flies: " << pathDump(pathFile());
    quit();
}

TEST_F(DemoScene, LosingTheFocusReleasesEveryKey) {
    start(stillCamera, {}, [](const RunDirectory& files) { files.remove("run/path.pth"); });
    // Up is held when the focus goes; its release reaches another window. The camera must
    // stop at once, not fly on (500 units a second) until the focus comes back. It flies by
    // the clock, so the test measures how long the key was held and how long the focus was
    // away: flying on would add all the time away.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point pressed = Clock::now();
    display.run("xdotool keydown Up");
    framesPass();  // flying
    ASSERT_TRUE(focusElsewhere(display));
    const Clock::time_point away = Clock::now();
    display.run("xdotool keyup Up");
    // The time for the fault to show, if there is one.
    constexpr auto TimeAway = 3s;
    std::this_thread::sleep_for(TimeAway);
    framesPass();  // drawn while away: flying on would have moved the camera in them
    display.run("xdotool windowfocus " + window);
    ASSERT_TRUE(waitForFocus(display, window)) << "focused: " << focusedWindow(display);
    key("Insert");
    const CameraPath path = savedPath();
    ASSERT_EQ(path.count(), 1);
    const double held = std::chrono::duration<double>(away - pressed).count();
    EXPECT_GT(path.key(0).z, 0.0f);
    // A second on top of the time held: room for a late focus change, far below what
    // flying on adds.
    EXPECT_LT(path.key(0).z, 500 * (held + 1))
        << "flew on while the focus was away; Up was held for " << held << " s";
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
    // Up held until a pose recorded on the way lies 100 units on: no walls stop the camera.
    display.run("xdotool keydown Up");
    CameraPath path;
    const bool flown = pollUntil(
        [&] {
            key("Insert");
            path = savedPath();
            return path.count() >= 2 && path.key(path.count() - 1).z > 100.0f;
        },
        Patience, 200ms);
    display.run("xdotool keyup Up");
    ASSERT_GE(path.count(), 2);
    EXPECT_TRUE(flown) << "the camera got to z " << path.key(path.count() - 1).z << "; " << demo->seen();
    EXPECT_LT(path.key(0).z, 1.0f) << "recorded at the start pose";
    quit();
}

// Without GLSL (an OpenGL 1.5 context) and without the dot3 texture environment no path can run.
TEST_F(DemoScene, AMissingRequiredExtensionShowsTheBoxAndFailsWithoutDrawing) {
    const std::string audio = testing_paths::makeTempDir() + "/audio.raw";
    demo = std::make_unique<DemoRun>(display,
                                     "StartupFullscreen = False\nWidth = 800\nHeight = 600\nPlayMusic = True\n",
                                     ChildProcess::Environment{{"MESA_EXTENSION_OVERRIDE", "-GL_EXT_texture_env_dot3"},
                                                               {"MESA_GL_VERSION_OVERRIDE", "1.5"},
                                                               {"SDL_AUDIODRIVER", "disk"},
                                                               {"SDL_DISKAUDIOFILE", audio}});
    const std::string box = boxWindow(display, "Missing extensions");
    ASSERT_FALSE(box.empty()) << demo->seen();
    // For people to look at: the box once it is drawn.
    waitForPicture(display, box, "missing-extensions-box", [](const Picture& p) { return litShare(p) > 0; });
    // The window was shown before the box.
    const std::string id = display.waitForWindow("OpenGL", 1000);
    ASSERT_FALSE(id.empty()) << demo->seen();
    const Picture demoWindow = screenshot(display, id, "missing-extensions-window");
    ASSERT_TRUE(demoWindow.ok());
    EXPECT_EQ(litShare(demoWindow), 0.0) << "no frame was drawn";
    // The box is up, so the demo runs: it waits for the box to be answered.
    EXPECT_FALSE(demo->process().waitFor(500ms).has_value()) << "waits for the box";
    display.run("xdotool key --window " + box + " Return");
    EXPECT_EQ(demo->process().waitFor(Patience), std::optional<int>(1)) << "a demo that could not run fails; "
                                                                         << demo->seen();
    EXPECT_EQ(demo->errors(),
              "ppldemo: Missing extensions:\n"
              "The following required OpenGL extensions isn't supported by the graphic card and driver you're "
              "using:\n\nGL_EXT_texture_env_dot3\nGLSL not offered: OpenGL 1.5 (GL_VERSION \"1.5 Mesa 22.3.6\"), GLSL "
              "needs 2.0\n\nThis application will now exit.\n");
    EXPECT_FALSE(std::filesystem::exists(audio)) << "no audio device was opened";
    std::filesystem::remove_all(std::filesystem::path(audio).parent_path());
}

// SDL would centre the box over the window, and a window 100 pixels wide at the screen's
// corner put most of it off the screen.
TEST_F(DemoScene, TheMissingExtensionsBoxStaysOnTheScreenBesideANarrowWindow) {
    const ChildProcess::Environment noDot3{{"MESA_EXTENSION_OVERRIDE", "-GL_EXT_texture_env_dot3"},
                                           {"MESA_GL_VERSION_OVERRIDE", "1.5"}};
    demo = std::make_unique<DemoRun>(display, "StartupFullscreen = False\nWidth = 100\nHeight = 60\n", noDot3);
    const std::string box = boxWindow(display, "Missing extensions");
    ASSERT_FALSE(box.empty()) << demo->seen();
    // Placed once it is mapped: poll until it has a size.
    std::string info;
    int x = 0, y = 0, width = 0, height = 0;
    pollUntil([&] {
        display.run("xwininfo -id " + box, &info);
        std::smatch m;
        const auto field = [&](const char* label) {
            return std::regex_search(info, m, std::regex(std::string(label) + ":\\s+(-?\\d+)")) ? std::stoi(m[1]) : 0;
        };
        x = field("Absolute upper-left X");
        y = field("Absolute upper-left Y");
        width = field("Width");
        height = field("Height");
        return width > 1;
    });
    screenshot(display, box, "missing-extensions-box-narrow-window");
    EXPECT_GT(width, 100) << info;
    EXPECT_GE(x, 0) << info;
    EXPECT_GE(y, 0) << info;
    EXPECT_LE(x + width, 1024) << info;
    EXPECT_LE(y + height, 768) << info;
    display.run("xdotool key --window " + box + " Return");
    EXPECT_EQ(demo->process().waitFor(Patience), std::optional<int>(1)) << demo->seen();
}

}  // namespace
