// Loading the scene from a run directory on Mesa, and drawing frames of it.

#include "app/scene.h"

#include <gtest/gtest.h>

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "app/camera_path.h"
#include "app/overlay.h"
#include "app/scene_frame.h"
#include "content/light_layout.h"
#include "gfx/gl/extension_report.h"
#include "gfx/texture.h"
#include "image/png_writer.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/recording_gl.h"
#include "tests/support/run_directory.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_pictures.h"
#include "world/demo_materials.h"
#include "world/level_reader.h"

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
        options.warn = [this](const std::string& problem) { warnings.push_back(problem); };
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
    std::vector<std::string> warnings;  // what the loads said
};

TEST_F(SceneOnMesa, EveryFileIsLoadedAndEveryMaterialGetsItsOwn) {
    SceneLoad loaded = load();
    ASSERT_TRUE(loaded.scene) << loaded.missingMessage;
    Scene& scene = *loaded.scene;
    const SceneTextures& t = scene.textures();
    std::set<int> indices;
    for (const int index : {t.font, t.sprite, t.corona}) {
        EXPECT_GE(index, 0);
        indices.insert(index);
    }
    for (int material = 0; material < DemoMaterialCount; ++material) {
        SCOPED_TRACE(material);
        const SurfaceTextures& loadedFiles = t.files[size_t(material)];
        EXPECT_GE(loadedFiles.colourMap, 0);
        EXPECT_GE(loadedFiles.normalMap, 0);
        indices.insert(loadedFiles.colourMap);
        indices.insert(loadedFiles.normalMap);
        // Each material is drawn with its own two files.
        EXPECT_EQ(scene.materialTextures().of(material), loadedFiles);
    }
    EXPECT_EQ(indices.size(), 13u) << "thirteen files, thirteen textures";
    EXPECT_EQ(scene.materialTextures().count(), DemoMaterialCount);
    EXPECT_EQ(t.flatNormalMap, -1) << "no stand-in when every bump map loads";
    EXPECT_EQ(t.whiteColourMap, -1) << "nor when every colour map loads";
    // On llvmpipe the faithful GLSL path, set up at the load, adds its three lookup textures
    // and 8-bit copies of the five colour maps; the full path, not set up, none.
    EXPECT_TRUE(scene.lighting().driver().softwareRasteriser);
    EXPECT_EQ(scene.renderer().textureCount(), 13 + 3 + 5);
    EXPECT_FALSE(scene.tree().empty());
    EXPECT_EQ(scene.levelMessage(), "");
    // The report as the driver listed the extensions, then the path that draws and its shadows.
    EXPECT_EQ(scene.infoText(), loaded.report + lightingReportLine(loaded.lighting, describeGlContext(glDialect)) +
                                    "Shadows: none: the glsl path draws none (soft asked for; glsl_full draws them)\n");
    // GLSL first: it draws the fragment-shader path's picture in fewer draws.
    EXPECT_EQ(loaded.lighting.path, LightingPath::Glsl) << loaded.lighting.reason;
    EXPECT_EQ(scene.lightingPath(), LightingPath::Glsl);
    EXPECT_EQ(scene.infoText().rfind("Relevant OpenGL extensions:\n", 0), 0u);
    EXPECT_GT(scene.cameraPath.count(), 1) << "the tour";
    EXPECT_EQ(scene.lights().size(), 37u);
    EXPECT_FALSE(scene.music().deviceOpen()) << "no music unless asked for";
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_GT(litShare(drawFrame(scene, "scene-all-files")), 0.15) 
        << "a good part of the view is lit; the rest lies beyond every light";
}

// The GLSL paths' 8-bit copies of the colour maps (the only RGBA8 2D textures of the
// scene) exist once a path that samples them is set up, each path's once.
TEST_F(SceneOnMesa, ColourMapCopiesOnlyForTheGlslPathsSetUp) {
    const auto copies = [](Scene& scene) {
        int count = 0;
        for (int i = 0; i < scene.renderer().textureCount(); ++i) {
            const Texture* texture = scene.renderer().texture(i);
            count += texture && texture->target() == GL_TEXTURE_2D && texture->internalFormat() == GL_RGBA8;
        }
        return count;
    };
    SceneOptions options;
    options.runDirectory = files.run();
    options.lighting = LightingPath::TextureEnv;
    SceneLoad loaded = Scene::load(options);
    ASSERT_TRUE(loaded.scene);
    Scene& scene = *loaded.scene;
    ASSERT_EQ(scene.lightingPath(), LightingPath::TextureEnv);
    EXPECT_EQ(copies(scene), 0);
    ASSERT_TRUE(scene.setLightingPath(LightingPath::Glsl, "test"));
    EXPECT_EQ(copies(scene), 5) << "the faithful path's";
    ASSERT_TRUE(scene.setLightingPath(LightingPath::GlslFull, "test"));
    EXPECT_EQ(copies(scene), 10) << "and the full path's, decoded otherwise";
    ASSERT_TRUE(scene.setLightingPath(LightingPath::Glsl, "test"));
    EXPECT_EQ(copies(scene), 10) << "none made twice";
    EXPECT_GT(litShare(drawFrame(scene, "scene-glsl-after-switches")), 0.15);
}

