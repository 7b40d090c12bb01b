// The real ppldemo telling the user what went wrong: commands that fail (O, S, F12) on
// standard error and over the picture, files that cannot be used, and a long load that shows
// its progress and stops on Escape.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/camera_path.h"
#include "image/png_writer.h"
#include "tests/e2e/demo_support.h"

namespace {

using namespace demo_e2e;

const std::string stillCamera = "DemoMode = False\nShowFPS = False\n";

class DemoMessages : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display.ok()) << display.error(); }

    // The demo with the scene held still, once its first frame shows.
    void start(const std::string& demoIni, const std::function<void(const RunDirectory&)>& prepare = nullptr,
               std::vector<std::string> arguments = {}, const std::vector<std::string>& launcher = {}) {
        arguments.insert(arguments.end(), stillScene.begin(), stillScene.end());
        demo = std::make_unique<DemoRun>(display, demoIni, ChildProcess::Environment{}, prepare, arguments, launcher);
        ASSERT_TRUE(demo->files().ok()) << demo->files().error();
        window = demo->window();
        ASSERT_FALSE(window.empty()) << demo->seen();
        ASSERT_TRUE(waitForFrames(display, window)) << demo->seen();
    }
    // Share of bright pixels where a command's message stands: from 0.09 of the height, two
    // lines of 0.02, across the width.
    static double messageLine(const Picture& picture) {
        if (!picture.ok()) return 0;
        const int w = picture.width(), h = picture.height();
        return brightShare(picture, int(0.02 * w), int(0.09 * h), int(0.95 * w), int(0.13 * h), 120);
    }
    // Sends keys that should put a message over the picture, once stderr has said said; the
    // message line before and once it shows (or the deadline passed), in screenshots kept as
    // name-before/-after.
    std::pair<double, double> messageLineAround(const std::string& keys, const std::string& said,
                                                const std::string& name) {
        const Picture before = screenshot(display, window, name + "-before");
        demo->key(keys);
        EXPECT_TRUE(saysSoon(*demo, said)) << demo->seen();
        const double shown = messageLine(before);
        const Picture after = waitForPicture(display, window, name + "-after",
                                             [&](const Picture& p) { return messageLine(p) > shown + 0.03; });
        EXPECT_TRUE(before.ok() && after.ok());
        return {shown, messageLine(after)};
    }
    std::string pathFile() const { return demo->files().file("run/path.pth"); }
    // Saves the path (S) and waits for the new file: what it holds then.
    std::string saveAndDump() {
        const ino_t before = fileIdentity(pathFile());
        demo->key("s");
        EXPECT_TRUE(waitForNewFile(pathFile(), before)) << demo->seen();
        return pathDump(pathFile());
    }

    XDisplay display;
    std::unique_ptr<DemoRun> demo;
    std::string window;
};

std::string pathOfKeys(const std::vector<float>& values) {
    const int32_t count = int32_t(values.size() / 6);
    std::string bytes(4 + values.size() * sizeof(float), '\0');
    std::memcpy(&bytes[0], &count, 4);
    std::memcpy(&bytes[4], values.data(), values.size() * sizeof(float));
    return bytes;
}

// Insert three times, O without a path file, S: the three keys are saved, not an empty path.
TEST_F(DemoMessages, OWithoutAFileOrWithAFileOfNothingUsableKeepsTheKeysAndSaysWhy) {
    start(smallWindow + stillCamera, [](const RunDirectory& files) { files.remove("run/path.pth"); });
    demo->key("Insert Insert Insert");
    const auto [before, after] =
        messageLineAround("o",
                          "ppldemo: camera path not loaded: cannot read ./path.pth: No such file or directory; the 3 keys held are kept\n",
                          "path-not-loaded");
    EXPECT_GT(after, before + 0.03) << "the message over the picture";
    EXPECT_EQ(saveAndDump().substr(0, 8), "keys: 3\n");

    // A file whose keys are all out of reach or not numbers is refused the same way.
    demo->files().write("run/path.pth", pathOfKeys({NAN, 0, 0, 0, 0, 0, 1e27f, 0, 0, 0, 0, 0}));
    demo->key("o");
    EXPECT_TRUE(saysSoon(*demo, "ppldemo: camera path not loaded: ./path.pth has no usable key (1 key with values "
                                "that are not finite numbers and 1 key farther than 32000 units from the origin): "
                                "the path was not loaded; the 3 keys held are kept\n"))
        << demo->seen();
    EXPECT_EQ(saveAndDump().substr(0, 8), "keys: 3\n");
    EXPECT_TRUE(demo->quit()) << demo->seen();
}

