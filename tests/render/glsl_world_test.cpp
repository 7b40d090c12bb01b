// The GLSL back end against the recording GL: the static buffers made once, then per frame
// one index upload and a draw per batch with its program, textures and light uniforms; a
// polygon reached by more lights than a draw adds takes light-sum draws blended as the
// combiner passes are, then one colour draw; and the renderer's cache left true.

#include "render/glsl/glsl_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "gfx/gl/gl2_core.h"
#include "gfx/renderer.h"
#include "gfx/shader_program.h"
#include "render/frame_counters.h"
#include "render/glsl/glsl_lighting.h"
#include "render/lighting.h"
#include "render/material_textures.h"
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

class GlslWorldRecording : public testing::Test {
protected:
    void SetUp() override {
        recording.answerVersions("2.1 Mesa 7.0.4", "1.20");
        gl2 = loadGl2Core(RecordingGl::lookup);
        renderer = std::make_unique<Renderer>();
        materials.set(0, {renderer->addTexture(gfx_testing::writeTestPng("colour.png", 2, 2, 3).c_str()),
                          renderer->addTexture(gfx_testing::writeTestPng("normals.png", 2, 2, 3).c_str())});
        ASSERT_TRUE(renderer->uploadAll());
        // Two walls facing the camera: the near one (x -100 to 0) in reach of one light, the
        // far one (x 0 to 100) of six.
        std::vector<Polygon> walls;
        generated_levels::addRect(walls, {-100, -50, -200}, {0, 50, -200}, Vec3(0, 0, 1));
        generated_levels::addRect(walls, {0, -50, -300}, {100, 50, -300}, Vec3(0, 0, 1));
        for (Polygon& wall : walls) wall.material = 0;
        tree.build(walls);
        lights.push_back(lightAt({-50, 0, -150}, 80, {1, 0.5f, 0.25f, 1}));
        for (int i = 0; i < 6; ++i) lights.push_back(lightAt({float(10 + 15 * i), 0, -250}, 80, {0.1f * float(i + 1), 1, 1, 1}));
        recording.clear();
        lighting = glslLightingOf(tree);
    }

    // The faithful GLSL path set up for level, as a scene's load sets it up.
    std::unique_ptr<Lighting> glslLightingOf(const BspTree& level) {
        auto made = std::make_unique<Lighting>(*renderer, askLightingDriver(*renderer, gl2));
        made->setLevel(level, materials);
        const LightingChoice choice = made->choose(LightingPath::Glsl);
        EXPECT_FALSE(choice.requestRefused) << choice.refusal;
        return made;
    }

    RecordingGl recording{"GL_ARB_multitexture GL_ARB_texture_env_combine GL_ARB_texture_env_dot3 "
                          "GL_ARB_texture_env_crossbar GL_EXT_texture3D GL_ARB_texture_cube_map GL_ATI_fragment_shader"};
    Gl2Load gl2;
    std::unique_ptr<Renderer> renderer;
    MaterialTextures materials;
    BspTree tree;
    std::vector<Light> lights;
    std::unique_ptr<Lighting> lighting;
};

TEST_F(GlslWorldRecording, BuffersOnceThenPerFrameTheIndicesAndADrawPerBatch) {
    // Two quads of four corners, 14 floats each, in one buffer made at the set-up.
    const Calls vertexData = [&] {
        Calls found;
        for (const GlCall& call : recording.named("glBufferData"))
            if (call.args[0] == GL_ARRAY_BUFFER) found.push_back(call);
        return found;
    }();
    EXPECT_EQ(vertexData, Calls{glCall("glBufferData", GL_ARRAY_BUFFER, 2 * 4 * 14 * sizeof(float), 0, GL_STATIC_DRAW)});
    // The level's vertex and index buffers, and the quads' stream and index buffers.
    EXPECT_EQ(recording.count("glGenBuffers"), 4u);
    recording.clear();

    FrameCounters counters;
    lighting->drawPass(0, AlongMinusZ, lights, &counters);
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
    const double colourAt = recording.uniformLocation("lightColour");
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
    recording.clear();
    lighting->drawPass(0, AlongMinusZ, lights);
    // Each program used takes the view's matrix once.
    const Calls matrices = recording.named("glUniformMatrix4fv");
    EXPECT_EQ(matrices.size(), 3u) << "the near wall's program, the light sum's and the colour program";
    for (const GlCall& call : matrices)
        EXPECT_EQ(std::vector<double>(call.args.begin() + 3, call.args.end()),
                  std::vector<double>(AlongMinusZ.viewProjection.m.begin(), AlongMinusZ.viewProjection.m.end()));
    recording.clear();
    lighting->drawPass(0, AlongMinusZ, lights);
    EXPECT_EQ(recording.count("glUniformMatrix4fv"), 0u) << "the same view";
    EXPECT_EQ(recording.count("glGetUniformLocation"), 0u) << "located at link";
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
    wall.back().material = 0;
    BspTree one;
    one.build(wall);
    const std::unique_ptr<Lighting> oneLighting = glslLightingOf(one);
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
        oneLighting->drawPass(0, AlongMinusZ, reaching, &counters);
        EXPECT_EQ(counters.lightPasses, uint32_t(row.lights));
        EXPECT_EQ(counters.drawCalls, row.draws);
        EXPECT_EQ(counters.lightDraws, row.lightDraws);
        EXPECT_EQ(recording.count("glDrawElements"), row.draws);
    }
}

