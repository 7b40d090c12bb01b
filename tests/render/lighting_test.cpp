// The lighting paths on the recording GL: what is asked of the driver, which path is set up
// when (only the one taken at load; another when it is first switched to), which programs
// are recorded or linked, and what a refused program leaves.

#include "render/glsl/shader_quads.h"
#include "render/lighting.h"

#include <gtest/gtest.h>

#include "gfx/combiner_program.h"
#include "gfx/renderer.h"
#include "gfx/shader_program.h"
#include "render/frame_counters.h"
#include "render/glsl/glsl_programs.h"
#include "render/material_textures.h"
#include "render/view.h"
#include "tests/gfx/test_textures.h"
#include "tests/render/render_test_support.h"
#include "tests/support/generated_levels.h"
#include "tests/support/recording_gl.h"
#include "world/bsp_tree.h"
#include "world/light.h"
#include "world/polygon.h"

namespace {

constexpr LightingPath GL = LightingPath::Glsl;
constexpr LightingPath FS = LightingPath::FragmentShader;
constexpr LightingPath RC = LightingPath::RegisterCombiners;
constexpr LightingPath TE = LightingPath::TextureEnv;
constexpr LightingPath GF = LightingPath::GlslFull;

// Everything the dot3 passes and the specular passes draw with.
const std::string Base =
    "GL_ARB_multitexture GL_ARB_texture_env_combine GL_ARB_texture_env_dot3 GL_ARB_texture_env_crossbar "
    "GL_EXT_texture3D GL_ARB_texture_cube_map";

// A wall in front of the camera at the origin (looking along -z), of material 0, lit by one
// light; its material asks for the specular formula.
struct Level {
    BspTree tree;
    MaterialTextures materials;
    std::vector<Light> lights{render_testing::lightAt({-50, 0, -150}, 80)};
    View view = render_testing::viewFromOrigin(90, 10000);

