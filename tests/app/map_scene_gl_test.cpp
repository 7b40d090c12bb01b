// Editors' maps of our own in the scene on Mesa: lit by their own lights and no other, the
// camera at their start facing as its rotation says, their textures from a folder of images
// of every format we read (or a grid where there is none), invisible faces solid but not drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/lights.h"
#include "app/map_textures.h"
#include "app/scene.h"
#include "app/camera_motion.h"
#include "app/scene_frame.h"
#include "tests/support/editor_map_text.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/run_directory.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_pictures.h"

namespace {

using namespace map_fixture;

constexpr int Width = 160, Height = 120;

// A room of 1024 units subtracted from the rock, each face with a texture of its own: the
// walls East (+X in the file), North (+Y), West and South, the Floor and the Ceiling.
const char* const FaceTextures[6] = {"Pkg.Walls.West", "Pkg.Walls.East", "Pkg.Walls.South",
                                     "Pkg.Walls.North", "Floor", "Ceiling"};

std::string room(const std::string& more = "") {
    const double lo[3] = {-512, -512, -512}, hi[3] = {512, 512, 512};
    const std::vector<Face> faces = boxFaces(lo, hi);
    std::string text = "Begin Actor Class=Brush Name=Brush1\n   CsgOper=CSG_Subtract\n   Begin Brush Name=Model1\n"
                       "   Begin PolyList\n";
    for (size_t i = 0; i < faces.size(); ++i) text += polygon(faces[i].corners, 4, FaceTextures[i], 0, faces[i].normal);
    return text + "   End PolyList\n   End Brush\nEnd Actor\n" + more;
}

std::string light(double x, double y, double z) {
    return actor("Light", "   Location=(X=" + std::to_string(x) + ",Y=" + std::to_string(y) + ",Z=" +
                              std::to_string(z) + ")\n   LightBrightness=255\n   LightSaturation=255\n"
                                                  "   LightRadius=80\n");
}

std::string playerStart(double x, double y, double z, const std::string& rotation) {
    return actor("PlayerStart", "   Location=(X=" + std::to_string(x) + ",Y=" + std::to_string(y) + ",Z=" +
                                    std::to_string(z) + ")\n   Rotation=(" + rotation + ")\n");
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

class MapScene : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_GL_CONTEXT(context);
        ASSERT_TRUE(files.ok()) << files.error();
        textures = files.file("maptextures");
        std::filesystem::create_directories(textures);
        // One image of each format, each face a colour of its own.
        const struct {
            const char* file;
            const char* colour;
            const char* options;
        } images[] = {
            {"East.png", "#c02020", ""},     {"north.DDS", "#20c020", "-define dds:compression=dxt1"},
            {"West.tga", "#2020c0", ""},     {"South.jpg", "#c0c020", "-quality 95"},
            {"floor.bmp", "#20c0c0", ""},    {"Ceiling.pcx", "#c020c0", ""},
        };
        for (const auto& image : images)
            ASSERT_EQ(testing_paths::runCommand("convert -size 64x64 xc:'" + std::string(image.colour) + "' " +
                                                image.options + " '" + textures + "/" + image.file + "' 2>&1"),
                      0)
                << image.file;
    }
    SceneLoad load(const std::string& mapText, const std::string& folder, LightingRequest lighting = {}) {
        const std::string map = files.file("run/room.t3d");
        files.write("run/room.t3d", mapText);
        SceneOptions options;
        options.lighting = lighting;
        options.requireRequestedLighting = lighting.has_value();
        options.runDirectory = files.run();
        options.levelFile = map;
        options.textureDirectory = folder;
        options.warn = [this](const std::string& problem) { warnings.push_back(problem); };
        return Scene::load(options);
    }
    // The frame from a pose at scene time 1 s, coronas off (they would cover the light).
    std::vector<unsigned char> draw(Scene& scene, const CameraPose& pose, const std::string& name,
                                    bool coronas = false, double time = 100000) {
        Settings settings;
        settings.width = Width;
        settings.height = Height;
        settings.showFps = false;
        settings.demoMode = false;
        settings.coronas = coronas;
        ViewState view;
        view.camera = view.startPose = pose;
        SceneFrame frame(scene);
        frame.render(settings, view, {0, time});
        std::vector<unsigned char> pixels = context.readPixels();
        testing_pictures::savePicture(name, pixels, Width, Height);
        return pixels;
    }
    static Rgb at(const std::vector<unsigned char>& rgba, int x, int y) {
        const size_t i = (size_t(y) * Width + size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    static Rgb centre(const std::vector<unsigned char>& rgba) { return at(rgba, Width / 2, Height / 2); }

    GlTestContext context{Width, Height};
    RunDirectory files;
    std::string textures;
    std::vector<std::string> warnings;
};

// Which of the six colours a pixel is: its strong channels.
std::string colourOf(const Rgb& c) {
    const int top = std::max({c.r, c.g, c.b});
    if (top < 30) return "dark";
    const bool r = c.r > top / 2, g = c.g > top / 2, b = c.b > top / 2;
    if (r && g && b) return std::abs(c.r - c.g) < 8 && std::abs(c.g - c.b) < 8 ? "grey" : "whitish";
    if (r && g) return "yellow";
    if (g && b) return "cyan";
    if (r && b) return "magenta";
    return r ? "red" : g ? "green" : "blue";
}

TEST_F(MapScene, ItsOwnLightShinesAndNoneOfTheDemos) {
    // The light near the East wall, the player at the West side looking East (yaw 0).
    SceneLoad loaded = load(beginMap(room(light(380, 0, 0) + playerStart(-300, 0, 0, "Yaw=0"))), textures);
    ASSERT_TRUE(loaded.scene) << loaded.missingMessage;
    Scene& scene = *loaded.scene;
    ASSERT_EQ(scene.lights().size(), 1u) << "the map's one light, none of the layout's";
    EXPECT_EQ(scene.lights()[0].position, Vec3(380, 0, -0.0f));
    EXPECT_NEAR(scene.lights()[0].radius, 25 * 81, 1e-3);
    EXPECT_EQ(scene.notes().front(), "the camera starts at the map's first PlayerStart");
    const CameraPose start = scene.startPose();
    EXPECT_EQ(start.position, Vec3(-300, 0, -0.0f));
    // Without room.t3d.pth a tour is made, from the start as it faces.
    ASSERT_GT(scene.cameraPath.count(), 1);
    const PathKey first = scene.cameraPath.key(0);
    EXPECT_EQ(Vec3(first.x, first.y, first.z), start.position);
    EXPECT_EQ(first.yaw, start.yaw);
    EXPECT_EQ(scene.notes().back().rfind("no room.t3d.pth: a tour of ", 0), 0u) << scene.notes().back();
    const std::vector<unsigned char> frame = draw(scene, start, "map-lit-room");
    // The wall round the light is bright (beside its sprite), the corners of the picture, far
    // from it, darker.
    const Rgb middle = at(frame, Width / 2 - 12, Height / 2), corner = at(frame, 4, 4);
    EXPECT_EQ(colourOf(middle), "red");
    EXPECT_GT(middle.r, 120);
    EXPECT_GT(middle.r, corner.r + 20);
    // Steady: frames later the light stands where it stood, as bright.
    draw(scene, start, "map-lit-room-later", false, 900000);
    EXPECT_EQ(scene.lights()[0].position, Vec3(380, 0, -0.0f));
    EXPECT_NEAR(scene.lights()[0].radius, 25 * 81, 1e-3);
}

// The player start's rotation is the camera's: each turn faces another wall, and the wall's
// texture comes from its image, whichever of our formats it is.
TEST_F(MapScene, TheStartFacesWhereItsRotationTurnsAndEachFormatIsDrawn) {
    const struct {
        const char* rotation;
        const char* faces;
    } turns[] = {
        {"Yaw=0", "red"},         // East, png
        {"Yaw=16384", "green"},   // North, dds
        {"Yaw=32768", "blue"},    // West, tga
        {"Yaw=-16384", "yellow"}, // South, jpg
        {"Pitch=-16384", "cyan"}, // down: the floor, bmp
        {"Pitch=16384", "magenta"},  // up: the ceiling, pcx
    };
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.rotation);
        SceneLoad loaded = load(beginMap(room(light(0, 0, 0) + playerStart(0, 0, 0, turn.rotation))), textures);
        ASSERT_TRUE(loaded.scene);
        EXPECT_EQ(colourOf(centre(draw(*loaded.scene, loaded.scene->startPose(),
                                       std::string("map-start-") + turn.faces))),
                  turn.faces);
        EXPECT_EQ(loaded.scene->notes().size(), 2u) << "the start and the tour: " << testing::PrintToString(loaded.scene->notes());
    }
    EXPECT_TRUE(warnings.empty()) << testing::PrintToString(warnings);
}