TEST_F(SceneOnMesa, AMissingTextureGivesMinusOneAndTheSceneStillDraws) {
    files.remove("Textures/woodBump.png");
    SceneLoad loaded = load();
    ASSERT_TRUE(loaded.scene);
    const SceneTextures& t = loaded.scene->textures();
    EXPECT_GE(t.files[WoodMaterial].colourMap, 0);
    EXPECT_EQ(t.files[WoodMaterial].normalMap, -1);
    EXPECT_GE(t.files[LampMaterial].normalMap, 0);
    // The wood is drawn with the flat normal map in its place.
    EXPECT_GE(t.flatNormalMap, 0);
    EXPECT_EQ(loaded.scene->materialTextures().of(WoodMaterial).normalMap, t.flatNormalMap);
    EXPECT_EQ(loaded.scene->materialTextures().of(WoodMaterial).colourMap, t.files[WoodMaterial].colourMap);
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

// Each file that cannot be used is named once with the reason, and the scene runs on.
TEST_F(SceneOnMesa, EveryFileThatCannotBeUsedIsNamedWithTheReason) {
    files.remove("Textures/woodBump.png");
    files.write("Textures/metal.dds", "");
    files.write("Textures/pearl.jpg", "GIF89a: not a JPEG at all");
    std::filesystem::create_directory(files.file("Textures/Corona2.png.d"));
    files.remove("Textures/Corona2.png");
    std::filesystem::rename(files.file("Textures/Corona2.png.d"), files.file("Textures/Corona2.png"));
    files.remove("run/testbana2.t3d");
    std::vector<char> nanKey(4 + 2 * 24, 0);
    nanKey[0] = 2;
    const float bad[6] = {std::nanf(""), 0, 0, 0, 0, 0}, good[6] = {1, 2, 3, 0, 0, 0};
    std::memcpy(&nanKey[4], bad, 24);
    std::memcpy(&nanKey[28], good, 24);
    files.write("run/path.pth", std::string(nanKey.begin(), nanKey.end()));

    SceneLoad loaded = load();
    ASSERT_TRUE(loaded.scene);
    const std::string textures = files.run() + "/../Textures/";
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "cannot use the texture " + textures + "pearl.jpg: not an image the JPEG reader can decode",
                            "cannot use the texture " + textures + "Corona2.png: it is a folder",
                            "cannot use the texture " + textures + "woodBump.png: No such file or directory",
                            "cannot use the texture " + textures + "metal.dds: the file is empty",
                            "the level " + files.run() + "/testbana2.t3d cannot be used: No such file or directory "
                            "(the scene runs without walls)",
                            files.run() + "/path.pth: left out 1 key with values that are not finite numbers; 1 keys "
                            "loaded"}));
    EXPECT_EQ(loaded.scene->cameraPath.count(), 1);
    drawFrame(*loaded.scene, "scene-files-missing");
    loaded.scene.reset();

    // Another map that is not there is named as given; a map without polygons says so.
    const auto said = [&](const std::string& warning) {
        return std::find(warnings.begin(), warnings.end(), warning) != warnings.end();
    };
    warnings.clear();
    EXPECT_TRUE(load("/no/such/map.t3d").scene);
    EXPECT_TRUE(said("the level /no/such/map.t3d cannot be used: No such file or directory (the scene runs without "
                     "walls)"));
    files.write("run/empty.t3d", "Begin Map\nEnd Map\n");
    warnings.clear();
    EXPECT_TRUE(load(files.file("run/empty.t3d")).scene);
    EXPECT_TRUE(said("the level " + files.file("run/empty.t3d") +
                     " cannot be used: it gives no polygon to draw; it holds no actor (the scene runs without walls)"));
    // An editor's map without brushes says what it holds instead.
    files.write("run/lights.t3d", "Begin Map\nBegin Actor Class=Light Name=Light0\nEnd Actor\n"
                                  "Begin Actor Class=Light Name=Light1\nEnd Actor\nBegin Actor Class=PlayerStart\n"
                                  "End Actor\nEnd Map\n");
    warnings.clear();
    EXPECT_TRUE(load(files.file("run/lights.t3d")).scene);
    EXPECT_TRUE(said("the level " + files.file("run/lights.t3d") +
                     " cannot be used: it gives no polygon to draw; it holds actors Light 2, PlayerStart 1 (the "
                     "scene runs without walls)"))
        << testing::PrintToString(warnings);
}

