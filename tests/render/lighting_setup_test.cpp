// The lighting paths on the recording GL: what is asked of the driver, which programs are
// recorded and where, and what a refused program leaves.

#include "render/lighting_setup.h"

#include <gtest/gtest.h>

#include "gfx/combiner_program.h"
#include "gfx/renderer.h"
#include "render/light_pass.h"
#include "tests/support/recording_gl.h"
#include "world/polygon.h"
#include "gfx/shader_program.h"

namespace {

constexpr LightingPath FS = LightingPath::FragmentShader;
constexpr LightingPath RC = LightingPath::RegisterCombiners;
constexpr LightingPath TE = LightingPath::TextureEnv;

TEST(LightingSetup, TheFragmentShaderProgramTakesTheFirstSlot) {
    RecordingGl recording("GL_ARB_multitexture GL_ATI_fragment_shader");
    Renderer renderer;
    recording.clear();
    const LightingPaths paths = setUpLightingPaths(renderer, Gl2Load{});
    EXPECT_TRUE(paths.usable(FS));
    EXPECT_FALSE(paths.usable(RC));
    EXPECT_TRUE(paths.usable(TE));
    EXPECT_EQ(paths.programOf(FS), SpecularBumpProgram);
    EXPECT_EQ(paths.programOf(RC), -1);
    EXPECT_EQ(paths.programOf(TE), -1);
    // Without the combiner extension its count is never asked for.
    EXPECT_EQ(recording.count("glGetIntegerv"), 0u);
    EXPECT_EQ(recording.count("glEndFragmentShaderATI"), 1u);
}

TEST(LightingSetup, TheCombinerCountDecidesWhetherItsProgramIsRecorded) {
    for (const GLint combiners : {8, 7, 6, 2}) {
        SCOPED_TRACE(combiners);
        RecordingGl recording("GL_ARB_multitexture GL_NV_register_combiners");
        recording.answerInteger(GL_MAX_GENERAL_COMBINERS_NV, combiners);
        Renderer renderer;
        recording.clear();
        const LightingPaths paths = setUpLightingPaths(renderer, Gl2Load{});
        EXPECT_EQ(recording.calls().front(), glCall("glGetIntegerv", GL_MAX_GENERAL_COMBINERS_NV));
        const bool enough = combiners > 6;
        EXPECT_EQ(paths.usable(RC), enough);
        EXPECT_EQ(paths.programOf(RC), enough ? SpecularBumpProgram : -1);
        EXPECT_EQ(recording.count("glNewList"), enough ? 1u : 0u);
        EXPECT_EQ(chooseLightingPath(std::nullopt, paths.support).path, enough ? RC : TE);
    }
}

TEST(LightingSetup, BothMechanismsAreRecordedTheFragmentShaderFirst) {
    RecordingGl recording("GL_ARB_multitexture GL_ATI_fragment_shader GL_NV_register_combiners");
    recording.answerInteger(GL_MAX_GENERAL_COMBINERS_NV, 8);
    Renderer renderer;
    const LightingPaths paths = setUpLightingPaths(renderer, Gl2Load{});
    EXPECT_EQ(paths.programOf(FS), 0);
    EXPECT_EQ(paths.programOf(RC), 1);
    EXPECT_EQ(renderer.program(0)->target(), GLenum(GL_FRAGMENT_SHADER_ATI));
    EXPECT_EQ(renderer.program(1)->target(), GLenum(GL_REGISTER_COMBINERS_NV));
    // The register-combiner path's passes bind its own program.
    const LightPasses passes(RC, paths);
    Polygon floor;
    floor.flags = PolySpecular;
    recording.clear();
    passes.forPolygon(floor).request(floor, renderer);
    renderer.apply();
    EXPECT_EQ(recording.count("glCallList"), 1u);
    EXPECT_EQ(recording.count("glBindFragmentShaderATI"), 0u);
}

TEST(LightingSetup, NeitherMechanismRecordsNothing) {
    RecordingGl recording("GL_ARB_multitexture");
    Renderer renderer;
    recording.clear();
    const LightingPaths paths = setUpLightingPaths(renderer, Gl2Load{});
    // Only the renderer's name is asked, for the full GLSL path's texture formats.
    EXPECT_EQ(recording.calls(), std::vector<GlCall>{glCall("glGetString", GL_RENDERER)});
    EXPECT_FALSE(paths.softwareRasteriser);
    EXPECT_EQ(renderer.programCount(), 0);
    EXPECT_EQ(chooseLightingPath(std::nullopt, paths.support).path, TE);
}

// The extension registry keeps saying what the driver lists; the path says what draws.
TEST(LightingSetup, ARefusedProgramLeavesTheFlagAndTheTextureEnvironmentDraws) {
    RecordingGl recording("GL_ARB_multitexture GL_ATI_fragment_shader");
    Renderer renderer;
    recording.raiseErrorAfter("glEndFragmentShaderATI", GL_INVALID_OPERATION);
    const LightingPaths paths = setUpLightingPaths(renderer, Gl2Load{});
    EXPECT_TRUE(glExtensions.ATI_fragment_shader);
    EXPECT_FALSE(paths.usable(FS));
    EXPECT_EQ(paths.programOf(FS), -1);
    EXPECT_EQ(paths.support[size_t(FS)].reason, "fragment-shader program refused: GL_INVALID_OPERATION");
    const LightingChoice choice = chooseLightingPath(std::nullopt, paths.support);
    EXPECT_EQ(choice.path, TE);
    // A path without its program draws every polygon with dot3, PolySpecular or not.
    Polygon floor;
    floor.flags = PolySpecular;
    EXPECT_EQ(&LightPasses(FS, paths).forPolygon(floor), &dot3LightPass());
}

}  // namespace