    explicit Level(Renderer& renderer, int flags = PolySpecular) {
        std::vector<Polygon> walls;
        generated_levels::addRect(walls, {-100, -50, -200}, {0, 50, -200}, Vec3(0, 0, 1));
        walls.back().flags = flags;
        walls.back().material = 0;
        tree.build(walls);
        materials.set(0, {renderer.addTexture(gfx_testing::writeTestPng("colour.png", 2, 2, 3).c_str()),
                          renderer.addTexture(gfx_testing::writeTestPng("normals.png", 2, 2, 3).c_str())});
        renderer.uploadAll();
    }
};

// A renderer, its lighting paths probed and given the level.
struct LitScene {
    explicit LitScene(const Gl2Load& glsl = Gl2Load{})
        : level(renderer), lighting(renderer, askLightingDriver(renderer, glsl)) {
        lighting.setLevel(level.tree, level.materials);
    }
    Renderer renderer;
    Level level;
    Lighting lighting;
};

TEST(Lighting, OnlyThePathTakenIsSetUp) {
    RecordingGl recording(Base + " GL_ATI_fragment_shader GL_NV_register_combiners");
    recording.answerInteger(GL_MAX_GENERAL_COMBINERS_NV, 8);
    LitScene scene;
    // Probing made nothing.
    EXPECT_EQ(scene.renderer.programCount(), 0);
    EXPECT_EQ(recording.count("glGenFragmentShadersATI"), 0u);
    EXPECT_TRUE(scene.lighting.support(FS).usable);
    EXPECT_EQ(scene.lighting.support(FS).reason, "GL_ATI_fragment_shader offered");
    const LightingChoice choice = scene.lighting.choose(std::nullopt);
    EXPECT_EQ(choice.path, FS);
    EXPECT_EQ(scene.lighting.path(), FS);
    EXPECT_EQ(scene.lighting.support(FS).reason, "GL_ATI_fragment_shader program recorded");
    ASSERT_EQ(scene.renderer.programCount(), 1);
    EXPECT_EQ(scene.renderer.program(0)->target(), GLenum(GL_FRAGMENT_SHADER_ATI));
    EXPECT_EQ(recording.count("glNewList"), 0u) << "the register combiners' program waits for its path";
    EXPECT_NE(scene.lighting.backend(FS), nullptr);
    EXPECT_EQ(scene.lighting.backend(RC), nullptr);

    // Switched to, the other path records its own program and draws with it.
    ASSERT_TRUE(scene.lighting.use(RC));
    EXPECT_EQ(scene.lighting.path(), RC);
    ASSERT_EQ(scene.renderer.programCount(), 2);
    EXPECT_EQ(scene.renderer.program(1)->target(), GLenum(GL_REGISTER_COMBINERS_NV));
    recording.clear();
    scene.lighting.drawPass(0, scene.level.view, scene.level.lights);
    EXPECT_EQ(recording.count("glCallList"), 1u);
    EXPECT_EQ(recording.count("glBindFragmentShaderATI"), 0u);
    // And back, nothing recorded again.
    ASSERT_TRUE(scene.lighting.use(FS));
    EXPECT_EQ(scene.renderer.programCount(), 2);
}

TEST(Lighting, TheCombinerCountDecidesWhetherItsPathCanRun) {
    for (const GLint combiners : {8, 7, 6, 2}) {
        SCOPED_TRACE(combiners);
        RecordingGl recording(Base + " GL_NV_register_combiners");
        recording.answerInteger(GL_MAX_GENERAL_COMBINERS_NV, combiners);
        Renderer renderer;
        recording.clear();
        const LightingDriver driver = askLightingDriver(renderer, Gl2Load{});
        EXPECT_EQ(recording.calls().front(), glCall("glGetIntegerv", GL_MAX_GENERAL_COMBINERS_NV));
        EXPECT_EQ(driver.generalCombiners, combiners);
        const Level level(renderer);
        Lighting lighting(renderer, driver);
        lighting.setLevel(level.tree, level.materials);
        const bool enough = combiners > 6;
        EXPECT_EQ(lighting.support(RC).usable, enough);
        EXPECT_EQ(lighting.choose(std::nullopt).path, enough ? RC : TE);
        EXPECT_EQ(recording.count("glNewList"), enough ? 1u : 0u);
    }
}

TEST(Lighting, WithoutEitherExtensionOnlyTheRendererIsAsked) {
    RecordingGl recording(Base);
    Renderer renderer;
    recording.clear();
    const LightingDriver driver = askLightingDriver(renderer, Gl2Load{});
    // Only the renderer's name, for the full GLSL path's texture formats.
    EXPECT_EQ(recording.calls(), std::vector<GlCall>{glCall("glGetString", GL_RENDERER)});
    EXPECT_FALSE(driver.softwareRasteriser);
    const Level level(renderer);
    Lighting lighting(renderer, driver);
    lighting.setLevel(level.tree, level.materials);
    EXPECT_EQ(lighting.choose(std::nullopt).path, TE);
    EXPECT_EQ(renderer.programCount(), 0);
}

// The extension registry keeps saying what the driver lists; the path says what draws.
TEST(Lighting, ARefusedProgramLeavesTheFlagAndTheTextureEnvironmentDraws) {
    RecordingGl recording(Base + " GL_ATI_fragment_shader");
    recording.raiseErrorAfter("glEndFragmentShaderATI", GL_INVALID_OPERATION);
    LitScene scene;
    const LightingChoice choice = scene.lighting.choose(std::nullopt);
    EXPECT_TRUE(glExtensions.ATI_fragment_shader);
    EXPECT_EQ(choice.path, TE);
    EXPECT_FALSE(scene.lighting.support(FS).usable);
    EXPECT_EQ(scene.lighting.support(FS).reason, "fragment-shader program refused: GL_INVALID_OPERATION");
    EXPECT_FALSE(scene.lighting.use(FS));
    EXPECT_EQ(scene.lighting.path(), TE);
    // P goes round what can run: nothing else here.
    EXPECT_EQ(scene.lighting.useNext(), TE);
    // The specular floor is drawn with dot3, no program bound.
    recording.clear();
    scene.lighting.drawPass(0, scene.level.view, scene.level.lights);
    EXPECT_EQ(recording.count("glBindFragmentShaderATI"), 0u);
    EXPECT_GT(recording.count("glBegin"), 0u);
}

// What each path draws with is tested by its probe, and the missing feature is named.
TEST(Lighting, APathNeedsEveryFeatureItDrawsWith) {
    LightingDriver all;
    all.textureUnits = 4;
    all.multitexture = all.textureEnvCombine = all.textureEnvDot3 = all.dot3OfTheNextUnit = true;
    all.texture3D = all.cubeMap = all.fragmentShader = all.registerCombiners = all.glsl = true;
    all.generalCombiners = 8;
    all.glslVersions = "OpenGL 2.1, GLSL 1.20";
    struct Case {
        const char* name;
        void (*remove)(LightingDriver&);
        LightingPath path;
        bool usable;
        const char* reason;
    };
    const Case cases[] = {
        {"everything", [](LightingDriver&) {}, TE, true, "texture-environment dot3"},
        {"no 3D textures", [](LightingDriver& d) { d.texture3D = false; }, TE, false,
         "GL_EXT_texture3D not offered (the dot3 passes sample a light-vector volume)"},
        {"no 3D textures, fragment shader", [](LightingDriver& d) { d.texture3D = false; }, FS, false,
         "GL_EXT_texture3D not offered (the dot3 passes sample a light-vector volume)"},
        {"no 3D textures, faithful GLSL", [](LightingDriver& d) { d.texture3D = false; }, GL, false,
         "GL_EXT_texture3D not offered (the faithful GLSL path samples the light volumes)"},
        {"no 3D textures, full GLSL", [](LightingDriver& d) { d.texture3D = false; }, GF, true,
         "GLSL offered (OpenGL 2.1, GLSL 1.20)"},
        {"no cube maps", [](LightingDriver& d) { d.cubeMap = false; }, FS, false,
         "GL_ARB_texture_cube_map not offered (the specular passes sample a cube map)"},
        {"no cube maps, combiners", [](LightingDriver& d) { d.cubeMap = false; }, RC, false,
         "GL_ARB_texture_cube_map not offered (the specular passes sample a cube map)"},
        {"no cube maps, texture environment", [](LightingDriver& d) { d.cubeMap = false; }, TE, true,
         "texture-environment dot3"},
        {"two units", [](LightingDriver& d) { d.textureUnits = 2; }, FS, false,
         "the specular passes need 3 texture units, the driver offers 2"},
        {"two units, texture environment", [](LightingDriver& d) { d.textureUnits = 2; }, TE, true,
         "texture-environment dot3"},
        {"one unit", [](LightingDriver& d) { d.textureUnits = 1; }, TE, false,
         "the dot3 passes need 2 texture units, the driver offers 1"},
        {"no ARB dot3", [](LightingDriver& d) { d.textureEnvDot3 = false; }, TE, false,
         "GL_ARB_texture_env_dot3 not offered (the dot3 passes' combine mode)"},
        {"no crossbar", [](LightingDriver& d) { d.dot3OfTheNextUnit = false; }, FS, false,
         "neither GL_ARB_texture_env_crossbar nor GL_NV_texture_env_combine4 offered"},
        {"three units, GLSL", [](LightingDriver& d) { d.textureUnits = 3; }, GF, false,
         "GLSL needs 4 texture units, the driver offers 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LightingDriver driver = all;
        c.remove(driver);
        const LightingSupport support = lightingPathTable()[size_t(c.path)].make()->probe(driver);
        EXPECT_EQ(support.usable, c.usable);
        EXPECT_EQ(support.reason, c.reason);
    }
}

}  // namespace

// The shading language the shadows' lookups are written in comes from the context's kind.
TEST(LightingDriver, TheContextsKindGivesItsShadingLanguage) {
    using L = ShaderLanguage;
    const struct {
        const char* version;
        int profileMask;
        L language;
    } cases[] = {
        {"2.1 Mesa 22.3.6", 0, L::Glsl120},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, L::Glsl120},
        {"4.5 (Core Profile) Mesa 22.3.6", GL_CONTEXT_CORE_PROFILE_BIT, L::Glsl330Core},
        {"3.3.0 NVIDIA 535.54", GL_CONTEXT_CORE_PROFILE_BIT, L::Glsl330Core},
        {"OpenGL ES 3.2 Mesa 22.3.6", 0, L::Glsl300Es},
        {nullptr, 0, L::Glsl120},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describeGlDialect(c.version, c.profileMask, 0).shaderLanguage(), c.language)
            << (c.version ? c.version : "none");
}