// The progress callback sees the steps in order, the share done rising to 1; false from it
// stops the load at once, at any step, with nothing left made.
TEST_F(SceneOnMesa, ProgressRisesStepByStepAndFalseStopsTheLoad) {
    std::vector<LoadProgress> seen;
    SceneOptions options;
    options.runDirectory = files.run();
    options.progress = [&](const LoadProgress& progress) {
        seen.push_back(progress);
        return true;
    };
    ASSERT_TRUE(Scene::load(options).scene);
    ASSERT_GT(seen.size(), 13u);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i].done, seen[i - 1].done) << seen[i].step;
    EXPECT_EQ(std::string(seen.front().step), "asking the driver what the lighting paths need");
    EXPECT_EQ(seen.front().done, 0.0);
    EXPECT_EQ(std::string(seen.back().step), "done");
    EXPECT_EQ(seen.back().done, 1.0);

    // Stopped at each step's first call (long steps report as time goes, so how many calls
    // a load makes depends on the machine; its steps do not).
    std::vector<std::string> steps;
    for (const LoadProgress& progress : seen)
        if (steps.empty() || steps.back() != progress.step) steps.push_back(progress.step);
    for (const std::string& stopAt : steps) {
        size_t callsAfterTheStop = 0;
        bool stopped = false;
        options.progress = [&](const LoadProgress& progress) {
            if (stopped) ++callsAfterTheStop;
            stopped = stopped || progress.step == stopAt;
            return !stopped;
        };
        const SceneLoad load = Scene::load(options);
        EXPECT_TRUE(load.cancelled) << "stopped at " << stopAt;
        EXPECT_FALSE(load.scene);
        EXPECT_EQ(callsAfterTheStop, 0u) << "no call after the stop at " << stopAt;
    }
}

TEST_F(SceneOnMesa, AnEmptyLevelStillLoadsAndSaysSo) {
    files.write("run/testbana2.t3d", "Begin Map\nEnd Map\n");
    SceneLoad loaded = load();
    ASSERT_TRUE(loaded.scene);
    EXPECT_TRUE(loaded.scene->tree().empty());
    EXPECT_EQ(loaded.scene->levelMessage(), "The level testbana2.t3d could not be read.");
    drawFrame(*loaded.scene, "scene-empty-level");
}

