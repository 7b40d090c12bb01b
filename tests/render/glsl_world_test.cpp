// The GLSL back end against the recording GL: the static buffers made once, then per frame
// one index upload and a draw per batch with its program, textures and light uniforms; a
// polygon reached by more lights than a draw adds takes light-sum draws blended as the
// combiner passes are, then one colour draw; and the renderer's cache left true.

#include "render/glsl_world.h"

#include <gtest/gtest.h>

#include <memory>

#include "gfx/gl/gl2_core.h"
#include "gfx/renderer.h"
#include "gfx/shader_program.h"
#include "render/frame_counters.h"
#include "render/light_pass.h"
#include "render/lit_world.h"
#include "tests/gfx/test_textures.h"
#include "tests/render/render_test_support.h"
#include "tests/support/generated_levels.h"
#include "tests/support/recording_gl.h"
#include "world/bsp_tree.h"
#include "world/frustum.h"
#include "world/light.h"

namespace {

using render_testing::lightAt;

// A 90-degree view from the origin along -z, as far as 10000.
const View AlongMinusZ = render_testing::viewFromOrigin(90, 10000);

using Calls = std::vector<GlCall>;

constexpr int Diffuse = 3, Bump = 4;

class GlslWorldRecording : public testing::Test {
protected:
    void SetUp() override {
        recording.answerVersions("2.1 Mesa 7.0.4", "1.20");
        renderer = std::make_unique<Renderer>();
        paths = setUpLightingPaths(*renderer, loadGl2Core(RecordingGl::lookup));
        ASSERT_TRUE(paths.usable(LightingPath::Glsl));
        ASSERT_EQ(renderer->addNormalizationCubeMap(2), NormalizationCubeMapTexture);
        ASSERT_EQ(renderer->addAttenuationVolume(2), AttenuationVolumeTexture);
        ASSERT_EQ(renderer->addLightVectorVolume(2), LightVectorVolumeTexture);
        ASSERT_EQ(renderer->addTexture(gfx_testing::writeTestPng("colour.png", 2, 2, 3).c_str()), Diffuse);
        ASSERT_EQ(renderer->addTexture(gfx_testing::writeTestPng("normals.png", 2, 2, 3).c_str()), Bump);
        ASSERT_TRUE(renderer->uploadAll());
        // Two walls facing the camera: the near one (x -100 to 0) in reach of one light, the
        // far one (x 0 to 100) of six.
        std::vector<Polygon> walls;
        generated_levels::addRect(walls, {-100, -50, -200}, {0, 50, -200}, Vec3(0, 0, 1));
        generated_levels::addRect(walls, {0, -50, -300}, {100, 50, -300}, Vec3(0, 0, 1));
        for (Polygon& wall : walls) {
            wall.diffuseTexture = Diffuse;
            wall.bumpTexture = Bump;
        }
        tree.build(walls);
        lights.push_back(lightAt({-50, 0, -150}, 80, {1, 0.5f, 0.25f, 1}));
        for (int i = 0; i < 6; ++i) lights.push_back(lightAt({float(10 + 15 * i), 0, -250}, 80, {0.1f * float(i + 1), 1, 1, 1}));
        recording.clear();
        std::string failure;
        world = GlslWorld::build(tree, failure);
        ASSERT_TRUE(world) << failure;
    }

