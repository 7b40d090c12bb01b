// The scene with a level it cannot build: too complex for its budget of pieces. The scene runs
// without walls, keeps the camera path (there is no map to keep it inside), and says why once,
// on standard error and over the picture.

#include "app/scene.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/generated_levels.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/level_files.h"
#include "tests/support/run_directory.h"

namespace {

TEST(SceneLimits, ALevelTooComplexToBuildLeavesTheSceneWithoutWalls) {
    GlTestContext context;
    ASSERT_GL_CONTEXT(context);
    RunDirectory files;
    ASSERT_TRUE(files.ok()) << files.error();
    const std::string level = files.file("run/crossing.t3d");
    ASSERT_TRUE(level_files::write(level, generated_levels::crossingTriangles(1000, 13)));
    std::vector<std::string> warnings;
    SceneOptions options;
    options.runDirectory = files.run();
    options.levelFile = level;
    options.warn = [&](const std::string& problem) { warnings.push_back(problem); };
    SceneLoad loaded = Scene::load(options);
    ASSERT_TRUE(loaded.scene);
    EXPECT_TRUE(loaded.scene->tree().empty());
    EXPECT_EQ(loaded.scene->levelMessage(), "The level crossing.t3d is too complex to use.");
    // Another map's path is its own, and without walls no tour is made: free flight.
    EXPECT_EQ(loaded.scene->cameraPath.count(), 0);
    EXPECT_EQ(loaded.scene->notes().back(), "no crossing.t3d.pth and no walls to make a tour in: free flight");
    const std::string said = "the level " + level + " cannot be used: the level is too complex: ";
    const auto found =
        std::find_if(warnings.begin(), warnings.end(), [&](const std::string& w) { return w.rfind(said, 0) == 0; });
    ASSERT_NE(found, warnings.end()) << "said: " << testing::PrintToString(warnings);
    EXPECT_NE(found->find("past the budget of 1000000 for a level of 1000"), std::string::npos) << *found;
    EXPECT_EQ(found->substr(found->size() - 30), "(the scene runs without walls)");
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [&](const std::string& w) { return w.find(level) != std::string::npos; }),
              1);
}

}  // namespace
