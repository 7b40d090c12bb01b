// Loading the scene from a run directory on Mesa, and drawing frames of it.

#include "app/scene.h"

#include <gtest/gtest.h>

#include <GL/glu.h>


#include "app/scene_frame.h"
#include "gfx/gl/extension_report.h"
#include "image/png_writer.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/recording_gl.h"
#include "tests/support/run_directory.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_pictures.h"

namespace {

constexpr int Width = 320, Height = 240;

class SceneOnMesa : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_GL_CONTEXT(context);
        ASSERT_TRUE(files.ok()) << files.error();
    }
    SceneLoad load(const std::string& levelFile = {}) {
        SceneOptions options;
        options.runDirectory = files.run();
        options.levelFile = levelFile;
        return Scene::load(options);
    }
    // One frame from the tour's first key (lights at scene time 1 s), read back; also kept
    // as a PNG for people to look at.
    std::vector<unsigned char> drawFrame(Scene& scene, const std::string& name) {
        Settings settings;
        settings.width = Width;
        settings.height = Height;
        settings.showFps = false;
        settings.demoMode = false;
        ViewState view;
        if (scene.cameraPath.count() > 0) {
            const PathKey& key = scene.cameraPath.key(0);
            view.camera = {{key.x, key.y, key.z}, key.pitch, key.yaw, key.roll};
        }
        SceneFrame frame(scene);
        frame.render(settings, view, {0, 100000});
        std::vector<unsigned char> pixels = context.readPixels();
        testing_pictures::savePicture(name, pixels, Width, Height);
        return pixels;
    }
    static double litShare(const std::vector<unsigned char>& rgba) {
        size_t lit = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            if (rgba[i] + rgba[i + 1] + rgba[i + 2] > 12) ++lit;
        return double(lit) / double(rgba.size() / 4);
    }

    GlTestContext context{Width, Height};
    RunDirectory files;
};

TEST_F(SceneOnMesa, EveryFileGivesTheRegistryItsLayout) {
    SceneLoad loaded = load();
    ASSERT_TRUE(loaded.scene) << loaded.missingMessage;
    Scene& scene = *loaded.scene;
    const SceneTextures& t = scene.textures();
    // The lookup textures hold 0 to 2, then the thirteen files in their order.
    EXPECT_EQ(t.font, 3);
    EXPECT_EQ(t.sprite, 4);
    EXPECT_EQ(t.corona, 5);
    const DemoMaterialTextures inOrder;  // the indices when every file loads
    const DemoMaterialTextures& m = t.materials;
    EXPECT_EQ(m.woodDiffuse, inOrder.woodDiffuse);
    EXPECT_EQ(m.woodBump, 7);
    EXPECT_EQ(m.fieldstoneDiffuse, 8);
    EXPECT_EQ(m.fieldstoneBump, 9);
    EXPECT_EQ(m.brickfloorDiffuse, 10);
    EXPECT_EQ(m.brickfloorBump, 11);
    EXPECT_EQ(m.metalDiffuse, 12);
    EXPECT_EQ(m.metalBump, 13);
    EXPECT_EQ(m.lightDiffuse, 14);
    EXPECT_EQ(m.lightBump, 15);
    EXPECT_EQ(t.flatNormalMap, -1) << "no stand-in when every bump map loads";
    EXPECT_EQ(t.whiteColourMap, -1) << "nor when every colour map loads";
    // On llvmpipe the full GLSL path's 8-bit copies of the five colour maps come after them.
    EXPECT_TRUE(scene.lightingPaths().softwareRasteriser);
    EXPECT_EQ(scene.renderer().textureCount(), 16 + 5);
    EXPECT_FALSE(scene.tree().empty());
    EXPECT_EQ(scene.levelMessage(), "");
    // The report as the driver listed the extensions, then the path that draws.
    EXPECT_EQ(scene.infoText(), loaded.report + lightingReportLine(loaded.lighting));
    // GLSL first: it draws the fragment-shader path's picture in fewer draws.
    EXPECT_EQ(loaded.lighting.path, LightingPath::Glsl) << loaded.lighting.reason;
    EXPECT_EQ(scene.lightingPath(), LightingPath::Glsl);
    EXPECT_EQ(scene.infoText().rfind("Relevant OpenGL extensions:\n", 0), 0u);
    EXPECT_GT(scene.cameraPath.count(), 1) << "the tour";
    EXPECT_EQ(scene.lights().size(), 37u);
    EXPECT_FALSE(scene.music().deviceOpen()) << "no music unless asked for";
    EXPECT_GT(litShare(drawFrame(scene, "scene-all-files")), 0.15) 
        << "a good part of the view is lit; the rest lies beyond every light";
}

