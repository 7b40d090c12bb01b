// Every key of the generated tour drawn as ppltool capture draws it at the key's tour time
// (key k at 2k seconds), small, on the driver's own lighting path: no key may go black.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/scene.h"
#include "app/tool_scene.h"
#include "image/png_writer.h"
#include "tests/support/test_paths.h"

namespace {

// A pixel is lit when its brightest channel is above 40 of 255.
double litShare(const RgbPicture& picture) {
    size_t lit = 0;
    for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
        lit += std::max({picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]}) > 40;
    return double(lit) / double(picture.width * picture.height);
}

TEST(TourOnMesa, EveryKeyShowsLitSurfaces) {
    ToolSceneOptions options;
    options.runDirectory = testing_paths::binaryDir() + "/out/run";
    options.width = 160;
    options.height = 120;
    std::string error;
    const std::unique_ptr<ToolScene> tool = ToolScene::open(options, error);
    ASSERT_TRUE(tool) << error;
    tool->settings.demoMode = false;
    tool->settings.showFps = false;
    tool->settings.showInfo = false;
    const CameraPath& path = tool->scene().cameraPath;
    ASSERT_GT(path.count(), 0);
    double least = 1;
    int leastKey = -1;
    RgbPicture darkest;
    for (int k = 0; k < path.count(); ++k) {
        const PathKey& key = path.key(k);
        tool->restartLights();
        tool->view.camera = {{key.x, key.y, key.z}, key.pitch, key.yaw, key.roll};
        tool->renderStill(2.0 * k * TimeUnitsPerSecond);
        const RgbPicture picture = tool->readBackBuffer();
        const double share = litShare(picture);
        // The level's own goal is a fifth of the pixels or more; a tenth leaves room for
        // drivers while still catching a view into the dark.
        EXPECT_GE(share, 0.10) << "key " << k;
        if (share < least) least = share, leastKey = k, darkest = picture;
    }
    const std::string dir = testing_paths::binaryDir() + "/test-pictures";
    std::filesystem::create_directories(dir);
    writePng(dir + "/tour-least-lit-key.png", darkest.rgb.data(), uint32_t(darkest.width), uint32_t(darkest.height), 3,
             error);
    std::printf("least lit: key %d, %.1f %% of the pixels\n", leastKey, least * 100);
}

}  // namespace