// The report's last line, by what the path in use does with the mode asked for.
TEST(LightingDriver, TheShadowsLineSaysWhatIsDrawnAndWhyNot) {
    ShadowState state;
    state.asked = ShadowMode::Off;
    state.path = LightingPath::GlslFull;
    state.pathDrawsShadows = true;
    EXPECT_EQ(shadowReportLine(state), "Shadows: off\n");
    state.asked = ShadowMode::Soft;
    state.drawn = ShadowMode::Soft;
    state.figures = {37, 256, ShadowCubeStorage::DistanceR16, 38 * 786432 + 262144};
    EXPECT_EQ(shadowReportLine(state),
              "Shadows: soft: 37 cube maps of 256 texels a face (distance R16), 28.8 MiB\n");
    state.drawn = ShadowMode::Off;
    state.figures = {};
    state.failure = "no framebuffer objects (OpenGL 2.1 lists neither ...)";
    EXPECT_EQ(describeShadows(state), "none: soft asked for, no framebuffer objects (OpenGL 2.1 lists neither ...)");
    state.path = LightingPath::TextureEnv;
    state.pathDrawsShadows = false;
    state.asked = ShadowMode::Hard;
    EXPECT_EQ(describeShadows(state), "none: the texture_env path draws none (hard asked for; glsl_full draws them)");
}

