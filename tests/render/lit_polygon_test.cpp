// drawLitPolygon against the recording GL: the exact calls for one light, two lights, no
// light, an unlit and a translucent polygon, on the fragment-shader path and the
// texture-environment path: textures per unit, modes, program, blends, depth mask, and
// texture coordinates per unit in order. Also what the frame counters count.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gfx/renderer.h"
#include "render/frame_counters.h"
#include "render/light_pass.h"
#include "render/lighting.h"
#include "render/lit_polygon.h"
#include "render/material_textures.h"
#include "render/view.h"
#include "tests/gfx/first_slots.h"
#include "tests/gfx/test_textures.h"
#include "tests/render/render_test_support.h"
#include "tests/support/recording_gl.h"
#include "tests/world/bsp_test_helpers.h"
#include "world/bsp_tree.h"
#include "world/frustum.h"
#include "world/light.h"

namespace {

using render_testing::lightAt;

using Calls = std::vector<GlCall>;

Calls operator+(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The passes of the combiner paths, with the lookup textures and the program where the
// fixture registers them.
const Dot3LightPass dot3Pass(LightVectorVolumeTexture);
const SpecularProgramLightPass specularPass(SpecularBumpProgram, AttenuationVolumeTexture, NormalizationCubeMapTexture);

const char* const environmentPathExtensions =
    "GL_ARB_multitexture GL_EXT_texture3D GL_ARB_texture_cube_map GL_ARB_texture_env_combine "
    "GL_ARB_texture_env_dot3 GL_ARB_texture_env_crossbar";
const std::string programPathExtensions = std::string(environmentPathExtensions) + " GL_ATI_fragment_shader";

// The texture-environment calls that set a mode on a unit.
Calls modeCalls(int mode, int unit) {
    auto env = [](GLenum name, double value) { return glCall("glTexEnvi", GL_TEXTURE_ENV, name, value); };
    if (mode == Modulate) return {env(GL_TEXTURE_ENV_MODE, GL_MODULATE)};
    if (mode == ModulatePrimary)
        return {env(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB),     env(GL_COMBINE_RGB_ARB, GL_MODULATE),
                env(GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB),      env(GL_OPERAND0_RGB_ARB, GL_SRC_COLOR),
                env(GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB), env(GL_OPERAND1_RGB_ARB, GL_SRC_COLOR),
                env(GL_RGB_SCALE_ARB, 1)};
    return {env(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB),          env(GL_COMBINE_RGB_ARB, GL_DOT3_RGBA_ARB),
            env(GL_SOURCE0_RGB_ARB, GL_TEXTURE0_ARB + unit),     env(GL_OPERAND0_RGB_ARB, GL_SRC_COLOR),
            env(GL_SOURCE1_RGB_ARB, GL_TEXTURE0_ARB + unit + 1), env(GL_OPERAND1_RGB_ARB, GL_SRC_COLOR),
            env(GL_RGB_SCALE_ARB, 1)};
}

// Names match exactly, arguments within tolerance (texture coordinates are computed in floats;
// the half-angle vector with the fast inverse square root).
::testing::AssertionResult sameCalls(const Calls& actual, const Calls& expected, double tolerance = 2e-3) {
    const size_t n = std::min(actual.size(), expected.size());
    for (size_t i = 0; i < n; ++i) {
        const GlCall &a = actual[i], &e = expected[i];
        bool same = a.name == e.name && a.args.size() == e.args.size();
        for (size_t k = 0; same && k < a.args.size(); ++k) same = std::fabs(a.args[k] - e.args[k]) <= tolerance;
        if (!same) return ::testing::AssertionFailure() << "call " << i << " is " << a << ", expected " << e;
    }
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " calls, expected " << expected.size()
                                             << (actual.size() > n ? ", first extra: " : ", first missing: ")
                                             << (actual.size() > n ? actual[n] : expected[n]);
    return ::testing::AssertionSuccess();
}

// Texture names from the recording GL: registry index + 1, in upload order.
double nameOf(int index) { return index + 1; }
constexpr int Diffuse = 3, Bump = 4;
const SurfaceTextures Textures{Diffuse, Bump};

// A floor square 100 wide at height 0 with its colour coordinates running 0 to 1 along x and z.
Polygon floorPolygon(int flags) {
    Polygon p = bsp_test::floorSquare(0, 0, 0, 100, 100);
    p.setTextureFrame({0, 0, 0}, {0.01f, 0, 0}, {0, 0, 0.01f});
    p.flags = flags;
    p.material = 0;
    return p;
}

const Vec3 Eye(50, 100, 50);
const Light White = lightAt({50, 40, 50}, 100, {1, 1, 1, 1});
const Light Orange = lightAt({20, 30, 80}, 60, {1, 0.5f, 0.25f, 0.75f});
const Light FarAway = lightAt({50, 400, 50}, 100, {1, 1, 1, 1});

Calls colourFan(const Polygon& p) {
    Calls c{glCall("glBegin", GL_TRIANGLE_FAN)};
    for (const Vec3& v : p.vertices)
        c = c + Calls{glCall("glTexCoord2f", v.x / 100, v.z / 100), glCall("glVertex3fv", v.x, v.y, v.z)};
    return c + Calls{glCall("glEnd")};
}

Calls blackFan(const Polygon& p) {
    Calls c{glCall("glColor3f", 0, 0, 0), glCall("glBegin", GL_TRIANGLE_FAN)};
    for (const Vec3& v : p.vertices) c.push_back(glCall("glVertex3fv", v.x, v.y, v.z));
    return c + Calls{glCall("glEnd")};
}

// One light's fan: the light's position from the vertex in tangent space (texU = x, texV = z,
// normal = y) scaled by 0.5 / radius around 0.5, the colour coordinates, and on the program
// path the half-angle vector in the same frame, worked out exactly.
Calls lightFan(const Polygon& p, const Light& l, bool specular) {
    Calls c{glCall("glColor4fv", l.colour.x, l.colour.y, l.colour.z, l.colour.w), glCall("glBegin", GL_TRIANGLE_FAN)};
    const double k = 0.5 / l.radius;
    for (const Vec3& v : p.vertices) {
        const double wx = l.position.x - v.x, wy = l.position.y - v.y, wz = l.position.z - v.z;
        c.push_back(glCall("glMultiTexCoord3fARB", GL_TEXTURE0_ARB, wx * k + 0.5, wz * k + 0.5, wy * k + 0.5));
        c.push_back(glCall("glMultiTexCoord2fARB", GL_TEXTURE1_ARB, v.x / 100, v.z / 100));
        if (specular) {
            const double ex = Eye.x - v.x, ey = Eye.y - v.y, ez = Eye.z - v.z;
            const double le = std::sqrt(ex * ex + ey * ey + ez * ez), ll = std::sqrt(wx * wx + wy * wy + wz * wz);
            double hx = ex / le + wx / ll, hy = ey / le + wy / ll, hz = ez / le + wz / ll;
            const double lh = std::sqrt(hx * hx + hy * hy + hz * hz);
            hx /= lh, hy /= lh, hz /= lh;
            c.push_back(glCall("glMultiTexCoord3fARB", GL_TEXTURE2_ARB, hx, hz, hy));
        }
        c.push_back(glCall("glVertex3fv", v.x, v.y, v.z));
    }
    return c + Calls{glCall("glEnd")};
}

// First light's state from nothing bound: the program path's three units and program, or the
// texture-environment path's two units with their combine modes.
Calls firstLightState(bool specular) {
    if (specular)
        return {glCall("glEnable", GL_TEXTURE_3D),
                glCall("glBindTexture", GL_TEXTURE_3D, nameOf(AttenuationVolumeTexture)),
                glCall("glActiveTextureARB", GL_TEXTURE1_ARB),
                glCall("glEnable", GL_TEXTURE_2D),
                glCall("glBindTexture", GL_TEXTURE_2D, nameOf(Bump)),
                glCall("glActiveTextureARB", GL_TEXTURE2_ARB),
                glCall("glEnable", GL_TEXTURE_CUBE_MAP_ARB),
                glCall("glBindTexture", GL_TEXTURE_CUBE_MAP_ARB, nameOf(NormalizationCubeMapTexture)),
                glCall("glBindFragmentShaderATI", 1),
                glCall("glEnable", GL_FRAGMENT_SHADER_ATI)};
    return Calls{glCall("glEnable", GL_TEXTURE_3D),
                 glCall("glBindTexture", GL_TEXTURE_3D, nameOf(LightVectorVolumeTexture))} +
           modeCalls(Dot3NextUnit, 0) +
           Calls{glCall("glActiveTextureARB", GL_TEXTURE1_ARB), glCall("glEnable", GL_TEXTURE_2D),
                 glCall("glBindTexture", GL_TEXTURE_2D, nameOf(Bump))} +
           modeCalls(ModulatePrimary, 1);
}

// The colour pass's state after the light passes: the colour texture alone on unit 0 in
// Modulate, every other unit and the program off.
Calls colourPassUnits(bool specular) {
    Calls c{glCall("glActiveTextureARB", GL_TEXTURE0_ARB), glCall("glDisable", GL_TEXTURE_3D),
            glCall("glEnable", GL_TEXTURE_2D), glCall("glBindTexture", GL_TEXTURE_2D, nameOf(Diffuse))};
    if (!specular) c = c + modeCalls(Modulate, 0);
    c = c + Calls{glCall("glActiveTextureARB", GL_TEXTURE1_ARB), glCall("glDisable", GL_TEXTURE_2D)};
    if (specular)
        c = c + Calls{glCall("glActiveTextureARB", GL_TEXTURE2_ARB), glCall("glDisable", GL_TEXTURE_CUBE_MAP_ARB),
                      glCall("glDisable", GL_FRAGMENT_SHADER_ATI)};
    return c;
}

// A renderer on the recording GL with the three lookup textures, a colour map and a normal
// map, all uploaded, and the program at index 0 on the program path.
class DrawLitRecording : public ::testing::TestWithParam<bool> {
protected:
    DrawLitRecording() : recording(specular() ? programPathExtensions : environmentPathExtensions) {
        renderer = std::make_unique<Renderer>();
        EXPECT_EQ(renderer->addNormalizationCubeMap(2), NormalizationCubeMapTexture);
        EXPECT_EQ(renderer->addAttenuationVolume(2), AttenuationVolumeTexture);
        EXPECT_EQ(renderer->addLightVectorVolume(2), LightVectorVolumeTexture);
        EXPECT_EQ(renderer->addTexture(gfx_testing::writeTestPng("colour.png", 2, 2, 3).c_str()), Diffuse);
        EXPECT_EQ(renderer->addTexture(gfx_testing::writeTestPng("normals.png", 2, 2, 3).c_str()), Bump);
        if (specular()) {
            EXPECT_EQ(renderer->addFragmentShaderProgram(), SpecularBumpProgram);
            EXPECT_TRUE(renderer->endProgram(SpecularBumpProgram));
        }
        EXPECT_TRUE(renderer->uploadAll());
        recording.clear();
    }

    static bool specular() { return GetParam(); }
    // The floors ask for the specular formula; the texture-environment path draws dot3 anyway.
    int litFlag() const { return PolySpecular; }

    // As the paths pick the pass: the program's for what asks for it, where there is one.
    Calls draw(const Polygon& p, std::vector<Light> lights, FrameCounters* counters = nullptr) {
        const LightPass& pass = specular() && (p.flags & PolySpecular) ? static_cast<const LightPass&>(specularPass)
                                                                       : dot3Pass;
        FrameCounters unused;
        drawLitPolygon(p, Textures, Eye, *renderer, lights, pass, counters ? *counters : unused);
        return recording.take();
    }

    RecordingGl recording;  // outlives the renderer, whose destructor still calls GL
    std::unique_ptr<Renderer> renderer;
};

TEST_P(DrawLitRecording, OneLight) {
    const Polygon p = floorPolygon(litFlag());
    // The white light leaves the colour white, so the colour pass sends no colour of its own.
    const Calls expected = Calls{glCall("glDepthMask", GL_FALSE)} + firstLightState(specular()) +
                           lightFan(p, White, specular()) + Calls{glCall("glDepthMask", GL_TRUE)} +
                           colourPassUnits(specular()) +
                           Calls{glCall("glBlendFunc", GL_DST_COLOR, GL_SRC_COLOR), glCall("glEnable", GL_BLEND)} +
                           colourFan(p);
    EXPECT_TRUE(sameCalls(draw(p, {White}), expected));
}

// On a path with a specular program, what a material does not ask for is drawn with dot3.
TEST_P(DrawLitRecording, APolygonWithoutTheSpecularFlagTakesDot3OnEveryPath) {
    const Polygon p = floorPolygon(0);
    const Calls expected = Calls{glCall("glDepthMask", GL_FALSE)} + firstLightState(false) +
                           lightFan(p, White, false) + Calls{glCall("glDepthMask", GL_TRUE)} +
                           colourPassUnits(false) +
                           Calls{glCall("glBlendFunc", GL_DST_COLOR, GL_SRC_COLOR), glCall("glEnable", GL_BLEND)} +
                           colourFan(p);
    EXPECT_TRUE(sameCalls(draw(p, {White}), expected));
}

TEST_P(DrawLitRecording, OneLightSpotValues) {
    // Vertex 0 at the origin, the white light 50 along x and z and 40 up, radius 100.
    const Calls calls = draw(floorPolygon(litFlag()), {White});
    const Calls unit0 = [&] {
        Calls c;
        for (const GlCall& call : calls)
            if (call.name == "glMultiTexCoord3fARB" && call.args[0] == GL_TEXTURE0_ARB) c.push_back(call);
        return c;
    }();
    ASSERT_EQ(unit0.size(), 4u);
    EXPECT_TRUE(sameCalls({unit0[0]}, {glCall("glMultiTexCoord3fARB", GL_TEXTURE0_ARB, 0.75, 0.75, 0.7)}, 1e-6));
}

TEST_P(DrawLitRecording, TwoLightsAddTheSecondSaturating) {
    const Polygon p = floorPolygon(litFlag());
    const Calls expected = Calls{glCall("glDepthMask", GL_FALSE)} + firstLightState(specular()) +
                           lightFan(p, White, specular()) +
                           Calls{glCall("glBlendFunc", GL_ONE_MINUS_DST_COLOR, GL_ONE), glCall("glEnable", GL_BLEND)} +
                           lightFan(p, Orange, specular()) + Calls{glCall("glDepthMask", GL_TRUE)} +
                           colourPassUnits(specular()) +
                           Calls{glCall("glBlendFunc", GL_DST_COLOR, GL_SRC_COLOR), glCall("glColor3f", 1, 1, 1)} +
                           colourFan(p);
    FrameCounters counters;
    EXPECT_TRUE(sameCalls(draw(p, {White, FarAway, Orange}, &counters), expected));
    EXPECT_EQ(counters.polygonsDrawn, 1u);
    EXPECT_EQ(counters.lightPasses, 2u);
    EXPECT_EQ(counters.drawCalls, 3u);
    EXPECT_EQ(counters.blackFills, 0u);
}

TEST_P(DrawLitRecording, NoLightFillsBlack) {
    const Polygon p = floorPolygon(litFlag());
    // Nothing but the black fill: no depth writes turned off and on around nothing.
    const Calls expected = blackFan(p);
    FrameCounters counters;
    EXPECT_TRUE(sameCalls(draw(p, {FarAway}, &counters), expected));
    EXPECT_EQ(counters.blackFills, 1u);
    EXPECT_EQ(counters.drawCalls, 1u);
    EXPECT_EQ(counters.lightPasses, 0u);
}

TEST_P(DrawLitRecording, UnlitShowsTheColourTextureAloneEvenWhenTranslucent) {
    for (const int flags : {int(PolyUnlit), PolyUnlit | PolyTranslucent}) {
        SCOPED_TRACE(flags);
        const Polygon p = floorPolygon(litFlag() | flags);
        // The second time the texture is still bound to the unit's disabled target, and the
        // colour is still white.
        Calls expected{glCall("glEnable", GL_TEXTURE_2D)};
        if (flags == int(PolyUnlit))
            expected = expected + Calls{glCall("glBindTexture", GL_TEXTURE_2D, nameOf(Diffuse)),
                                        glCall("glColor3f", 1, 1, 1)};
        expected = expected + colourFan(p);
        EXPECT_TRUE(sameCalls(draw(p, {White, Orange}), expected));
        renderer->apply();  // back to nothing bound
        recording.clear();
    }
}

TEST_P(DrawLitRecording, TranslucentBlendsTheFirstLightByItsAlpha) {
    const Polygon p = floorPolygon(litFlag() | PolyTranslucent);
    const Calls expected =
        Calls{glCall("glDepthMask", GL_FALSE)} + firstLightState(specular()) +
        Calls{glCall("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), glCall("glEnable", GL_BLEND)} +
        lightFan(p, Orange, specular()) + Calls{glCall("glDepthMask", GL_TRUE)} + colourPassUnits(specular()) +
        Calls{glCall("glBlendFunc", GL_DST_COLOR, GL_SRC_COLOR), glCall("glColor3f", 1, 1, 1)} + colourFan(p);
    EXPECT_TRUE(sameCalls(draw(p, {Orange}), expected));
}

TEST_P(DrawLitRecording, TranslucentWithoutLightStillFillsBlackUnderItsBlend) {
    const Polygon p = floorPolygon(litFlag() | PolyTranslucent);
    const Calls expected = Calls{glCall("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
                                 glCall("glEnable", GL_BLEND)} +
                           blackFan(p);
    EXPECT_TRUE(sameCalls(draw(p, {}), expected));
}

INSTANTIATE_TEST_SUITE_P(Paths, DrawLitRecording, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& path) {
                             return path.param ? "SpecularProgram" : "TextureEnvironment";
                         });

// The frame counters over two passes of a small tree on the texture-environment path: what
// the walk entered, what was drawn and what the renderer's applies sent and skipped.
TEST(RenderCounters, CountWhatTheFrameSent) {
    RecordingGl recording(programPathExtensions);
    Renderer renderer;
    MaterialTextures materials;
    materials.set(0, {renderer.addTexture(gfx_testing::writeTestPng("colour.png", 2, 2, 3).c_str()),
                      renderer.addTexture(gfx_testing::writeTestPng("normals.png", 2, 2, 3).c_str())});
    renderer.uploadAll();

    // Three floors under an eye looking down from above them all; the middle one translucent,
    // the lowest out of every light's reach.
    std::vector<Polygon> floors;
    for (int i = 0; i < 3; ++i) {
        Polygon p = floorPolygon(i == 1 ? PolyTranslucent : 0);
        for (Vec3& v : p.vertices) v.y = 20 * float(i);
        p.computePlane();
        floors.push_back(p);
    }
    BspTree tree;
    tree.build(floors, {1});
    ASSERT_EQ(tree.nodeCount(), 3);
    const float lookDown[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, -50, 50, -200, 1};  // from (50, 200, 50)
    const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.002f, -1, 0, 0, -2.002f, 0};
    const std::vector<Light> lights = {lightAt({50, 45, 50}, 40, {1, 1, 1, 1}), lightAt({50, 30, 50}, 25, {1, 1, 1, 1})};
    const View view(Mat4::fromColumns(projection), Mat4::fromColumns(lookDown), {50, 200, 50});
    Lighting lighting(renderer, askLightingDriver(renderer, Gl2Load{}));
    lighting.setLevel(tree, materials);
    ASSERT_FALSE(lighting.choose(LightingPath::TextureEnv).requestRefused);
    auto drawFrame = [&](FrameCounters* counters) {
        for (const int pass : {0, 1}) lighting.drawPass(pass, view, lights, counters);
    };
    // Each frame below starts from the state a frame and an empty apply leave.
    auto startFrame = [&] {
        drawFrame(nullptr);
        renderer.apply();
        recording.clear();
    };
    startFrame();

    FrameCounters counters;
    const RenderStateCounters before = renderer.counters();
    drawFrame(&counters);
    EXPECT_EQ(counters.nodesVisited, 6u);
    EXPECT_EQ(counters.polygonsDrawn, 3u);
    // The top floor takes the first light only (the second is 15 below it, beyond a tenth of
    // 25 behind), the translucent one both, the lowest none.
    EXPECT_EQ(counters.lightPasses, 3u);
    EXPECT_EQ(counters.blackFills, 1u);
    EXPECT_EQ(counters.drawCalls, recording.count("glBegin"));
    EXPECT_EQ(counters.drawCalls, 6u);
    EXPECT_EQ(counters.stateCallsSent, renderer.counters().callsSent - before.callsSent);
    EXPECT_EQ(counters.stateCallsSkipped, renderer.counters().callsSkipped - before.callsSkipped);
    EXPECT_GT(counters.stateCallsSent, 0u);
    EXPECT_GT(counters.stateCallsSkipped, 0u);

    // Without counters the frame sends the same calls.
    const Calls withCounters = recording.take();
    startFrame();
    drawFrame(nullptr);
    EXPECT_EQ(recording.take(), withCounters);
}

}  // namespace