TEST_F(SceneOnMesa, AMissingTextureGivesMinusOneAndTheSceneStillDraws) {
    files.remove("Textures/woodBump.png");
    SceneLoad loaded = load();
    ASSERT_TRUE(loaded.scene);
    const SceneTextures& t = loaded.scene->textures();
    EXPECT_EQ(t.materials.woodDiffuse, 6);
    EXPECT_EQ(t.materials.woodBump, -1);
    // The files after it move up one place; the flat normal map comes after the files.
    EXPECT_EQ(t.materials.fieldstoneDiffuse, 7);
    EXPECT_EQ(t.materials.lightBump, 14);
    EXPECT_EQ(t.flatNormalMap, 15);
    const std::vector<unsigned char> missing = drawFrame(*loaded.scene, "scene-without-woodBump");
    EXPECT_GT(litShare(missing), 0.15);
    loaded.scene.reset();

    // The stand-in lights the wood as a flat height map would: the same picture.
    const std::vector<uint8_t> level(16 * 16, 128);
    std::string error;
    ASSERT_TRUE(writePng(files.file("Textures/woodBump.png"), level.data(), 16, 16, 1, error)) << error;
    SceneLoad flat = load();
    ASSERT_TRUE(flat.scene);
    EXPECT_EQ(flat.scene->textures().flatNormalMap, -1);
    const std::vector<unsigned char> flatWood = drawFrame(*flat.scene, "scene-flat-woodBump");
    size_t different = 0;
    for (size_t i = 0; i < missing.size(); ++i) different += std::abs(int(missing[i]) - int(flatWood[i])) > 1;
    EXPECT_EQ(different, 0u);
}

TEST_F(SceneOnMesa, AnEmptyLevelStillLoadsAndSaysSo) {
    files.write("run/testbana2.t3d", "Begin Map\nEnd Map\n");
    SceneLoad loaded = load();
    ASSERT_TRUE(loaded.scene);
    EXPECT_TRUE(loaded.scene->tree().empty());
    EXPECT_EQ(loaded.scene->levelMessage(), "The level testbana2.t3d could not be read.");
    drawFrame(*loaded.scene, "scene-empty-level");
}

// Another map: the tour is kept where it fits inside the map's box; otherwise the camera
// starts at the box's centre with no path to fly outside the map.
TEST_F(SceneOnMesa, AnotherMapStartsAtItsCentreUnlessThePathFitsIt) {
    SceneLoad cave = load(testing_paths::testdata("t3d/t3d2map_cave_test.t3d"));
    ASSERT_TRUE(cave.scene);
    EXPECT_FALSE(cave.scene->tree().empty());
    EXPECT_EQ(cave.scene->levelMessage(), "");
    EXPECT_EQ(cave.scene->cameraPath.count(), 0) << "the tour lies outside the cave";
    // The box of its vertices: -288 -192 -128 to 224 192 224 (ppltool level stats).
    EXPECT_EQ(cave.scene->startPose().position, Vec3(-32, 0, 48));
    EXPECT_EQ(cave.scene->startPose().yaw, 0.0f);
    cave.scene.reset();

    // The demo's own level, named as another map: its box holds the whole tour.
    SceneLoad own = load(files.file("run/testbana2.t3d"));
    ASSERT_TRUE(own.scene);
    EXPECT_EQ(own.scene->cameraPath.count(), 40);
    EXPECT_EQ(own.scene->startPose().position, Vec3(0, 0, 0));
    own.scene.reset();

    // A map that cannot be read has no box: the empty level as ever, with the path.
    SceneLoad missing = load(files.file("run/no-such-map.t3d"));
    ASSERT_TRUE(missing.scene);
    EXPECT_TRUE(missing.scene->tree().empty());
    EXPECT_EQ(missing.scene->levelMessage(), "The level no-such-map.t3d could not be read.");
    EXPECT_EQ(missing.scene->cameraPath.count(), 40);
    EXPECT_EQ(missing.scene->startPose().position, Vec3(0, 0, 0));
}