// Another map never takes path.pth: its path is NAME.pth in the run directory, and without
// one a tour is made for it from its start. A plain map starts at the centre of its box.
TEST_F(SceneOnMesa, AnotherMapHasItsOwnPathOrATour) {
    const std::string cavePath = testing_paths::testdata("t3d/t3d2map_cave_test.t3d");
    SceneLoad cave = load(cavePath);
    ASSERT_TRUE(cave.scene);
    EXPECT_FALSE(cave.scene->tree().empty());
    EXPECT_EQ(cave.scene->levelMessage(), "");
    EXPECT_EQ(cave.scene->pathFile(), files.run() + "/t3d2map_cave_test.t3d.pth");
    // The box of its vertices: -288 -192 -128 to 224 192 224 (ppltool level stats).
    EXPECT_EQ(cave.scene->startPose().position, Vec3(-32, 0, 48));
    EXPECT_EQ(cave.scene->startPose().yaw, 0.0f);
    ASSERT_GT(cave.scene->cameraPath.count(), 1) << "a tour made for the cave";
    EXPECT_EQ(cave.scene->notes(),
              (std::vector<std::string>{"the camera starts at the centre of the map's bounding box",
                                        cave.scene->notes().back()}));
    EXPECT_EQ(cave.scene->notes().back().rfind("no t3d2map_cave_test.t3d.pth: a tour of ", 0), 0u);
    cave.scene.reset();

    // With a path of its own, that path and nothing else.
    CameraPath own;
    own.addKey(-10, 20, 30, 1, 2, 3);
    own.addKey(10, 20, 30, 1, 2, 3);
    ASSERT_TRUE(own.save((files.run() + "/t3d2map_cave_test.t3d.pth").c_str()));
    SceneLoad withPath = load(cavePath);
    ASSERT_TRUE(withPath.scene);
    ASSERT_EQ(withPath.scene->cameraPath.count(), 2);
    EXPECT_EQ(withPath.scene->cameraPath.key(0).x, -10);
    EXPECT_EQ(withPath.scene->notes().size(), 1u) << "no tour made";
    withPath.scene.reset();

    // The demo's own level, named as another map: the same rules.
    SceneLoad ownLevel = load(files.file("run/testbana2.t3d"));
    ASSERT_TRUE(ownLevel.scene);
    EXPECT_EQ(ownLevel.scene->pathFile(), files.run() + "/testbana2.t3d.pth");
    EXPECT_NE(ownLevel.scene->cameraPath.count(), 40) << "not path.pth's tour";
    EXPECT_GT(ownLevel.scene->cameraPath.count(), 1);
    ownLevel.scene.reset();

    // A map that cannot be read has no walls to make a tour in: free flight from the origin.
    SceneLoad missing = load(files.file("run/no-such-map.t3d"));
    ASSERT_TRUE(missing.scene);
    EXPECT_TRUE(missing.scene->tree().empty());
    EXPECT_EQ(missing.scene->levelMessage(), "The level no-such-map.t3d could not be read.");
    EXPECT_EQ(missing.scene->cameraPath.count(), 0);
    EXPECT_EQ(missing.scene->startPose().position, Vec3(0, 0, 0));

    // The run directory's own level keeps path.pth.
    SceneLoad demo = load();
    ASSERT_TRUE(demo.scene);
    EXPECT_EQ(demo.scene->pathFile(), files.run() + "/path.pth");
    EXPECT_EQ(demo.scene->cameraPath.count(), 40);
    EXPECT_TRUE(demo.scene->notes().empty());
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

// A level of one square wall across the z axis at z, 800 units a side around (x, y), facing
// -z. The file is Z-up (a world point (x, y, z) is written as (x, -z, y)) and lists the
// corners in the reverse of the world's order.
std::string wallAcrossZ(float x, float y, float z) {
    constexpr float Half = 400;
    const float corners[4][2] = {{x - Half, y - Half}, {x - Half, y + Half}, {x + Half, y + Half},
                                 {x + Half, y - Half}};
    std::string text = "Begin Map\nBegin Polygon Texture=rClfWl1a\n";
    for (int i = 3; i >= 0; --i) {
        char line[128];
        std::snprintf(line, sizeof line, "Vertex %+f,%+f,%+f\n", double(corners[i][0]), double(-z),
                      double(corners[i][1]));
        text += line;
    }
    return text + "End Polygon\nEnd Map\n";
}

// The sprites are drawn with the depth test, as the world: a sprite behind a wall leaves no
// trace, one in front of it shows. The camera looks along +z at a light that does not change,
// 150 units ahead, with a wall half way to the light or as far beyond it; every
// light's sprite is drawn or only light 0's, and the middle of the picture, where the
// light's sprite stands, must be the same both ways exactly when the wall hides it.
TEST_F(SceneOnMesa, ASpriteBehindAWallIsHidden) {
    const auto layout = lightLayout();
    size_t still = 1;
    while (still < layout.size() && !(layout[still].reachMin == layout[still].reachMax &&
                                      layout[still].minRadius == layout[still].maxRadius))
        ++still;
    ASSERT_LT(still, layout.size()) << "a light that does not change";
    const Vec3 light = layout[still].position;

    constexpr float Distance = 150;
    for (const float wallAhead : {Distance / 2, Distance * 3 / 2}) {
        const std::string level = wallAcrossZ(light.x, light.y, light.z - Distance + wallAhead);
        {
            TextTokenizer tokenizer;
            tokenizer.loadText(level);
            std::vector<Polygon> polygons;
            MaterialTable materials;
            addDemoMaterials(materials);
            parseLevel(tokenizer, polygons, materials);
            ASSERT_EQ(polygons.size(), 1u);
            ASSERT_LT(polygons[0].plane.normal.z, 0) << "the wall faces the camera";
        }
        files.write("run/testbana2.t3d", level);
        SceneLoad loaded = load();
        ASSERT_TRUE(loaded.scene) << loaded.missingMessage;
        ASSERT_FALSE(loaded.scene->tree().empty());
        Settings settings;
        settings.width = Width;
        settings.height = Height;
        settings.showFps = false;
        settings.demoMode = false;
        settings.coronas = false;  // drawn without the depth test, hidden by their own sight test
        std::vector<unsigned char> pictures[2];
        for (const bool showLights : {false, true}) {
            settings.showLights = showLights;
            ViewState view;
            view.camera.position = light - Vec3(0, 0, Distance);
            SceneFrame(*loaded.scene).render(settings, view, {0, 100000});
            pictures[showLights] = context.readPixels();
            char name[64];
            std::snprintf(name, sizeof name, "scene-sprite-wall-at-%g-%s", double(wallAhead),
                          showLights ? "all-sprites" : "light-0-sprite");
            testing_pictures::savePicture(name, pictures[showLights], Width, Height);
        }
        int changed = 0;
        for (int y = Height / 2 - 20; y < Height / 2 + 20; ++y)
            for (int x = Width / 2 - 20; x < Width / 2 + 20; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t i = (size_t(y) * Width + size_t(x)) * 4 + size_t(c);
                    changed += pictures[0][i] != pictures[1][i];
                }
        if (wallAhead < Distance)
            EXPECT_EQ(changed, 0) << "light " << still << "'s sprite shows through the wall";
        else
            EXPECT_GT(changed, 100) << "light " << still << "'s sprite, in front of the wall";
    }
}

// After a change to a full-screen mode of another size the drawable is not the size the
// settings ask for, and GL keeps the viewport the context started with: the frame must fill
// the drawable it is told of, with its aspect ratio.
TEST_F(SceneOnMesa, TheFrameFillsTheDrawableItIsToldOf) {
    SceneLoad loaded = load();
    ASSERT_TRUE(loaded.scene);
    Settings settings;  // asked for 200 x 100; the drawable came out 320 x 240, another shape
    settings.width = 200;
    settings.height = 100;
    settings.showFps = false;
    settings.demoMode = false;
    ViewState view;
    const PathKey& key = loaded.scene->cameraPath.key(0);
    view.camera = {{key.x, key.y, key.z}, key.pitch, key.yaw, key.roll};
    gl.glViewport(0, 0, 200, 100);  // what the context had before the mode changed
    // A combiner path loads the frame's projection into the fixed-function stages.
    ASSERT_TRUE(loaded.scene->setLightingPath(LightingPath::TextureEnv, "for its projection"));
    SceneFrame frame(*loaded.scene);
    frame.setDrawableSize(Width, Height);
    frame.render(settings, view, {0, 100000});
    GLint viewport[4] = {};
    gl.glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], Width);
    EXPECT_EQ(viewport[3], Height);
    // Nothing of the overlay is drawn, so the frame's projection is still loaded.
    float projection[16];
    gl.glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const Mat4 expected = sceneProjection(double(Width) / Height);
    EXPECT_FLOAT_EQ(projection[0], expected.m[0]);
    EXPECT_FLOAT_EQ(projection[5], expected.m[5]);
    const std::vector<unsigned char> pixels = context.readPixels();
    testing_pictures::savePicture("scene-drawable-320x240-for-200x100", pixels, Width, Height);
    // Outside the corner the settings' size would cover: the top rows and the right columns.
    size_t lit = 0, total = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            if (x < 200 && y < 100) continue;
            const unsigned char* p = &pixels[(size_t(y) * Width + size_t(x)) * 4];
            lit += p[0] + p[1] + p[2] > 12;
            ++total;
        }
    EXPECT_GT(double(lit) / double(total), 0.1) << "drawn into the whole drawable, not a corner of it";
}

