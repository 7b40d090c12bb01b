// The real ppldemo asked to stop while S or F12 is saving: a closed terminal (SIGHUP),
// SIGQUIT (Ctrl+Backslash), kill or Ctrl+C. The save is held in its fsync by a preloaded
// shim until the signal has been sent; then the save completes, the demo closes in order and
// no temporary file is left beside the saved one.

#include <gtest/gtest.h>

#include <csignal>

#include "app/camera_path.h"
#include "tests/e2e/demo_support.h"

namespace {

using namespace demo_e2e;

struct SaveCase {
    const char* name;
    const char* keys;   // what starts the save
    const char* saved;  // the file it writes, in the run directory
    int signal;
};

class DemoSignalDuringSave : public testing::TestWithParam<SaveCase> {};

// Names in the run directory that begin with the saved file's name and go on: its
// temporaries (path.pth.0123456789ab).
std::vector<std::string> temporariesBeside(const std::string& folder, const std::string& saved) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > saved.size() && name.rfind(saved + ".", 0) == 0) names.push_back(name);
    }
    return names;
}

TEST_P(DemoSignalDuringSave, TheSaveCompletesAndTheDemoClosesInOrder) {
    const SaveCase& c = GetParam();
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    const std::string gate = testing_paths::makeTempDir() + "/gate";
    DemoRun demo(display, smallWindow + "DemoMode = False\n",
                 {{"LD_PRELOAD", PPL_FSYNC_GATE_LIBRARY},
                  {"PPL_FSYNC_GATE", gate},
                  {"PPL_FSYNC_GATE_NAMES", std::string("/") + c.saved + "."}},
                 nullptr, stillScene);
    ASSERT_TRUE(demo.files().ok()) << demo.files().error();
    const std::string window = demo.window();
    ASSERT_FALSE(window.empty()) << demo.seen();
    ASSERT_TRUE(waitForFrames(display, window)) << demo.seen();

    demo.key(c.keys);
    // The complete file is written under its temporary name and held in its fsync.
    ASSERT_TRUE(pollUntil([&] { return std::filesystem::exists(gate + ".waiting") || !demo.process().running(); }))
        << demo.seen();
    ASSERT_TRUE(demo.process().sendSignal(c.signal)) << demo.seen();
    std::ofstream(gate + ".open").put('\n');

    EXPECT_EQ(demo.process().waitFor(Patience), std::optional<int>(0)) << "closed in order: " << demo.seen();
    const std::string saved = demo.files().file("run/") + c.saved;
    if (std::string(c.saved) == "path.pth") {
        CameraPath path;
        EXPECT_TRUE(path.load(saved.c_str()));
        EXPECT_EQ(path.count(), 41) << "the tour's 40 keys and the one inserted";
    } else {
        Picture picture;
        ASSERT_EQ(loadImage(saved.c_str(), picture.image), ImageOk) << saved;
        EXPECT_EQ(picture.width(), 320);
        EXPECT_EQ(picture.height(), 240);
        EXPECT_GT(litShare(picture), 0.1) << "the lit level, as shown";
    }
    EXPECT_EQ(temporariesBeside(demo.files().run(), c.saved), std::vector<std::string>{});
    std::filesystem::remove_all(std::filesystem::path(gate).parent_path());
}

INSTANTIATE_TEST_SUITE_P(Cases, DemoSignalDuringSave,
                         testing::Values(SaveCase{"pathAndHangUp", "Insert s", "path.pth", SIGHUP},
                                         SaveCase{"screenshotAndHangUp", "F12", "screenshot-0001.png", SIGHUP},
                                         SaveCase{"pathAndQuit", "Insert s", "path.pth", SIGQUIT},
                                         SaveCase{"screenshotAndQuit", "F12", "screenshot-0001.png", SIGQUIT},
                                         SaveCase{"pathAndKill", "Insert s", "path.pth", SIGTERM},
                                         SaveCase{"screenshotAndCtrlC", "F12", "screenshot-0001.png", SIGINT}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
