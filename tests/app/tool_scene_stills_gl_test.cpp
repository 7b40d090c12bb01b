// A run of stills at growing times (a sheet of the tour) carries the light animation from
// one still to the next: each must still be, bit for bit, the still drawn on its own.

#include <gtest/gtest.h>

#include <vector>

#include "app/scene.h"
#include "app/tool_scene.h"
#include "tests/support/test_paths.h"

namespace {

struct Still {
    int key;
    double seconds;
};

TEST(ToolSceneStills, EachOfARunIsTheStillOfItsOwn) {
    ToolSceneOptions options;
    options.runDirectory = testing_paths::binaryDir() + "/out/run";
    options.width = 64;
    options.height = 48;
    std::string error;
    const std::unique_ptr<ToolScene> tool = ToolScene::open(options, error);
    ASSERT_TRUE(tool) << error;
    tool->settings.demoMode = false;
    tool->settings.showFps = false;
    tool->settings.showInfo = false;
    tool->settings.showLights = true;
    const CameraPath& path = tool->scene().cameraPath;
    ASSERT_EQ(path.count(), 40);

    // The sheet's keys at their tour times; then stills a frame or less apart from other
    // poses, where a corona time a frame left behind would fade a corona; a time between
    // steps, the same time twice, and times that go back, which start the run again.
    std::vector<Still> run;
    for (int k = 0; k < path.count(); ++k) run.push_back({k, 2.0 * k});
    for (const Still still : {Still{5, 80}, Still{12, 80.05}, Still{20, 80.1}, Still{31, 80.13}, Still{31, 80.13},
                              Still{3, 10}, Still{7, 10}, Still{0, 0}, Still{1, 0}, Still{2, 0.03}, Still{9, 0.11},
                              Still{14, 0.2}})
        run.push_back(still);

    auto placeAt = [&](int key) {
        const PathKey& k = path.key(key);
        tool->view.camera = {{k.x, k.y, k.z}, k.pitch, k.yaw, k.roll};
    };
    std::vector<RgbPicture> carried;
    for (const Still& still : run) {
        placeAt(still.key);
        ASSERT_TRUE(tool->renderNextStill(still.seconds * TimeUnitsPerSecond));
        carried.push_back(tool->readBackBuffer());
    }
    int lit = 0;
    for (size_t i = 0; i < run.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "key " << run[i].key << " at " << run[i].seconds << " s");
        tool->restartLights();
        placeAt(run[i].key);
        ASSERT_TRUE(tool->renderStill(run[i].seconds * TimeUnitsPerSecond));
        const RgbPicture own = tool->readBackBuffer();
        ASSERT_EQ(own.rgb.size(), size_t(64 * 48 * 3));
        EXPECT_TRUE(carried[i].rgb == own.rgb);
        for (const uint8_t channel : own.rgb) lit += channel > 40;
    }
    EXPECT_GT(lit, int(run.size()) * 64 * 48 / 4) << "lit pictures, not black ones";
}

}  // namespace