// Saves that succeed are said too, as briefly, on standard error and over the picture.
TEST_F(DemoMessages, SAndF12SayWhatTheySaved) {
    start(smallWindow + stillCamera);
    const auto [before, after] =
        messageLineAround("s", "ppldemo: camera path saved: 40 keys to ./path.pth\n", "path-saved");
    EXPECT_GT(after, before + 0.03) << "the message over the picture";
    // The scene is held still, so the message stays until the next replaces it.
    const Picture saved = screenshot(display, window, "screenshot-saved-before");
    demo->key("F12");
    EXPECT_TRUE(saysSoon(*demo, "ppldemo: screenshot saved: screenshot-0001.png\n")) << demo->seen();
    const auto messageChanged = [&](const Picture& p) {
        return changedShare(saved, p, int(0.02 * p.width()), int(0.09 * p.height()), int(0.95 * p.width()),
                            int(0.13 * p.height())) > 0.02;
    };
    EXPECT_TRUE(messageChanged(waitForPicture(display, window, "screenshot-saved-after", messageChanged)))
        << "the new message over the picture";
    EXPECT_TRUE(std::filesystem::exists(demo->files().file("run/screenshot-0001.png")));
    demo->files().write("run/path.pth", pathOfKeys({1, 2, 3, 0, 0, 0}));
    demo->key("o");
    EXPECT_TRUE(saysSoon(*demo, "ppldemo: camera path loaded: 1 key from ./path.pth\n")) << demo->seen();
    EXPECT_TRUE(demo->quit()) << demo->seen();
}

// A path of as many keys as path.pth can hold: Insert adds no more and says so, and S writes a
// file that loads back whole.
TEST_F(DemoMessages, InsertStopsAtTheMostKeysThePathFileHolds) {
    start(smallWindow + stillCamera, [](const RunDirectory& files) {
        std::vector<float> values(size_t(MaxCameraPathKeys) * 6, 0.0f);
        files.write("run/path.pth", pathOfKeys(values));
    });
    const auto [before, after] = messageLineAround(
        "Insert", "ppldemo: camera path full: 1048575 keys, the most path.pth can hold; Insert adds no more\n",
        "path-full");
    EXPECT_GT(after, before + 0.03) << "the message over the picture";
    EXPECT_EQ(saveAndDump().substr(0, 14), "keys: 1048575\n");
    EXPECT_TRUE(demo->quit()) << demo->seen();
}

// In full screen nobody sees the terminal: a failed S is said over the picture too.
TEST_F(DemoMessages, AFailedSaveIsSaidOverTheFullScreenPicture) {
    start(stillCamera, [](const RunDirectory& files) {
        files.remove("run/path.pth");
        std::filesystem::create_directory(files.file("run/path.pth"));
        files.write("run/path.pth/in-the-way", "a folder where the path goes");
    });
    const auto [before, after] =
        messageLineAround("Insert s", "ppldemo: camera path not saved: cannot write ./path.pth: Is a directory\n",
                          "path-not-saved-fullscreen");
    EXPECT_GT(after, before + 0.03) << "the message over the picture";
    EXPECT_TRUE(demo->quit(false)) << demo->seen();
}

// Under a file-size limit F12 fails like any other write: said, nothing left, the demo on.
TEST_F(DemoMessages, F12UnderAFileSizeLimitSaysWhyAndLeavesNoFile) {
    start(smallWindow + stillCamera, nullptr, {}, underFileSizeLimit(16));  // 8 KB: less than a picture
    demo->key("F12");
    EXPECT_TRUE(saysSoon(*demo, "ppldemo: screenshot not saved: cannot write ./screenshot-0001.png: File too large"))
        << demo->seen();
    for (const auto& entry : std::filesystem::directory_iterator(demo->files().run()))
        EXPECT_NE(entry.path().filename().string().rfind("screenshot-", 0), 0u) << entry.path();
    // Still running, and small files are still written: the tour and one key more.
    demo->key("Insert");
    EXPECT_EQ(saveAndDump().substr(0, 9), "keys: 41\n");
    EXPECT_TRUE(demo->quit()) << demo->seen();
}