TEST(LightingDriver, SoftwareRasterisersByTheirNames) {
    for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 Software Rasterizer",
                             "Google SwiftShader"})
        EXPECT_TRUE(isSoftwareRasteriser(name)) << name;
    for (const char* name : {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", "Mesa Intel(R) UHD Graphics 620",
                             "NVIDIA GeForce GTX 1060/PCIe/SSE2", "recording", ""})
        EXPECT_FALSE(isSoftwareRasteriser(name)) << name;
    EXPECT_FALSE(isSoftwareRasteriser(nullptr));
}

TEST(LightingDriver, TheS3tcDecodeOfTheRasterisersWhoseSamplingIsKnown) {
    EXPECT_EQ(s3tcSampledAs("llvmpipe (LLVM 15.0.6, 256 bits)"), DxtDecoding::Llvmpipe);
    EXPECT_EQ(s3tcSampledAs("softpipe"), DxtDecoding::Softpipe);
    for (const char* name : {"Mesa X11 Software Rasterizer", "Google SwiftShader", "Mesa Intel(R) UHD Graphics 620",
                             "NVIDIA GeForce GTX 1060/PCIe/SSE2", ""})
        EXPECT_FALSE(s3tcSampledAs(name)) << name;
    EXPECT_FALSE(s3tcSampledAs(nullptr));
}

// The GLSL paths on a recording GL 2.1 driver: only the programs of the path set up linked,
// their samplers set; a failure reported in full on standard error and auto taking the next
// path with the failure's first line as its reason.
class GlslSetup : public testing::Test {
protected:
    void SetUp() override { recording.answerVersions("2.1 Mesa 7.0.4", "1.20"); }
    LightingChoice choose(const LightingRequest& request = std::nullopt) {
        scene = std::make_unique<LitScene>(loadGl2Core(RecordingGl::lookup));
        testing::internal::CaptureStderr();
        const LightingChoice choice = scene->lighting.choose(request);
        errors = testing::internal::GetCapturedStderr();
        return choice;
    }
    const LightingSupport& support(LightingPath path) const { return scene->lighting.support(path); }
    Renderer& renderer() { return scene->renderer; }

    RecordingGl recording{Base + " GL_ATI_fragment_shader"};
    std::unique_ptr<LitScene> scene;
    std::string errors;
};

TEST_F(GlslSetup, AutoTakesTheFaithfulPathAndLinksItsProgramsAlone) {
    const LightingChoice choice = choose();
    EXPECT_EQ(choice.path, GL);
    EXPECT_EQ(support(GL).reason, "GLSL programs linked (OpenGL 2.1, GLSL 1.20)");
    EXPECT_EQ(errors, "");
    // Both of the fragment shader's formulas, a program per light count (the one of four
    // lights also leaves the light sum), and the colour and black programs; nothing of the
    // full path's; and the quads' two.
    EXPECT_EQ(renderer().shaderProgramCount(), 2 * GlslLightsPerDraw + 2 + ShaderQuads::ProgramCount);
    EXPECT_EQ(size_t(renderer().shaderProgramCount()),
              glslVariants(std::vector{GlslFormula::Dot3, GlslFormula::Specular}).size() + ShaderQuads::ProgramCount);
    for (const std::string& source : recording.shaderSources()) {
        // Every source starts with the version it is written for, whatever the context's.
        EXPECT_EQ(source.rfind("#version 120\n", 0), 0u);
        EXPECT_EQ(source.find("#define FULL"), std::string::npos);
    }
    // The combiner path whose picture it draws was set up, to say whether it has the specular program.
    EXPECT_NE(scene->lighting.backend(FS), nullptr);
    EXPECT_TRUE(support(GF).usable) << "offered, not yet linked";
    // Samplers are set to their units once, with the program bound through the renderer.
    EXPECT_GT(recording.count("glUniform1i"), 0u);

    // The full path links its own when it is first switched to; the quads' are both paths'.
    const int both = 2 * GlslLightsPerDraw + 2 + (GlslLightsPerDraw + 1) + 2 + ShaderQuads::ProgramCount;
    ASSERT_TRUE(scene->lighting.use(GF));
    EXPECT_EQ(renderer().shaderProgramCount(), both);
    ASSERT_TRUE(scene->lighting.use(GL));
    EXPECT_EQ(renderer().shaderProgramCount(), both);
}