TEST_F(MapScene, ATextureFoundNowhereIsTheGridAndIsNamed) {
    std::filesystem::remove(textures + "/Ceiling.pcx");
    SceneLoad loaded = load(beginMap(room(light(0, 0, 0) + playerStart(0, 0, 0, "Pitch=16384"))), textures);
    ASSERT_TRUE(loaded.scene);
    const std::vector<unsigned char> frame = draw(*loaded.scene, loaded.scene->startPose(), "map-grid-ceiling");
    // Grey, lit as any surface: bright under the light, lighter lines across it.
    std::vector<int> greys;
    for (int x = Width / 4; x < Width * 3 / 4; ++x) {  // the walls show at the sides
        const Rgb c = at(frame, x, Height / 2);
        EXPECT_EQ(colourOf(c), "grey") << x;
        greys.push_back(c.r);
    }
    EXPECT_GT(*std::max_element(greys.begin(), greys.end()), *std::min_element(greys.begin(), greys.end()) + 20)
        << "lines";
    EXPECT_NE(std::find(loaded.scene->notes().begin(), loaded.scene->notes().end(),
                        "1 texture found nowhere, drawn as a grid: Ceiling"),
              loaded.scene->notes().end())
        << testing::PrintToString(loaded.scene->notes());
    loaded.scene.reset();
    // Without a folder every one of them is the grid, and the note names them all.
    SceneLoad bare = load(beginMap(room(light(0, 0, 0) + playerStart(0, 0, 0, "Yaw=0"))), "");
    ASSERT_TRUE(bare.scene);
    EXPECT_EQ(colourOf(centre(draw(*bare.scene, bare.scene->startPose(), "map-grid-east"))), "grey");
    EXPECT_NE(std::find(bare.scene->notes().begin(), bare.scene->notes().end(),
                        "6 textures found nowhere, drawn as a grid: West, East, South, North, Floor, Ceiling"),
              bare.scene->notes().end())
        << testing::PrintToString(bare.scene->notes());
}