// The frame drawn at load and never shown leaves nothing behind: the lights, their flicker
// and the coronas' fades as they were, and the frames after it those of a scene that never
// drew it.
TEST_F(SceneOnMesa, AnUnshownFrameLeavesTheSceneAsItWas) {
    Settings settings;
    settings.width = Width;
    settings.height = Height;
    settings.demoMode = true;
    settings.showFps = false;
    const auto twoFrames = [&](bool unshownFirst) {
        SceneLoad loaded = load();
        EXPECT_TRUE(loaded.scene);
        if (!loaded.scene) return std::vector<unsigned char>{};
        Scene& scene = *loaded.scene;
        ViewState view;
        SceneFrame frame(scene);
        if (unshownFirst) {
            const std::vector<Light> lights = scene.lights();
            frame.renderUnshown(settings, view);
            EXPECT_EQ(scene.lights().size(), lights.size());
            for (size_t i = 0; i < lights.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(scene.lights()[i].position, lights[i].position);
                EXPECT_EQ(scene.lights()[i].radius, lights[i].radius);
                EXPECT_EQ(scene.lights()[i].lastVisibleTime, lights[i].lastVisibleTime);
                EXPECT_EQ(scene.lights()[i].lastHiddenTime, lights[i].lastHiddenTime);
            }
            EXPECT_EQ(view.pathTime, 0.0f) << "the view is the caller's";
        }
        frame.render(settings, view, {8000, 8000});
        frame.render(settings, view, {8000, 16000});
        return context.readPixels();
    };
    const std::vector<unsigned char> plain = twoFrames(false), warmed = twoFrames(true);
    ASSERT_FALSE(plain.empty());
    EXPECT_TRUE(plain == warmed);
    EXPECT_GT(litShare(warmed), 0.1);
}