TEST(LightingSetup, SoftwareRasterisersByTheirNames) {
    for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 Software Rasterizer",
                             "Google SwiftShader"})
        EXPECT_TRUE(isSoftwareRasteriser(name)) << name;
    for (const char* name : {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", "Mesa Intel(R) UHD Graphics 620",
                             "NVIDIA GeForce GTX 1060/PCIe/SSE2", "recording", ""})
        EXPECT_FALSE(isSoftwareRasteriser(name)) << name;
    EXPECT_FALSE(isSoftwareRasteriser(nullptr));
}

// The GLSL paths on a recording GL 2.1 driver: their programs compiled, linked and their
// samplers set; a failure reported in full (on standard error and in glslFailures) and auto
// taking the next path with the failure's first line as its reason.
class GlslSetup : public testing::Test {
protected:
    void SetUp() override { recording.answerVersions("2.1 Mesa 7.0.4", "1.20"); }
    LightingPaths setUp() {
        gl2Load = loadGl2Core(RecordingGl::lookup);
        renderer = std::make_unique<Renderer>();
        testing::internal::CaptureStderr();
        LightingPaths paths = setUpLightingPaths(*renderer, gl2Load);
        errors = testing::internal::GetCapturedStderr();
        return paths;
    }
    RecordingGl recording{"GL_ARB_multitexture GL_ATI_fragment_shader"};
    Gl2Load gl2Load;
    std::unique_ptr<Renderer> renderer;
    std::string errors;
};

constexpr LightingPath GL = LightingPath::Glsl;
constexpr LightingPath GF = LightingPath::GlslFull;

TEST_F(GlslSetup, BothModesBuildTheirProgramsAndAutoTakesTheFaithfulOne) {
    const LightingPaths paths = setUp();
    EXPECT_TRUE(paths.usable(GL));
    EXPECT_TRUE(paths.usable(GF));
    EXPECT_EQ(paths.support[size_t(GL)].reason, "GLSL programs linked (OpenGL 2.1, GLSL 1.20)");
    EXPECT_EQ(errors, "");
    EXPECT_EQ(paths.glslFailures, "");
    // Per formula a program per light count and one that leaves the light sum; the colour and
    // black programs shared.
    EXPECT_EQ(renderer->shaderProgramCount(), 3 * (GlslLightsPerDraw + 1) + 2);
    EXPECT_EQ(size_t(renderer->shaderProgramCount()), glslProgramSources(GL).size() + glslProgramSources(GF).size() - 2);
    for (const GlslFormula formula : {GlslFormula::Dot3, GlslFormula::Specular, GlslFormula::Full}) {
        for (int lights = 1; lights <= GlslLightsPerDraw; ++lights)
            EXPECT_NE(renderer->shaderProgram(paths.glsl.litProgram(formula, lights)), nullptr);
        EXPECT_NE(renderer->shaderProgram(paths.glsl.lightSumProgram(formula)), nullptr);
    }
    EXPECT_NE(renderer->shaderProgram(paths.glsl.colour), nullptr);
    EXPECT_NE(renderer->shaderProgram(paths.glsl.black), nullptr);
    // Every source starts with the version it is written for, whatever the context's.
    for (const std::string& source : recording.shaderSources()) EXPECT_EQ(source.rfind("#version 120\n", 0), 0u);
    // Samplers are set to their units once, with the program bound through the renderer.
    EXPECT_GT(recording.count("glUniform1i"), 0u);
    EXPECT_EQ(renderer->boundShaderProgram(), renderer->shaderProgramCount() - 1);
    EXPECT_EQ(chooseLightingPath(std::nullopt, paths.support).path, GL);
    // The faithful path draws the fragment shader's formulas where that path can run.
    EXPECT_TRUE(paths.combinerSpecular());
}