TEST_F(MapScene, WithoutAPlayerStartTheFirstLightElseTheBoxsCentre) {
    SceneLoad lit = load(beginMap(room(light(100, 200, 50) + light(-100, 0, 0))), textures);
    ASSERT_TRUE(lit.scene);
    EXPECT_EQ(lit.scene->startPose().position, Vec3(100, 50, -200));
    EXPECT_EQ(lit.scene->notes().front(), "the camera starts at the map's first light");
    lit.scene.reset();

    // A room offset from the origin, without lights: the centre of its box, and dark.
    SceneLoad dark = load(beginMap(room() + actor("Note", "")), textures);
    ASSERT_TRUE(dark.scene);
    EXPECT_TRUE(dark.scene->lights().empty());
    EXPECT_EQ(dark.scene->startPose().position, Vec3(0, 0, 0));
    EXPECT_EQ(dark.scene->notes(),
              (std::vector<std::string>{"the camera starts at the centre of the map's bounding box",
                                        "the map has no lights of its own: only its unlit surfaces show",
                                        dark.scene->notes().back()}));
    EXPECT_EQ(colourOf(centre(draw(*dark.scene, dark.scene->startPose(), "map-no-lights"))), "dark");
}

// A player start stands on the floor, nearer to it than the camera's sphere: the camera and
// the tour start just above it, where the sphere fits, and the load says so.
TEST_F(MapScene, AStartOnTheFloorRisesUntilTheCameraFits) {
    SceneLoad loaded = load(beginMap(room(light(0, 0, 0) + playerStart(100, 200, -490, "Yaw=0"))), textures);
    ASSERT_TRUE(loaded.scene);
    const CameraPose start = loaded.scene->startPose();
    EXPECT_EQ(start.position.x, 100);
    EXPECT_EQ(start.position.z, -200);
    EXPECT_GE(start.position.y, -512 + 50);
    EXPECT_LE(start.position.y, -490 + 100);
    const PathKey first = loaded.scene->cameraPath.key(0);
    EXPECT_EQ(Vec3(first.x, first.y, first.z), start.position);
    EXPECT_NE(loaded.scene->notes().back().find(" units off the start, where the camera's sphere fits, as the camera "
                                                "does"),
              std::string::npos)
        << loaded.scene->notes().back();
}

