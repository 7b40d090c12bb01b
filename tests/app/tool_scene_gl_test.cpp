// The tools' scene on Mesa: it draws every golden view as ppltool capture does, and the
// golden views together notice the loss of any one light.

#include "app/tool_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "app/scene.h"
#include "image/png_writer.h"
#include "tests/support/golden_pictures.h"
#include "tests/support/test_paths.h"

namespace {

// A golden view in a tool scene of its own, drawn as ppltool capture draws it.
class ViewScene {
public:
    explicit ViewScene(const golden::View& view) : view_(view) {}

    // False, with the reason, when the scene cannot be opened for the view.
    bool open(std::string& error) {
        int width = 0, height = 0;
        if (std::sscanf(view_.argument("--size").c_str(), "%dx%d", &width, &height) != 2) {
            error = "no --size in " + view_.arguments;
            return false;
        }
        ToolSceneOptions options;
        options.runDirectory = testing_paths::binaryDir() + "/out/run";
        options.width = width;
        options.height = height;
        LightingRequest lighting;
        if (parseLightingRequest(view_.argument("--lighting"), lighting)) options.lighting = lighting;
        ShadowMode shadows = DefaultShadowMode;
        if (parseShadowMode(view_.argument("--shadows"), shadows)) options.shadows = shadows;
        tool_ = ToolScene::open(options, error);
        if (!tool_) return false;
        tool_->settings.demoMode = false;
        tool_->settings.showFps = false;
        tool_->settings.showInfo = false;
        if (view_.hasFlag("--show-lights")) tool_->settings.showLights = true;
        const PathKey& key = tool_->scene().cameraPath.key(std::stoi(view_.argument("--key")));
        pose_ = {{key.x, key.y, key.z}, key.pitch, key.yaw, key.roll};
        sceneTime_ = std::stod(view_.argument("--time")) * TimeUnitsPerSecond;
        return true;
    }

    // The view from the scene as loaded, with the light at index dark (if any) black: its
    // passes, sprite and corona add nothing.
    golden::Picture draw(int dark = -1) {
        tool_->restartLights();
        if (dark >= 0) tool_->scene().lights()[size_t(dark)].colour = Vec4(0, 0, 0, 1);
        tool_->view.camera = pose_;
        tool_->renderStill(sceneTime_);
        const RgbPicture read = tool_->readBackBuffer();
        return {read.width, read.height, read.rgb};
    }
    size_t lightCount() const { return tool_->scene().lights().size(); }

private:
    golden::View view_;
    std::unique_ptr<ToolScene> tool_;
    CameraPose pose_;
    double sceneTime_ = 0;
};

std::string picturePath(const std::string& name) {
    const std::string dir = testing_paths::binaryDir() + "/test-pictures";
    std::filesystem::create_directories(dir);
    return dir + "/" + name + ".png";
}

class GoldenViewScene : public testing::TestWithParam<std::string> {};

// The same driver gives the same picture, bit for bit, through the tool and through a scene
// of the test's own; the reference, made maybe by another Mesa, within the tolerance.
TEST_P(GoldenViewScene, IsDrawnAsCaptureDrawsIt) {
    const std::vector<golden::View> list = golden::views();
    const golden::View* view = golden::findView(list, GetParam());
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->environment.empty()) << "these views run on the driver's own extensions";
    const std::string captured = picturePath("tool-scene-capture-" + view->name);
    // Appended piece by piece: GCC 12 takes a chain of "..." + string for overlapping copies.
    std::string command = "'";
    command.append(testing_paths::program("ppltool")).append("' capture --run-dir '");
    command.append(testing_paths::binaryDir()).append("/out/run' ").append(view->arguments);
    command.append(" '").append(captured).append("' 2>&1");
    std::string output;
    ASSERT_EQ(testing_paths::runCommand(command, &output), 0) << output;
    ViewScene scene(*view);
    std::string error;
    ASSERT_TRUE(scene.open(error)) << error;
    const golden::Picture drawn = scene.draw();
    const golden::Difference same = golden::compare(drawn, golden::readPicture(captured));
    EXPECT_EQ(same.largest, 0) << golden::describe(same);
    const golden::Difference d = golden::compare(drawn, golden::readPicture(view->reference()));
    EXPECT_TRUE(golden::matches(d)) << golden::describe(d);
}

INSTANTIATE_TEST_SUITE_P(Views, GoldenViewScene, testing::ValuesIn(golden::viewNames()), [](const auto& row) {
    std::string name = row.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

// Every light's passes dropped in turn: each loss must fail at least one view's golden
// comparison, so that a fault that loses a light cannot pass unseen.
TEST(GoldenViews, TogetherTheyNoticeTheLossOfAnyOneLight) {
    std::set<size_t> noticed;
    size_t lights = 0;
    for (const golden::View& view : golden::views()) {
        SCOPED_TRACE(view.name);
        ViewScene scene(view);
        std::string error;
        ASSERT_TRUE(scene.open(error)) << error;
        const golden::Picture reference = golden::readPicture(view.reference());
        ASSERT_FALSE(reference.empty()) << view.reference();
        lights = scene.lightCount();
        for (size_t i = 0; i < lights; ++i)
            if (!noticed.count(i) && !golden::matches(golden::compare(scene.draw(int(i)), reference)))
                noticed.insert(i);
    }
    ASSERT_EQ(lights, 37u);
    for (size_t i = 0; i < lights; ++i) EXPECT_TRUE(noticed.count(i)) << "no view notices that light " << i << " is gone";
}

}  // namespace