// Without demo.ini the defaults apply (full screen), said once on standard error and over the
// picture, where a newcomer in full screen sees it; an empty file says nothing.
TEST_F(DemoMessages, WithoutSettingsTheDefaultsApplyAndItIsSaid) {
    start("", [](const RunDirectory& files) { files.write("run/demo.ini", ""); });
    const double quiet = messageLine(screenshot(display, window, "settings-empty"));
    EXPECT_EQ(demo->errors().find("demo.ini"), std::string::npos) << demo->errors();
    EXPECT_TRUE(demo->quit(false)) << demo->seen();

    start("", [](const RunDirectory& files) { files.remove("run/demo.ini"); });
    const std::string line =
        "ppldemo: cannot use the settings ./demo.ini: No such file or directory; the defaults apply\n";
    const std::string errors = demo->errors();
    ASSERT_NE(errors.find(line), std::string::npos) << errors;
    EXPECT_EQ(errors.find(line, errors.find(line) + 1), std::string::npos) << "said once: " << errors;
    const Picture said = waitForPicture(display, window, "settings-missing",
                                        [&](const Picture& p) { return messageLine(p) > quiet + 0.03; });
    EXPECT_GT(messageLine(said), quiet + 0.03) << "the message over the picture";
    EXPECT_EQ(said.width(), 1024) << "full screen, as the defaults say";
    EXPECT_TRUE(demo->quit(false)) << demo->seen();
}

TEST_F(DemoMessages, AMissingLevelIsNamedOnceOnStandardError) {
    start(smallWindow + stillCamera, nullptr, {"--level", "/no/such/map.t3d"});
    const std::string line =
        "ppldemo: the level /no/such/map.t3d cannot be used: No such file or directory (the scene runs without "
        "walls)\n";
    EXPECT_TRUE(saysSoon(*demo, line)) << demo->seen();
    // Said before the first frame; that frame has been shown, so nothing more is to come.
    const std::string errors = demo->errors();
    EXPECT_EQ(errors.find(line, errors.find(line) + 1), std::string::npos) << "said once: " << errors;
    EXPECT_TRUE(demo->quit()) << demo->seen();
}

// Five bump maps of 4096 x 4096 make the load take seconds: it shows its progress, and the
// window, which answers meanwhile, quits on Escape before the load ends.
TEST(DemoLoading, ALongLoadShowsItsProgressAndEscapeQuits) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    DemoRun demo(display, smallWindow + stillCamera, {}, [](const RunDirectory& files) {
        constexpr uint32_t Side = 4096;
        std::vector<uint8_t> heights(size_t(Side) * Side);
        for (size_t i = 0; i < heights.size(); ++i) heights[i] = uint8_t((i % Side) >> 4);
        std::string error;
        const std::string first = files.file("Textures/woodBump.png");
        ASSERT_TRUE(writePng(first, heights.data(), Side, Side, 1, error)) << error;
        for (const char* name : {"FieldstoneBump.png", "brickfloorBump.png", "metalBump.png", "rnd_lite1Bump.png"})
            std::filesystem::copy_file(first, files.file(std::string("Textures/") + name),
                                       std::filesystem::copy_options::overwrite_existing);
    });
    ASSERT_TRUE(demo.files().ok()) << demo.files().error();
    const std::string window = demo.window(false);
    ASSERT_FALSE(window.empty()) << demo.seen();
    // Progress shows only for a load that takes more than a second.
    pollUntil([&] {
        const std::string errors = demo.errors();
        return errors.find("ppldemo: loading: ") != std::string::npos || errors.find("ppldemo: lighting path") != std::string::npos;
    });
    if (demo.errors().find("ppldemo: loading: ") == std::string::npos)
        GTEST_SKIP() << "the load took under a second on this machine: " << demo.seen();

    // The bar: a white filled part at the left of the middle, black above and below.
    const Picture bar = waitForPicture(display, window, "loading-bar",
                                       [](const Picture& p) { return brightShare(p, 82, 118, 90, 122, 200) > 0.9; });
    ASSERT_TRUE(bar.ok());
    EXPECT_GT(brightShare(bar, 82, 118, 90, 122, 200), 0.9) << "the filled part of the bar";
    // The step under way named over it, in white capitals centred on the bar.
    EXPECT_GT(brightShare(bar, 100, 100, 220, 109, 200), 0.15) << "the step's name over the bar";
    EXPECT_EQ(brightShare(bar, 0, 0, 320, 95, 200), 0) << "nothing else";
    EXPECT_EQ(litShare(bar) < 0.1, true) << "the bar alone on black: " << litShare(bar);

    demo.key("Escape");
    EXPECT_EQ(demo.process().waitFor(Patience), std::optional<int>(0)) << demo.seen();
    EXPECT_NE(demo.errors().find("ppldemo: loading stopped after "), std::string::npos) << demo.errors();
    EXPECT_EQ(demo.errors().find("ppldemo: loaded after "), std::string::npos) << demo.errors();
}

}  // namespace