TEST_F(GlslSetup, ACompileFailureWithAnEmptyLogIsReportedAndAutoFallsBack) {
    // The faithful fragment shader, every variant of it.
    recording.failCompileOf("lightVector - 0.5", "");
    const LightingPaths paths = setUp();
    EXPECT_FALSE(paths.usable(GL));
    EXPECT_TRUE(paths.usable(GF));
    EXPECT_EQ(paths.support[size_t(GL)].reason,
              "GLSL program refused: faithful_light.frag (dot3, 1 light) failed to compile");
    EXPECT_EQ(errors, "faithful_light.frag (dot3, 1 light) failed to compile:\n(the driver gave no log)\n");
    EXPECT_EQ(paths.glslFailures, errors);
    const LightingChoice choice = chooseLightingPath(std::nullopt, paths.support);
    EXPECT_EQ(choice.path, LightingPath::FragmentShader);
    EXPECT_EQ(choice.reason, "GLSL program refused: faithful_light.frag (dot3, 1 light) failed to compile");
    // Forced, it fails as a missing combiner path does.
    const LightingChoice forced = chooseLightingPath(GL, paths.support);
    EXPECT_TRUE(forced.requestRefused);
    EXPECT_EQ(forced.refusal,
              "glsl cannot run: GLSL program refused: faithful_light.frag (dot3, 1 light) failed to compile");
}

TEST_F(GlslSetup, ALinkFailureIsReportedWithItsLogAndAutoFallsBack) {
    recording.failLink(0, "error: too many varyings\n");
    const LightingPaths paths = setUp();
    EXPECT_FALSE(paths.usable(GL));
    EXPECT_FALSE(paths.usable(GF));
    EXPECT_EQ(paths.support[size_t(GL)].reason,
              "GLSL program refused: program lit dot3, 1 light (lit_surface.vert (dot3, 1 light), "
              "faithful_light.frag (dot3, 1 light)) failed to link");
    EXPECT_NE(errors.find("failed to link:\nerror: too many varyings\n"), std::string::npos) << errors;
    EXPECT_EQ(renderer->shaderProgramCount(), 0);
    EXPECT_EQ(chooseLightingPath(std::nullopt, paths.support).path, LightingPath::FragmentShader);
}

TEST_F(GlslSetup, BelowGl2NeitherModeIsOfferedAndNothingIsCompiled) {
    recording.answerVersions("1.5 Mesa 6.5", "");
    const LightingPaths paths = setUp();
    EXPECT_FALSE(gl2Load.loaded);
    EXPECT_FALSE(paths.usable(GL));
    EXPECT_FALSE(paths.usable(GF));
    EXPECT_EQ(paths.support[size_t(GL)].reason,
              "GLSL not offered: OpenGL 1.5 (GL_VERSION \"1.5 Mesa 6.5\"), GLSL needs 2.0");
    EXPECT_EQ(recording.count("glCreateShader"), 0u);
    EXPECT_EQ(chooseLightingPath(std::nullopt, paths.support).path, LightingPath::FragmentShader);
}

TEST_F(GlslSetup, TooFewTextureUnitsForThePasses) {
    recording.answerInteger(GL_MAX_TEXTURE_UNITS_ARB, 2);
    const LightingPaths paths = setUp();
    EXPECT_FALSE(paths.usable(GL));
    EXPECT_EQ(paths.support[size_t(GL)].reason, "GLSL needs 4 texture units, the driver offers 2");
    EXPECT_EQ(recording.count("glCreateShader"), 0u);
}