// A high-DPI drawable has more pixels than the window has units, and a full-screen mode may
// have another shape than the size asked for: the viewport is the drawable's, sent whenever
// the size changes (the window system reports none of this under Xvfb).
TEST(SceneFrameDrawable, TheViewportFollowsEveryChangeOfTheDrawableSize) {
    RecordingGl recording(
        "GL_ARB_multitexture GL_ARB_texture_env_combine GL_EXT_texture_env_dot3 GL_ARB_texture_env_dot3 "
        "GL_EXT_texture_edge_clamp GL_EXT_texture3D GL_ARB_texture_env_crossbar GL_ARB_texture_cube_map");
    RunDirectory files;
    SceneOptions options;
    options.runDirectory = files.run();
    options.lookup = RecordingGl::lookup;
    SceneLoad loaded = Scene::load(options);
    ASSERT_TRUE(loaded.scene) << loaded.missingMessage;
    Settings settings;  // 1024 x 768 asked for
    ViewState view;
    SceneFrame frame(*loaded.scene);
    const auto viewportOfFrame = [&](int width, int height) {
        frame.setDrawableSize(width, height);
        recording.clear();
        frame.render(settings, view, {});
        return recording.named("glViewport");
    };
    using Calls = std::vector<GlCall>;
    EXPECT_EQ(viewportOfFrame(0, 0), Calls{glCall("glViewport", 0, 0, 1024, 768)}) << "no size yet: the settings'";
    EXPECT_EQ(viewportOfFrame(2048, 1536), Calls{glCall("glViewport", 0, 0, 2048, 1536)}) << "high DPI";
    EXPECT_EQ(viewportOfFrame(2048, 1536), Calls{}) << "unchanged: nothing sent";
    EXPECT_EQ(viewportOfFrame(1280, 1024), Calls{glCall("glViewport", 0, 0, 1280, 1024)}) << "another mode";
    EXPECT_EQ(viewportOfFrame(1024, 768), Calls{glCall("glViewport", 0, 0, 1024, 768)}) << "back";
}

TEST_F(SceneOnMesa, TheProjectionIsTheClassicPerspective) {
    for (const double aspect : {4.0 / 3.0, 320.0 / 240.0, 16.0 / 9.0, 0.5}) {
        gl.glMatrixMode(GL_PROJECTION);
        gl.glLoadIdentity();
        gluPerspective(75, aspect, 1, 32000);
        float expected[16];
        gl.glGetFloatv(GL_PROJECTION_MATRIX, expected);
        const Mat4 ours = sceneProjection(aspect);
        for (size_t i = 0; i < 16; ++i)
            EXPECT_NEAR(ours.m[i], expected[i], 1e-6 * std::max(1.0f, std::fabs(expected[i]))) << i;
    }
}

// The camera's view, made by our maths, is the matrix the driver's own glRotatef, glScalef
// and glTranslatef make of the pose, so that a picture does not move: the same to the last
// bits on Mesa, and within float rounding anywhere.
TEST_F(SceneOnMesa, TheViewIsTheDriversRotationsOfThePose) {
    const CameraPose poses[] = {{{0, 0, 0}, 0, 0, 0},
                                {{12.5f, -300, 1440}, 17.25f, -123.5f, 3},
                                {{-812, 45, -1999}, -89.9f, 721.1f, -45},
                                {{3000, 3000, -3000}, 405, -0.01f, 180}};
    for (const CameraPose& pose : poses) {
        gl.glMatrixMode(GL_MODELVIEW);
        gl.glLoadIdentity();
        gl.glRotatef(pose.roll, 0, 0, 1);
        gl.glRotatef(pose.pitch, 1, 0, 0);
        gl.glRotatef(pose.yaw, 0, 1, 0);
        gl.glScalef(1, 1, -1);
        gl.glTranslatef(-pose.position.x, -pose.position.y, -pose.position.z);
        float driver[16];
        gl.glGetFloatv(GL_MODELVIEW_MATRIX, driver);
        const Mat4 ours = viewMatrix(pose);
        for (size_t i = 0; i < 16; ++i)
            EXPECT_NEAR(ours.m[i], driver[i], 1e-6 * std::max(1.0f, std::fabs(driver[i]))) << i;
    }
}