TEST_F(SceneOnMesa, EveryFrameClearsTheColourToo) {
    files.remove("run/testbana2.t3d");  // nothing covers the background
    SceneLoad loaded = load();
    ASSERT_TRUE(loaded.scene);
    gl.glClearColor(1, 0, 0, 1);  // what an old frame left
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glClearColor(0, 0, 0, 0);
    Settings settings;
    settings.width = Width;
    settings.height = Height;
    settings.coronas = false;  // the red lights' coronas are red too
    ViewState view;
    SceneFrame(*loaded.scene).render(settings, view, {});
    const std::vector<unsigned char> pixels = context.readPixels();
    size_t red = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) red += pixels[i] > 200 && pixels[i + 1] < 50 && pixels[i + 2] < 50;
    EXPECT_EQ(red, 0u);
}

TEST_F(SceneOnMesa, TheProjectionIsTheClassicPerspective) {
    for (const double aspect : {4.0 / 3.0, 320.0 / 240.0, 16.0 / 9.0, 0.5}) {
        gl.glMatrixMode(GL_PROJECTION);
        gl.glLoadIdentity();
        gluPerspective(75, aspect, 1, 32000);
        float expected[16];
        gl.glGetFloatv(GL_PROJECTION_MATRIX, expected);
        float ours[16];
        perspectiveMatrix(ours, 75, aspect, 1, 32000);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(ours[i], expected[i], 1e-6 * std::max(1.0f, std::fabs(expected[i]))) << i;
    }
}

// The level keeps what its materials ask for, so the path can change between frames: the
// frame after a switch is the frame of a scene loaded with that path, also after frames of
// the GLSL path, whose programs and vertex buffers must leave the combiner paths' state as
// they found it; and switching back to GLSL gives its first frame again.
TEST_F(SceneOnMesa, ThePathChangesWithoutReloadingTheLevel) {
    std::vector<unsigned char> glslFrame, programAfterGlsl, switched;
    {
        SceneLoad loaded = load();
        ASSERT_TRUE(loaded.scene);
        Scene& scene = *loaded.scene;
        ASSERT_EQ(scene.lightingPath(), LightingPath::Glsl);
        glslFrame = drawFrame(scene, "scene-glsl");
        ASSERT_TRUE(scene.setLightingPath(LightingPath::FragmentShader, "switched"));
        programAfterGlsl = drawFrame(scene, "scene-switched-to-fragment-shader");
        ASSERT_TRUE(scene.setLightingPath(LightingPath::TextureEnv, "switched"));
        EXPECT_EQ(scene.lightingPath(), LightingPath::TextureEnv);
        EXPECT_NE(scene.infoText().find("Lighting path: texture_env (switched)\n"), std::string::npos);
        EXPECT_FALSE(scene.setLightingPath(LightingPath::RegisterCombiners, "no such driver"));
        EXPECT_EQ(scene.lightingPath(), LightingPath::TextureEnv);
        switched = drawFrame(scene, "scene-switched-to-texture-env");
        ASSERT_TRUE(scene.setLightingPath(LightingPath::GlslFull, "switched"));
        drawFrame(scene, "scene-switched-to-glsl-full");
        ASSERT_TRUE(scene.setLightingPath(LightingPath::Glsl, "switched back"));
        EXPECT_TRUE(drawFrame(scene, "scene-switched-back-to-glsl") == glslFrame);
    }
    for (const auto& [path, frame] : {std::pair{LightingPath::TextureEnv, &switched},
                                      std::pair{LightingPath::FragmentShader, &programAfterGlsl}}) {
        SCOPED_TRACE(lightingPathName(path));
        SceneOptions options;
        options.runDirectory = files.run();
        options.lighting = path;
        SceneLoad forced = Scene::load(options);
        ASSERT_TRUE(forced.scene);
        EXPECT_EQ(forced.lighting.path, path);
        EXPECT_TRUE(*frame == drawFrame(*forced.scene, std::string("scene-") + lightingPathName(path)));
    }
    EXPECT_FALSE(switched == programAfterGlsl) << "the two paths draw the specular floors differently";
}