    RecordingGl recording{"GL_ARB_multitexture GL_EXT_texture3D GL_ARB_texture_cube_map GL_ATI_fragment_shader"};
    std::unique_ptr<Renderer> renderer;
    LightingPaths paths;
    BspTree tree;
    std::vector<Light> lights;
    std::unique_ptr<GlslWorld> world;
};

TEST_F(GlslWorldRecording, BuffersOnceThenPerFrameTheIndicesAndADrawPerBatch) {
    // Two quads of four corners, 14 floats each, in one buffer made at build.
    EXPECT_EQ(recording.named("glBufferData"),
              Calls{glCall("glBufferData", GL_ARRAY_BUFFER, 2 * 4 * 14 * sizeof(float), 0, GL_STATIC_DRAW)});
    EXPECT_EQ(recording.count("glGenBuffers"), 2u);
    recording.clear();

    const LightPasses passes(LightingPath::Glsl, paths, world.get());
    FrameCounters counters;
    drawLitWorld(tree, 0, AlongMinusZ, *renderer, lights, passes, &counters);
    // The frame's indices: both walls' two triangles.
    EXPECT_EQ(recording.named("glBufferData"),
              Calls{glCall("glBufferData", GL_ELEMENT_ARRAY_BUFFER, 12 * sizeof(GLuint), 0, GL_STREAM_DRAW)});
    // The near wall in one draw; the far one in a light sum of four, one more adding two
    // (padded to four with black lights), and the colour draw.
    EXPECT_EQ(recording.named("glDrawElements"),
              (Calls{glCall("glDrawElements", GL_TRIANGLES, 6, GL_UNSIGNED_INT, 0),
                     glCall("glDrawElements", GL_TRIANGLES, 6, GL_UNSIGNED_INT, 6 * sizeof(GLuint)),
                     glCall("glDrawElements", GL_TRIANGLES, 6, GL_UNSIGNED_INT, 6 * sizeof(GLuint)),
                     glCall("glDrawElements", GL_TRIANGLES, 6, GL_UNSIGNED_INT, 6 * sizeof(GLuint))}));
    EXPECT_EQ(recording.named("glBlendFunc"), (Calls{glCall("glBlendFunc", GL_ONE_MINUS_DST_COLOR, GL_ONE),
                                                     glCall("glBlendFunc", GL_DST_COLOR, GL_SRC_COLOR)}));
    EXPECT_EQ(counters.polygonsDrawn, 2u);
    EXPECT_EQ(counters.lightPasses, 7u);
    EXPECT_EQ(counters.blackFills, 0u);
    EXPECT_EQ(counters.drawCalls, 4u);
    EXPECT_EQ(counters.lightDraws, 3u);

    // Arrays and buffers given up at the end.
    const std::vector<std::string> names = recording.names();
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[names.size() - 2], "glBindBuffer");
    // Then handed to the driver, before the translucent pass and what follows.
    EXPECT_EQ(names[names.size() - 1], "glFlush");
    // Generic attributes only, the position among them: no fixed-function arrays.
    EXPECT_EQ(recording.count("glDisableVertexAttribArray"), 5u);
    EXPECT_EQ(recording.count("glEnableClientState"), 0u);
    EXPECT_EQ(recording.count("glVertexPointer"), 0u);

    // The light colours, clamped: the near wall's light, the far wall's first four, then its
    // last two and two black ones.
    // (The recording driver gives a uniform's name one location in every program.)
    const Calls uniforms = recording.named("glUniform3fv");
    const double colourAt = renderer->shaderProgram(paths.glsl.black)->uniformLocation("lightColour");
    const Calls colours = [&] {
        Calls found;
        for (const GlCall& call : uniforms)
            if (call.args[0] == colourAt) found.push_back(call);
        return found;
    }();
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(std::vector<double>(colours[0].args.begin() + 1, colours[0].args.end()),
              (std::vector<double>{1, 1, 0.5, 0.25}));
    EXPECT_EQ(std::vector<double>(colours[2].args.begin() + 1, colours[2].args.end()),
              (std::vector<double>{4, 0.5f, 1, 1, 0.6f, 1, 1, 0, 0, 0, 0, 0, 0}));

    // The renderer's next plain apply turns the program and the blend off, as it believes them on.
    EXPECT_GE(renderer->boundShaderProgram(), 0);
    EXPECT_TRUE(renderer->blendingEnabled());
    recording.clear();
    renderer->apply();
    EXPECT_EQ(recording.named("glUseProgram"), Calls{glCall("glUseProgram", 0)});
    EXPECT_EQ(recording.named("glDisable").back(), glCall("glDisable", GL_BLEND));
}