// Brightness scales the picture the lights made, not the texts over it: at 0.5 the level is
// half as bright, the counter's glyphs still full white; at 1 the frame is the frame.
TEST_F(SceneOnMesa, BrightnessScalesThePictureButNotTheOverlay) {
    SceneLoad loaded = load();
    ASSERT_TRUE(loaded.scene);
    Settings settings;
    settings.width = Width;
    settings.height = Height;
    settings.demoMode = false;
    settings.showFps = true;
    const PathKey& key = loaded.scene->cameraPath.key(0);
    const std::vector<Light> startLights = loaded.scene->lights();
    const LightAnimation startAnimation = loaded.scene->lightAnimation();
    const auto frameAt = [&](float brightness) {
        settings.brightness = brightness;
        ViewState view;
        view.camera = {{key.x, key.y, key.z}, key.pitch, key.yaw, key.roll};
        loaded.scene->lights() = startLights;
        loaded.scene->lightAnimation() = startAnimation;
        SceneFrame frame(*loaded.scene);
        frame.render(settings, view, {2000, 100000});  // a rate for the counter to show
        return context.readPixels();
    };
    const std::vector<unsigned char> normal = frameAt(1.0f), dim = frameAt(0.5f);
    EXPECT_TRUE(frameAt(1.0f) == normal) << "the same frame twice";
    testing_pictures::savePicture("scene-brightness-0.5", dim, Width, Height);
    // The lower half, far from the texts: every channel halved, within rounding.
    double sumNormal = 0, sumDim = 0;
    int worst = 0;
    for (size_t i = 0; i < size_t(Width) * (Height / 2) * 4; ++i) {
        if (i % 4 == 3) continue;
        sumNormal += normal[i];
        sumDim += dim[i];
        worst = std::max(worst, std::abs(int(dim[i]) - int(normal[i]) / 2));
    }
    ASSERT_GT(sumNormal, 0);
    EXPECT_NEAR(sumDim / sumNormal, 0.5, 0.01);
    EXPECT_LE(worst, 1);
    // The counter's corner (rows are bottom first): its glyphs are drawn after, unscaled.
    const auto brightestInTheCorner = [](const std::vector<unsigned char>& rgba) {
        int brightest = 0;
        for (int y = Height - int(0.06 * Height); y < Height; ++y)
            for (int x = 0; x < int(0.12 * Width); ++x)
                brightest = std::max(brightest, int(rgba[(size_t(y) * Width + size_t(x)) * 4]));
        return brightest;
    };
    EXPECT_GT(brightestInTheCorner(normal), 200) << "the counter's white glyphs";
    // The glyphs' edges blend with what lies behind, which is darker: scaled, their white
    // would be half.
    EXPECT_GT(brightestInTheCorner(dim), 0.85 * brightestInTheCorner(normal)) << "not scaled with the picture";
}

