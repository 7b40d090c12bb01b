// The lighting paths on the recording GL: what is asked of the driver, which programs are
// recorded and where, and what a refused program leaves.

#include "render/lighting_setup.h"

#include <gtest/gtest.h>

#include "gfx/combiner_program.h"
#include "gfx/renderer.h"
#include "render/light_pass.h"
#include "tests/support/recording_gl.h"
#include "world/polygon.h"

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
    EXPECT_TRUE(recording.calls().empty());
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