// Of more lights than a frame takes, the load says how many it draws.
TEST_F(MapScene, AMapOfTooManyLightsSaysHowManyItDraws) {
    std::string lights;
    for (size_t i = 0; i < MaxMapLights + 4; ++i) lights += light(-400 + double(i % 20) * 40, double(i / 20) * 40 - 300, 0);
    SceneLoad loaded = load(beginMap(room(lights + playerStart(0, 0, 0, "Yaw=0"))), textures);
    ASSERT_TRUE(loaded.scene);
    EXPECT_EQ(loaded.scene->lights().size(), MaxMapLights);
    EXPECT_EQ(std::count(loaded.scene->notes().begin(), loaded.scene->notes().end(),
                         "the map has 260 lights; the 256 that reach farthest and shine brightest are drawn"),
              1)
        << testing::PrintToString(loaded.scene->notes());
}

// A zone's ambient light shows the surfaces no light reaches; without one they are black.
TEST_F(MapScene, AZonesAmbientLightShowsWhatNoLightReaches) {
    const std::string start = playerStart(0, 0, 0, "Yaw=0");
    SceneLoad dark = load(beginMap(room(start)), textures);
    ASSERT_TRUE(dark.scene);
    EXPECT_FALSE(dark.scene->ambient());
    EXPECT_EQ(colourOf(centre(draw(*dark.scene, dark.scene->startPose(), "map-without-ambient"))), "dark");
    dark.scene.reset();
    // A quarter of white: 2 x texture x 0.25, half the red wall's texels; drawn alike by the
    // fixed-function quads and by the GLSL paths' own.
    for (const LightingPath path : {LightingPath::TextureEnv, LightingPath::Glsl, LightingPath::GlslFull}) {
        SCOPED_TRACE(lightingPathName(path));
        SceneLoad lit = load(beginMap(room(start + actor("LevelInfo", "   AmbientBrightness=64\n"))), textures, path);
        ASSERT_TRUE(lit.scene);
        ASSERT_TRUE(lit.scene->ambient());
        const Rgb c = centre(draw(*lit.scene, lit.scene->startPose(), "map-with-ambient-" + std::string(lightingPathName(path))));
        EXPECT_EQ(colourOf(c), "red");
        EXPECT_NEAR(c.r, 0xc0 / 2, 8);
        EXPECT_NE(std::find(lit.scene->notes().begin(), lit.scene->notes().end(),
                            "the map's zone sets an ambient light: LevelInfo 0.25 0.25 0.25"),
                  lit.scene->notes().end())
            << testing::PrintToString(lit.scene->notes());
    }
}

// A block of invisible faces between the camera and the East wall: the wall shows through it,
// a light behind it keeps its corona, and the camera cannot pass it. The same block drawn is
// seen, and hides the light.
TEST_F(MapScene, InvisibleFacesAreNotDrawnButStaySolid) {
    for (const bool invisible : {true, false}) {
        SCOPED_TRACE(invisible ? "invisible" : "visible");
        Box block = box("CSG_Add", 0, -200, -200, 64, 200, 200);
        block.texture = "Block";
        block.flags = invisible ? 1 : 0;
        SceneLoad loaded = load(beginMap(room(brushActor(block) + light(300, 0, 0) + playerStart(-300, 0, 0, "Yaw=0"))),
                                textures);
        ASSERT_TRUE(loaded.scene);
        Scene& scene = *loaded.scene;
        const std::vector<unsigned char> frame =
            draw(scene, scene.startPose(), invisible ? "map-invisible-block" : "map-visible-block", true);
        // The block's face towards the camera, lit from behind, is dark where drawn.
        EXPECT_EQ(colourOf(at(frame, Width / 2, Height / 4)), invisible ? "red" : "dark");
        // The corona's sight: seen past invisible faces, hidden by visible ones.
        const Light& l = scene.lights()[0];
        EXPECT_EQ(l.lastVisibleTime > l.lastHiddenTime, invisible);
        // Solid both ways: the camera flying into the block is pushed back out of it.
        Vec3 position(20, 0, 0);
        EXPECT_TRUE(scene.tree().collide(position, {-100, 0, 0}, 50));
        EXPECT_LT(position.x, -49);
    }
}