// The counter is the frame rate and the name of the lighting path that draws: the frame with
// it is the frame without it and that text drawn over it, on every path.
TEST_F(SceneOnMesa, TheCounterNamesTheLightingPath) {
    SceneLoad loaded = load();
    ASSERT_TRUE(loaded.scene);
    Scene& scene = *loaded.scene;
    Settings settings;
    settings.width = Width;
    settings.height = Height;
    settings.demoMode = false;
    const PathKey& key = scene.cameraPath.key(0);
    const std::vector<Light> startLights = scene.lights();
    const LightAnimation startAnimation = scene.lightAnimation();
    const auto frame = [&](bool counter, const std::string& drawnOver) {
        settings.showFps = counter;
        ViewState view;
        view.camera = {{key.x, key.y, key.z}, key.pitch, key.yaw, key.roll};
        scene.lights() = startLights;
        scene.lightAnimation() = startAnimation;
        SceneFrame sceneFrame(scene);
        sceneFrame.render(settings, view, {4000, 100000});  // 25 frames a second
        if (!drawnOver.empty()) {
            OverlayTexts texts;
            texts.frameRate = drawnOver;
            for (const QuadBatch& text : overlayQuads(scene.textures().font, texts)) scene.lighting().drawQuads(text);
        }
        return context.readPixels();
    };
    for (const LightingPath path : {LightingPath::Glsl, LightingPath::FragmentShader, LightingPath::TextureEnv}) {
        SCOPED_TRACE(lightingPathName(path));
        ASSERT_TRUE(scene.setLightingPath(path, "for the counter"));
        const std::vector<unsigned char> shown = frame(true, "");
        testing_pictures::savePicture(std::string("scene-counter-") + lightingPathName(path), shown, Width, Height);
        EXPECT_TRUE(shown == frame(false, std::string("25 ") + lightingPathName(path)));
        EXPECT_FALSE(shown == frame(false, "25")) << "the rate alone";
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
        EXPECT_NE(scene.infoText().find("Lighting path: texture_env (switched), OpenGL "), std::string::npos);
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
    "GL_ARB_multitexture GL_ARB_texture_env_combine GL_EXT_texture_env_dot3 GL_ARB_texture_env_dot3 "
    "GL_EXT_texture_edge_clamp GL_EXT_texture3D GL_ARB_texture_env_crossbar GL_ARB_texture_cube_map";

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
                             "GL_NV_register_combiners not offered), OpenGL compatibility context\n"
                             "Shadows: none: the texture_env path draws none (soft asked for; glsl_full draws them)\n";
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

// Both GLSL paths draw from the level's vertex buffers: when GL refuses them, neither can
// run, whether auto, P or a tool asks for it, and auto says why it took the next path.
TEST(SceneLoading, RefusedVertexBuffersLeaveNeitherGlslPath) {
    const std::string why = "vertex buffers refused: the vertex buffer did not fit (GL_OUT_OF_MEMORY)";
    RunDirectory files;
    SceneOptions options;
    options.runDirectory = files.run();
    options.lookup = RecordingGl::lookup;
    {
        RecordingGl recording(std::string(AllRequiredExtensions) + " GL_ATI_fragment_shader");
        recording.answerVersions("2.1 Mesa 7.0.4", "1.20");
        recording.raiseErrorAfter("glBufferData", GL_OUT_OF_MEMORY);
        SceneLoad loaded = Scene::load(options);
        ASSERT_TRUE(loaded.scene);
        Scene& scene = *loaded.scene;
        EXPECT_EQ(loaded.lighting.path, LightingPath::FragmentShader);
        EXPECT_EQ(loaded.lighting.reason, why);
        for (const LightingPath glsl : {LightingPath::Glsl, LightingPath::GlslFull}) {
            SCOPED_TRACE(lightingPathName(glsl));
            EXPECT_FALSE(scene.setLightingPath(glsl, "asked for"));
            EXPECT_EQ(scene.lightingPath(), LightingPath::FragmentShader);
        }
        // P goes round the combiner paths alone.
        for (int press = 0; press < 4; ++press) {
            EXPECT_TRUE(scene.switchLightingPath("chosen with P"));
            EXPECT_TRUE(scene.lightingPath() == LightingPath::FragmentShader ||
                        scene.lightingPath() == LightingPath::TextureEnv)
                << lightingPathName(scene.lightingPath());
        }
    }
    for (const LightingPath glsl : {LightingPath::Glsl, LightingPath::GlslFull}) {
        SCOPED_TRACE(lightingPathName(glsl));
        RecordingGl recording(std::string(AllRequiredExtensions) + " GL_ATI_fragment_shader");
        recording.answerVersions("2.1 Mesa 7.0.4", "1.20");
        recording.raiseErrorAfter("glBufferData", GL_OUT_OF_MEMORY);
        options.lighting = glsl;
        options.requireRequestedLighting = true;
        const SceneLoad refused = Scene::load(options);
        EXPECT_FALSE(refused.scene);
        EXPECT_TRUE(refused.lighting.requestRefused);
        EXPECT_EQ(refused.lighting.refusal, std::string(lightingPathName(glsl)) + " cannot run: " + why);
    }
}

TEST(SceneLoading, AMissingRequiredExtensionStopsBeforeAnythingIsMade) {
    // Everything required but the dot3 texture environment, and no GLSL: no path can run.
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
              "using:\n\nGL_EXT_texture_env_dot3\nGLSL not offered: no OpenGL version in GL_VERSION \"recording\"\n"
              "\nThis application will now exit.");
    EXPECT_NE(loaded.report.find("GL_EXT_texture_env_dot3:         Not supported\n"), std::string::npos);
    for (const std::string& name : recording.names())
        EXPECT_TRUE(name == "glGetString" || name == "glGetIntegerv" || name == "glGetError") << name;
}

}  // namespace