const char* const AllRequiredExtensions =
    "GL_ARB_multitexture GL_ARB_texture_env_combine GL_EXT_texture_env_dot3 GL_EXT_texture_edge_clamp "
    "GL_EXT_texture3D GL_ARB_texture_env_crossbar GL_ARB_texture_cube_map";

TEST(SceneLoading, TheReportNamesThePathThatDrawsAfterARefusedProgram) {
    RecordingGl recording(std::string(AllRequiredExtensions) + " GL_ATI_fragment_shader");
    recording.raiseErrorAfter("glEndFragmentShaderATI", GL_INVALID_OPERATION);
    RunDirectory files;
    SceneOptions options;
    options.runDirectory = files.run();
    options.lookup = RecordingGl::lookup;
    const SceneLoad loaded = Scene::load(options);
    ASSERT_TRUE(loaded.scene);
    // The driver does list the extension; its program is what failed.
    EXPECT_NE(loaded.report.find("GL_ATI_fragment_shader:          Supported\n"), std::string::npos);
    EXPECT_EQ(loaded.lighting.path, LightingPath::TextureEnv);
    const std::string& info = loaded.scene->infoText();
    // The recording driver names no version, so GLSL is not offered either.
    const std::string last = "Lighting path: texture_env (GLSL not offered: no OpenGL version in GL_VERSION "
                             "\"recording\"; fragment-shader program refused: GL_INVALID_OPERATION; "
                             "GL_NV_register_combiners not offered)\n";
    ASSERT_GE(info.size(), last.size());
    EXPECT_EQ(info.substr(info.size() - last.size()), last);
}

TEST(SceneLoading, APathTheDriverCannotDoIsRefusedOrReplacedByAuto) {
    RecordingGl recording(std::string(AllRequiredExtensions) + " GL_ATI_fragment_shader");
    RunDirectory files;
    SceneOptions options;
    options.runDirectory = files.run();
    options.lookup = RecordingGl::lookup;
    options.lighting = LightingPath::RegisterCombiners;
    options.requireRequestedLighting = true;
    SceneLoad refused = Scene::load(options);
    EXPECT_FALSE(refused.scene);
    EXPECT_TRUE(refused.lighting.requestRefused);
    EXPECT_EQ(refused.lighting.refusal, "register_combiners cannot run: GL_NV_register_combiners not offered");
    EXPECT_TRUE(refused.missingMessage.empty());

    options.requireRequestedLighting = false;
    SceneLoad replaced = Scene::load(options);
    ASSERT_TRUE(replaced.scene);
    EXPECT_TRUE(replaced.lighting.requestRefused);
    EXPECT_EQ(replaced.lighting.path, LightingPath::FragmentShader);
    EXPECT_EQ(replaced.scene->lightingPath(), LightingPath::FragmentShader);
}

TEST(SceneLoading, AMissingRequiredExtensionStopsBeforeAnythingIsMade) {
    // Everything required but the dot3 texture environment.
    RecordingGl recording(
        "GL_ARB_multitexture GL_ARB_texture_env_combine GL_EXT_texture_edge_clamp GL_EXT_texture3D "
        "GL_ARB_texture_env_crossbar GL_ARB_texture_cube_map");
    RunDirectory files;
    SceneOptions options;
    options.runDirectory = files.run();
    options.playMusic = true;
    options.lookup = RecordingGl::lookup;
    const SceneLoad loaded = Scene::load(options);
    EXPECT_FALSE(loaded.scene);
    EXPECT_EQ(loaded.missingMessage,
              "The following required OpenGL extensions isn't supported by the graphic card and driver you're "
              "using:\n\nGL_EXT_texture_env_dot3\n\nThis application will now exit.");
    EXPECT_NE(loaded.report.find("GL_EXT_texture_env_dot3:         Not supported\n"), std::string::npos);
    for (const std::string& name : recording.names())
        EXPECT_TRUE(name == "glGetString" || name == "glGetIntegerv" || name == "glGetError") << name;
}

}  // namespace
