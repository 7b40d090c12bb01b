// The whole tour on the GLSL path, once: in every frame, the polygons its draws cover and
// each one's lights are those the per-polygon path would draw with the same eye, frustum and
// lights (the walk and the light tests, in list order).

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "app/scene.h"
#include "app/tool_scene.h"
#include "render/glsl/glsl_lighting.h"
#include "app/scene_frame.h"
#include "render/view.h"
#include "render/visibility.h"
#include "tests/support/test_paths.h"
#include "world/light.h"

namespace {

TEST(GlslTour, EveryFramesLightListsAreThePerPolygonOnes) {
    ToolSceneOptions options;
    options.runDirectory = testing_paths::binaryDir() + "/out/run";
    options.width = 64;
    options.height = 48;
    options.lighting = LightingPath::Glsl;
    std::string error;
    const std::unique_ptr<ToolScene> tool = ToolScene::open(options, error);
    ASSERT_TRUE(tool) << error;
    tool->settings.demoMode = true;
    Scene& scene = tool->scene();
    ASSERT_GT(scene.cameraPath.count(), 1);
    const auto* glsl = dynamic_cast<const GlslLighting*>(scene.lighting().backend(LightingPath::Glsl));
    ASSERT_TRUE(glsl);
    const BspTree& tree = scene.tree();

    // The generated tour's 40 keys, 25 frames a key.
    FrameClock clock = FrameClock::fixedStep(ToolFrameTime);
    size_t lit = 0, interactions = 0;
    for (int frame = 0; frame < 1000; ++frame) {
        SCOPED_TRACE(frame);
        // What the frame draws with: the frustum of the pose it starts at, the moved camera as
        // the eye, the lights as animated for it.
        const Frustum viewFrustum =
            View(sceneProjection(64.0 / 48.0), viewMatrix(tool->view.camera), {}).frustum;
        tool->render(clock.tick());
        const Vec3 eye = tool->view.camera.position;
        std::map<uint32_t, std::vector<int>> expected;
        uint32_t nodes = 0;
        walkVisible(
            tree, 0, eye, viewFrustum,
            [&](int n) {
                const Polygon& p = tree.polygonOf(n);
                std::vector<int>& lights = expected[uint32_t(tree.node(n).polygon)];
                if (p.flags & PolyUnlit) return;
                for (size_t i = 0; i < scene.lights().size(); ++i)
                    if (p.isLitBy(scene.lights()[i])) lights.push_back(int(i));
            },
            nodes);
        ASSERT_TRUE(glsl->lastPlan());
        const GlslFramePlan& plan = *glsl->lastPlan();
        ASSERT_EQ(plan.polygons.size(), expected.size());
        for (const GlslBatch& batch : plan.batches)
            for (uint32_t i = batch.first; i < batch.first + batch.count; ++i) {
                const auto found = expected.find(plan.polygons[i]);
                ASSERT_NE(found, expected.end()) << "polygon " << plan.polygons[i] << " is not visible";
                if (batch.kind == GlslBatchKind::Lit) {
                    ASSERT_EQ(batch.lights, found->second) << "polygon " << plan.polygons[i];
                    ++lit;
                    interactions += batch.lights.size();
                } else {
                    ASSERT_TRUE(found->second.empty()) << "polygon " << plan.polygons[i];
                }
                expected.erase(found);
            }
        ASSERT_TRUE(expected.empty()) << expected.size() << " visible polygons not drawn";
    }
    // The tour lights a good part of what it shows, some polygons by several lights.
    EXPECT_GT(lit, 100000u);
    EXPECT_GT(interactions, lit);
}

}  // namespace