TEST_F(GlslSetup, WithoutTheFragmentProgramTheFaithfulPathLinksDot3Alone) {
    recording.raiseErrorAfter("glEndFragmentShaderATI", GL_INVALID_OPERATION);
    EXPECT_EQ(choose().path, GL);
    EXPECT_EQ(size_t(renderer().shaderProgramCount()),
              glslVariants(std::vector{GlslFormula::Dot3}).size() + ShaderQuads::ProgramCount);
    for (const std::string& source : recording.shaderSources()) EXPECT_EQ(source.find("#define SPECULAR"), std::string::npos);
}

TEST_F(GlslSetup, ACompileFailureWithAnEmptyLogIsReportedAndAutoFallsBack) {
    // The faithful fragment shader, every variant of it.
    recording.failCompileOf("lightVector - 0.5", "");
    const LightingChoice choice = choose();
    EXPECT_FALSE(support(GL).usable);
    EXPECT_EQ(support(GL).reason,
              "GLSL program refused: faithful_light.frag (dot3, 1 light, #version 120) failed to compile");
    EXPECT_EQ(errors, "faithful_light.frag (dot3, 1 light, #version 120) failed to compile:\n(the driver gave no log)\n");
    EXPECT_EQ(choice.path, FS);
    EXPECT_EQ(choice.reason, "GLSL program refused: faithful_light.frag (dot3, 1 light, #version 120) failed to compile");
    // The full path compiles other sources.
    EXPECT_TRUE(scene->lighting.use(GF));
}

TEST_F(GlslSetup, AForcedPathThatFailsIsRefusedAsAMissingCombinerPathIs) {
    recording.failCompileOf("lightVector - 0.5", "");
    const LightingChoice forced = choose(GL);
    EXPECT_TRUE(forced.requestRefused);
    EXPECT_EQ(forced.refusal,
              "glsl cannot run: GLSL program refused: faithful_light.frag (dot3, 1 light, #version 120) failed to compile");
    EXPECT_EQ(forced.path, FS);
}

TEST_F(GlslSetup, ALinkFailureIsReportedWithItsLogAndAutoFallsBack) {
    recording.failLink(0, "error: too many varyings\n");
    const LightingChoice choice = choose();
    EXPECT_FALSE(support(GL).usable);
    EXPECT_EQ(support(GL).reason,
              "GLSL program refused: program lit dot3, 1 light (lit_surface.vert (dot3, 1 light, #version 120), "
              "faithful_light.frag (dot3, 1 light, #version 120)) failed to link");
    EXPECT_NE(errors.find("failed to link:\nerror: too many varyings\n"), std::string::npos) << errors;
    EXPECT_EQ(renderer().shaderProgramCount(), 0);
    EXPECT_EQ(choice.path, FS);
    EXPECT_FALSE(scene->lighting.use(GF));
    EXPECT_EQ(support(GF).reason,
              "full-interaction GLSL program refused: program lit full, 1 light (lit_surface.vert (full, 1 light, "
              "#version 120), full_light.frag (full, 1 light, #version 120)) failed to link");
}

TEST_F(GlslSetup, BelowGl2NeitherModeIsOfferedAndNothingIsCompiled) {
    recording.answerVersions("1.5 Mesa 6.5", "");
    const LightingChoice choice = choose();
    EXPECT_FALSE(support(GL).usable);
    EXPECT_FALSE(support(GF).usable);
    EXPECT_EQ(support(GL).reason, "GLSL not offered: OpenGL 1.5 (GL_VERSION \"1.5 Mesa 6.5\"), GLSL needs 2.0");
    EXPECT_EQ(recording.count("glCreateShader"), 0u);
    EXPECT_EQ(choice.path, FS);
}

TEST_F(GlslSetup, TooFewTextureUnitsForThePasses) {
    recording.answerInteger(GL_MAX_TEXTURE_UNITS_ARB, 2);
    choose();
    EXPECT_FALSE(support(GL).usable);
    EXPECT_EQ(support(GL).reason, "GLSL needs 4 texture units, the driver offers 2");
    EXPECT_EQ(recording.count("glCreateShader"), 0u);
}