// The pixel (from the bottom row) a world point shows at in the frame of a pose.
std::pair<int, int> pixelOf(const CameraPose& pose, const Vec3& point) {
    const Mat4 projection = sceneProjection(double(Width) / Height), view = viewMatrix(pose);
    const auto times = [](const Mat4& m, const std::array<double, 4>& v) {
        std::array<double, 4> out{};
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k) out[size_t(row)] += double(m.m[size_t(k * 4 + row)]) * v[size_t(k)];
        return out;
    };
    const std::array<double, 4> clip = times(projection, times(view, {point.x, point.y, point.z, 1}));
    return {int((clip[0] / clip[3] + 1) / 2 * Width), int((clip[1] / clip[3] + 1) / 2 * Height)};
}

// A map's light has its shadow map made at load, as the demo's still lights do: on glsl_full a
// pillar hides the light from the East wall behind it, which the light no longer reaches,
// while the wall beside the shadow keeps its light; without shadows both are lit.
TEST_F(MapScene, APillarHidesItsMapsLightFromTheWallBehindIt) {
    Box pillar = box("CSG_Add", 0, -64, -400, 64, 64, 400);
    pillar.texture = "Pillar";
    // The light on the room's axis west of the pillar, the camera off the axis, facing East.
    SceneLoad loaded = load(beginMap(room(brushActor(pillar) + light(-300, 0, 0) + playerStart(-300, 300, 0, "Yaw=0"))),
                            textures, LightingPath::GlslFull);
    ASSERT_TRUE(loaded.scene) << loaded.missingMessage;
    Scene& scene = *loaded.scene;
    ASSERT_EQ(scene.lights().size(), 1u);
    const ShadowState state = scene.shadows();
    ASSERT_EQ(state.drawn, ShadowMode::Soft) << describeShadows(state);
    EXPECT_EQ(state.figures.maps, 1) << "the map's one light, none of the layout's";
    ASSERT_EQ(scene.lightMotions().size(), 1u);
    EXPECT_EQ(scene.lightMotions()[0].change, LightChange::Still) << "a map's lights stand still: one map at load";
    // Two points of the East wall (file X 512) the camera sees: straight behind the pillar from
    // the light, and 350 units north of it (file Y, scene -Z), past the shadow's edge near 175.
    const CameraPose start = scene.startPose();
    const Vec3 hidden(511, 0, 0), beside(511, 0, -350);
    const Vec3 light = scene.lights()[0].position;
    Vec3 hit;
    int polygon = -1;
    ASSERT_TRUE(scene.tree().segmentBlocked(light, hidden, hit, polygon)) << "the pillar stands between";
    ASSERT_FALSE(scene.tree().segmentBlocked(light, beside, hit, polygon));
    ASSERT_FALSE(scene.tree().segmentBlocked(start.position, hidden, hit, polygon)) << "the camera sees it";
    ASSERT_FALSE(scene.tree().segmentBlocked(start.position, beside, hit, polygon));
    const auto [hx, hy] = pixelOf(start, hidden);
    const auto [bx, by] = pixelOf(start, beside);
    ASSERT_TRUE(hx > 0 && hx < Width && hy > 0 && hy < Height && bx > 0 && bx < Width && by > 0 && by < Height);

    const std::vector<unsigned char> shadowed = draw(scene, start, "map-pillar-shadow");
    scene.setShadows(ShadowMode::Off);
    const std::vector<unsigned char> plain = draw(scene, start, "map-pillar-no-shadow");
    EXPECT_EQ(colourOf(at(plain, hx, hy)), "red") << "without shadows the light passes the pillar";
    EXPECT_EQ(colourOf(at(shadowed, hx, hy)), "dark");
    EXPECT_EQ(colourOf(at(shadowed, bx, by)), "red");
    const Rgb lit = at(shadowed, bx, by), litPlain = at(plain, bx, by);
    EXPECT_EQ(lit.r, litPlain.r) << "the wall beside the shadow keeps all its light";
}

}  // namespace
