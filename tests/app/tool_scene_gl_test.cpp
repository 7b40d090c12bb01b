// The tools' scene on Mesa: it draws the golden views as ppltool capture does, and the
// golden comparison rejects the picture of a frame that lost one light's passes.

#include "app/tool_scene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "app/scene.h"
#include "image/png_writer.h"
#include "tests/support/golden_pictures.h"
#include "tests/support/test_paths.h"

namespace {

// The value after option in a view's capture arguments; empty when it is not there.
std::string argumentOf(const golden::View& view, const std::string& option) {
    std::istringstream words(view.arguments);
    for (std::string word; words >> word;)
        if (word == option && words >> word) return word;
    return {};
}

class ToolSceneOnMesa : public testing::Test {
protected:
    // The golden view, drawn as ppltool capture draws it.
    void open(const std::string& viewName) {
        const std::vector<golden::View> list = golden::views();
        const golden::View* found = golden::findView(list, viewName);
        ASSERT_TRUE(found) << viewName << " is not in tests/golden/views.txt";
        view = *found;
        ASSERT_TRUE(view.environment.empty()) << "this test runs on the driver's own extensions";
        reference = golden::readPicture(view.reference());
        ASSERT_FALSE(reference.empty()) << view.reference();
        int width = 0, height = 0;
        ASSERT_EQ(std::sscanf(argumentOf(view, "--size").c_str(), "%dx%d", &width, &height), 2) << view.arguments;
        ToolSceneOptions options;
        options.runDirectory = testing_paths::binaryDir() + "/out/run";
        options.width = width;
        options.height = height;
        LightingRequest lighting;
        ASSERT_TRUE(parseLightingRequest(argumentOf(view, "--lighting"), lighting)) << view.arguments;
        options.lighting = lighting;
        std::string error;
        tool = ToolScene::open(options, error);
        ASSERT_TRUE(tool) << error;
        tool->settings.demoMode = false;
        tool->settings.showFps = false;
        tool->settings.showInfo = false;
        const PathKey& key = tool->scene().cameraPath.key(std::stoi(argumentOf(view, "--key")));
        tool->view.camera = {{key.x, key.y, key.z}, key.pitch, key.yaw, key.roll};
        sceneTime = std::stod(argumentOf(view, "--time")) * TimeUnitsPerSecond;
        // Each picture starts from the scene as loaded: the animation state moves on per frame.
        startLights = tool->scene().lights();
        startAnimation = tool->scene().lightAnimation();
        startView = tool->view;
    }
    golden::Picture draw(const std::string& name) {
        tool->scene().lights() = startLights;
        tool->scene().lightAnimation() = startAnimation;
        tool->view = startView;
        for (const auto& [index, light] : changedLights) tool->scene().lights()[index] = light;
        tool->renderStill(sceneTime);
        const RgbPicture read = tool->readBackBuffer();
        golden::Picture picture{read.width, read.height, read.rgb};
        if (!name.empty()) {
            const std::string dir = testing_paths::binaryDir() + "/test-pictures";
            std::filesystem::create_directories(dir);
            std::string error;
            writePng(dir + "/" + name + ".png", picture.rgb.data(), uint32_t(picture.width),
                     uint32_t(picture.height), 3, error);
        }
        return picture;
    }

    golden::View view;
    golden::Picture reference;
    std::unique_ptr<ToolScene> tool;
    double sceneTime = 0;
    std::vector<Light> startLights;
    LightAnimation startAnimation;
    ViewState startView;
    std::vector<std::pair<size_t, Light>> changedLights;
};

TEST_F(ToolSceneOnMesa, DrawsTheGoldenViewAsCaptureDoes) {
    open("fragment-shader");
    const golden::Difference d = golden::compare(draw("tool-scene-golden"), reference);
    EXPECT_EQ(d.largest, 0) << golden::describe(d);
}

// Every light's passes dropped in turn (its colour black: its passes, sprite and corona add
// nothing). Each light whose loss shows must fail the golden comparison: "shows" meaning that
// the picture's brightness drops by at least a quarter of a percent, a measure apart from the
// comparison's own. (On this view that is 12 of the 37 lights, with 0.3 % to 75 %; of the rest one
// takes 0.2 %, every other less than 0.05 %.)
TEST_F(ToolSceneOnMesa, TheGoldenComparisonCatchesAnyLightsPassesDropped) {
    open("fragment-shader");
    auto brightness = [](const golden::Picture& p) {
        double sum = 0;
        for (uint8_t v : p.rgb) sum += v;
        return sum;
    };
    const double full = brightness(reference);
    int visible = 0;
    for (size_t i = 0; i < startLights.size(); ++i) {
        Light dark = startLights[i];
        dark.colour = Vec4(0, 0, 0, dark.colour.w);
        changedLights = {{i, dark}};
        const golden::Picture without = draw(i == 0 ? "tool-scene-without-light-0" : "");
        const golden::Difference d = golden::compare(without, reference);
        const double loss = 1 - brightness(without) / full;
        if (loss < 0.0025) continue;
        ++visible;
        EXPECT_FALSE(golden::matches(d)) << "light " << i << ", " << loss * 100 << " % darker: " << golden::describe(d);
    }
    EXPECT_GE(visible, 10) << "the view shows many lights";
}

}  // namespace