// The set-up draws every program once in each state a frame of the level can draw it in (for
// a driver that makes its machine code at a state's first draw), all of it outside the view.
TEST_F(GlslWorldRecording, TheSetUpDrawsEveryVariantOnceOutsideTheView) {
    std::vector<Polygon> walls;
    for (int i = 0; i < 3; ++i) {
        generated_levels::addRect(walls, {float(100 * i - 150), -50, -200}, {float(100 * i - 50), 50, -200},
                                  Vec3(0, 0, 1));
        walls.back().material = i;
    }
    walls[0].flags = PolySpecular;
    walls[2].flags = PolyUnlit;
    materials.set(1, materials.of(0));
    materials.set(2, materials.of(0));
    BspTree level;
    level.build(walls);
    const int programsBefore = renderer->shaderProgramCount();
    recording.clear();
    const std::unique_ptr<Lighting> warmed = glslLightingOf(level);
    const Calls draws = recording.named("glDrawElements");
    // Per lit state (the specular wall's, the plain one's): one to four lights, then a light
    // sum of two draws and its colour draw; the unlit wall's and the black fill.
    EXPECT_EQ(draws.size(), 2u * (GlslLightsPerDraw + 3) + 2);
    for (const GlCall& draw : draws) EXPECT_EQ(draw.args[1], 3) << draw;
    // Every program of the table is drawn with.
    std::set<double> programsDrawn;
    for (const GlCall& use : recording.named("glUseProgram"))
        if (use.args[0] != 0) programsDrawn.insert(use.args[0]);
    EXPECT_EQ(programsDrawn.size(), size_t(renderer->shaderProgramCount() - programsBefore));
    // Every corner behind the eye.
    Mat4 behind;
    behind.m.fill(0);
    behind.m[15] = -1;
    for (const GlCall& matrix : recording.named("glUniformMatrix4fv"))
        EXPECT_EQ(std::vector<double>(matrix.args.begin() + 3, matrix.args.end()),
                  std::vector<double>(behind.m.begin(), behind.m.end()));
    // In a frame's depth state (the function is the renderer's, as a frame's is), left as found.
    const Calls enables = recording.named("glEnable");
    EXPECT_NE(std::find(enables.begin(), enables.end(), glCall("glEnable", GL_DEPTH_TEST)), enables.end());
    EXPECT_EQ(recording.named("glDisable").back(), glCall("glDisable", GL_DEPTH_TEST));
    // The first frame gives each program its real matrix.
    recording.clear();
    warmed->drawPass(0, AlongMinusZ, lights);
    EXPECT_GT(recording.count("glUniformMatrix4fv"), 0u);
}

// The translucent pass draws as the combiner paths' passes do, polygon by polygon, from the
// level's buffers: each light laid over what lies behind by its alpha, as the light sum's
// program gives it (the sum alone), then the colour pass. Every draw writes the depth, as the
// colour pass does after the light passes anyway.
TEST_F(GlslWorldRecording, TheTranslucentPassDrawsPolygonByPolygon) {
    std::vector<Polygon> pane;
    generated_levels::addRect(pane, {-100, -50, -200}, {0, 50, -200}, Vec3(0, 0, 1));
    pane.back().flags = PolyTranslucent;
    pane.back().material = 0;
    BspTree glass;
    glass.build(pane);
    const std::unique_ptr<Lighting> glassLighting = glslLightingOf(glass);
    recording.clear();
    FrameCounters counters;
    for (const int pass : {0, 1}) glassLighting->drawPass(pass, AlongMinusZ, lights, &counters);
    EXPECT_EQ(recording.count("glBegin"), 0u);
    EXPECT_EQ(recording.named("glDrawElements"),
              (Calls{glCall("glDrawElements", GL_TRIANGLES, 6, GL_UNSIGNED_INT, 0),
                     glCall("glDrawElements", GL_TRIANGLES, 6, GL_UNSIGNED_INT, 0)}))
        << "one light's pass and the colour pass";
    EXPECT_EQ(recording.named("glBlendFunc"), (Calls{glCall("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
                                                     glCall("glBlendFunc", GL_DST_COLOR, GL_SRC_COLOR)}));
    EXPECT_EQ(recording.count("glDepthMask"), 0u) << "left writing from the opaque pass";
    EXPECT_EQ(counters.polygonsDrawn, 1u);
    EXPECT_EQ(counters.lightDraws, 1u);
}

}  // namespace