// The next frame uploads its indices again and sends no program or texture already bound.
TEST_F(GlslWorldRecording, ASecondFrameSendsOnlyWhatChanged) {
    const LightPasses passes(LightingPath::Glsl, paths, world.get());
    recording.clear();
    drawLitWorld(tree, 0, AlongMinusZ, *renderer, lights, passes);
    // Each program used takes the view's matrix once.
    const Calls matrices = recording.named("glUniformMatrix4fv");
    EXPECT_EQ(matrices.size(), 3u) << "the near wall's program, the light sum's and the colour program";
    for (const GlCall& call : matrices)
        EXPECT_EQ(std::vector<double>(call.args.begin() + 3, call.args.end()),
                  std::vector<double>(AlongMinusZ.viewProjection.m.begin(), AlongMinusZ.viewProjection.m.end()));
    recording.clear();
    drawLitWorld(tree, 0, AlongMinusZ, *renderer, lights, passes);
    EXPECT_EQ(recording.count("glUniformMatrix4fv"), 0u) << "the same view";
    EXPECT_EQ(recording.count("glBufferData"), 1u);
    EXPECT_EQ(recording.count("glDrawElements"), 4u);
    EXPECT_EQ(recording.count("glBindTexture"), 0u);
    // The near wall's program after the far wall's colour draw, then the far wall's two.
    EXPECT_EQ(recording.count("glUseProgram"), 3u);
}

// A polygon takes one draw for up to four lights; more take a light-sum draw per group of
// four and one colour draw.
TEST_F(GlslWorldRecording, ThePolygonsDrawsFollowItsLightCount) {
    std::vector<Polygon> wall;
    generated_levels::addRect(wall, {-100, -50, -200}, {0, 50, -200}, Vec3(0, 0, 1));
    wall.back().diffuseTexture = Diffuse;
    wall.back().bumpTexture = Bump;
    BspTree one;
    one.build(wall);
    std::string failure;
    std::unique_ptr<GlslWorld> oneWorld = GlslWorld::build(one, failure);
    ASSERT_TRUE(oneWorld) << failure;
    const LightPasses passes(LightingPath::Glsl, paths, oneWorld.get());
    const struct {
        int lights;
        uint32_t draws, lightDraws;
    } rows[] = {{1, 1, 1}, {3, 1, 1}, {4, 1, 1}, {5, 3, 2}, {8, 3, 2}, {9, 4, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.lights);
        std::vector<Light> reaching;
        for (int i = 0; i < row.lights; ++i) reaching.push_back(lightAt({float(-60 + 2 * i), 0, -150}, 80));
        recording.clear();
        FrameCounters counters;
        drawLitWorld(one, 0, AlongMinusZ, *renderer, reaching, passes, &counters);
        EXPECT_EQ(counters.lightPasses, uint32_t(row.lights));
        EXPECT_EQ(counters.drawCalls, row.draws);
        EXPECT_EQ(counters.lightDraws, row.lightDraws);
        EXPECT_EQ(recording.count("glDrawElements"), row.draws);
    }
}

// The translucent pass is the combiner path's, polygon by polygon.
TEST_F(GlslWorldRecording, TheTranslucentPassDrawsPolygonByPolygon) {
    std::vector<Polygon> pane;
    generated_levels::addRect(pane, {-100, -50, -200}, {0, 50, -200}, Vec3(0, 0, 1));
    pane.back().flags = PolyTranslucent;
    pane.back().diffuseTexture = Diffuse;
    pane.back().bumpTexture = Bump;
    BspTree glass;
    glass.build(pane);
    std::string failure;
    std::unique_ptr<GlslWorld> glassWorld = GlslWorld::build(glass, failure);
    ASSERT_TRUE(glassWorld);
    recording.clear();
    const LightPasses passes(LightingPath::Glsl, paths, glassWorld.get());
    FrameCounters counters;
    for (const int pass : {0, 1}) drawLitWorld(glass, pass, AlongMinusZ, *renderer, lights, passes, &counters);
    EXPECT_EQ(recording.count("glDrawElements"), 0u);
    EXPECT_EQ(recording.count("glBegin"), 2u) << "one light's pass and the colour pass";
    EXPECT_EQ(counters.polygonsDrawn, 1u);
    EXPECT_EQ(counters.lightDraws, 1u);
}

}  // namespace
