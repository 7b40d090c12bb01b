// The real ppldemo telling the user what went wrong: commands that fail (O, S, F12) on
// standard error and over the picture, files that cannot be used, and a long load that shows
// its progress and stops on Escape.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "image/png_writer.h"
#include "tests/e2e/demo_support.h"

namespace {

using namespace demo_e2e;

const std::string stillCamera = "DemoMode = False\nShowFPS = False\n";

class DemoMessages : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display.ok()) << display.error(); }

    void start(const std::string& demoIni, const std::function<void(const RunDirectory&)>& prepare = nullptr,
               const std::vector<std::string>& arguments = {}, const std::vector<std::string>& launcher = {}) {
        demo = std::make_unique<DemoRun>(display, demoIni, ChildProcess::Environment{}, prepare, arguments, launcher);
        ASSERT_TRUE(demo->files().ok()) << demo->files().error();
        window = display.waitForWindow("OpenGL", 30000);
        ASSERT_FALSE(window.empty()) << demo->errors();
        ASSERT_TRUE(waitForFrames(display, window)) << demo->errors();
    }
    void key(const std::string& keys) const {
        display.run("xdotool key " + keys);
        std::this_thread::sleep_for(300ms);
    }
    // Share of bright pixels where a command's message stands: from 0.09 of the height, two
    // lines of 0.02, across the width.
    double messageLine(const Picture& picture) const {
        const int w = picture.width(), h = picture.height();
        return brightShare(picture, int(0.02 * w), int(0.09 * h), int(0.95 * w), int(0.13 * h), 120);
    }
    // The message line before and after keys, in screenshots kept as name-before/-after.
    std::pair<double, double> messageLineAround(const std::string& keys, const std::string& name) {
        const Picture before = screenshot(display, window, name + "-before");
        key(keys);
        const Picture after = screenshot(display, window, name + "-after");
        EXPECT_TRUE(before.ok() && after.ok());
        return {messageLine(before), messageLine(after)};
    }
    std::string pathFile() const { return demo->files().file("run/path.pth"); }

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
    key("Insert Insert Insert");
    const auto [before, after] = messageLineAround("o", "path-not-loaded");
    EXPECT_TRUE(saysSoon(*demo, "ppldemo: camera path not loaded: cannot read ./path.pth: No such file or directory; "
                                "the 3 keys held are kept\n"))
        << demo->errors();
    EXPECT_GT(after, before + 0.03) << "the message over the picture";
    key("s");
    EXPECT_EQ(pathDump(pathFile()).substr(0, 8), "keys: 3\n");

    // A file whose keys are all out of reach or not numbers is refused the same way.
    demo->files().write("run/path.pth", pathOfKeys({NAN, 0, 0, 0, 0, 0, 1e27f, 0, 0, 0, 0, 0}));
    key("o");
    EXPECT_TRUE(saysSoon(*demo, "ppldemo: camera path not loaded: ./path.pth has no usable key (1 key with values "
                                "that are not finite numbers and 1 key farther than 32000 units from the origin): "
                                "the path was not loaded; the 3 keys held are kept\n"))
        << demo->errors();
    key("s");
    EXPECT_EQ(pathDump(pathFile()).substr(0, 8), "keys: 3\n");
    key("Escape");
    display.run("xdotool key Escape");
    EXPECT_EQ(demo->process().waitFor(20s), std::optional<int>(0)) << demo->errors();
}

// In full screen nobody sees the terminal: a failed S is said over the picture too.
TEST_F(DemoMessages, AFailedSaveIsSaidOverTheFullScreenPicture) {
    start(stillCamera, [](const RunDirectory& files) {
        files.remove("run/path.pth");
        std::filesystem::create_directory(files.file("run/path.pth"));
        files.write("run/path.pth/in-the-way", "a folder where the path goes");
    });
    const auto [before, after] = messageLineAround("Insert s", "path-not-saved-fullscreen");
    EXPECT_TRUE(saysSoon(*demo, "ppldemo: camera path not saved: cannot write ./path.pth: Is a directory\n"))
        << demo->errors();
    EXPECT_GT(after, before + 0.03) << "the message over the picture";
    display.run("xdotool key Escape");
    EXPECT_EQ(demo->process().waitFor(20s), std::optional<int>(0)) << demo->errors();
}

// Under a file-size limit F12 fails like any other write: said, nothing left, the demo on.
TEST_F(DemoMessages, F12UnderAFileSizeLimitSaysWhyAndLeavesNoFile) {
    start(smallWindow + stillCamera, nullptr, {}, underFileSizeLimit(16));  // 8 KB: less than a picture
    key("F12");
    EXPECT_TRUE(saysSoon(*demo, "ppldemo: screenshot not saved: cannot write ./screenshot-0001.png: File too large"))
        << demo->errors();
    for (const auto& entry : std::filesystem::directory_iterator(demo->files().run()))
        EXPECT_NE(entry.path().filename().string().rfind("screenshot-", 0), 0u) << entry.path();
    // Still running, and small files are still written: the tour and one key more.
    key("Insert s");
    EXPECT_EQ(pathDump(pathFile()).substr(0, 9), "keys: 41\n");
    key("Escape");
    display.run("xdotool key Escape");
    EXPECT_EQ(demo->process().waitFor(20s), std::optional<int>(0)) << demo->errors();
}

TEST_F(DemoMessages, AMissingLevelIsNamedOnceOnStandardError) {
    start(smallWindow + stillCamera, nullptr, {"--level", "/no/such/map.t3d"});
    const std::string line =
        "ppldemo: the level /no/such/map.t3d cannot be used: No such file or directory (the scene runs without "
        "walls)\n";
    const std::string errors = demo->errors();
    const size_t at = errors.find(line);
    EXPECT_NE(at, std::string::npos) << errors;
    EXPECT_EQ(errors.find(line, at + 1), std::string::npos) << "said once: " << errors;
    key("Escape");
    display.run("xdotool key Escape");
    EXPECT_EQ(demo->process().waitFor(20s), std::optional<int>(0)) << demo->errors();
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
    const std::string window = display.waitForWindow("OpenGL", 30000);
    ASSERT_FALSE(window.empty()) << demo.errors();
    ASSERT_TRUE(saysSoon(demo, "ppldemo: loading: ", 60s)) << demo.errors();

    // The bar: a white filled part at the left of the middle, black above and below.
    const Picture bar = screenshot(display, window, "loading-bar");
    ASSERT_TRUE(bar.ok());
    EXPECT_GT(brightShare(bar, 82, 118, 90, 122, 200), 0.9) << "the filled part of the bar";
    EXPECT_EQ(litShare(bar) < 0.1, true) << "the bar alone on black: " << litShare(bar);

    display.run("xdotool key Escape");
    EXPECT_EQ(demo.process().waitFor(60s), std::optional<int>(0)) << demo.errors();
    EXPECT_NE(demo.errors().find("ppldemo: loading stopped after "), std::string::npos) << demo.errors();
    EXPECT_EQ(demo.errors().find("ppldemo: loaded after "), std::string::npos) << demo.errors();
}

}  // namespace
