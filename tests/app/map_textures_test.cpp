// An editor's map's textures found in a folder of images (any of our formats, named after the
// texture's last dotted part, case aside), among the demo's materials, or nowhere (the grid);
// and a map's lights as the scene takes them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/lights.h"
#include "app/map_textures.h"
#include "tests/support/editor_map_text.h"
#include "tests/support/test_paths.h"
#include "world/demo_materials.h"

namespace {

using namespace map_fixture;

// A solid-colour picture of the size asked, written by ImageMagick in the format its name says.
bool makePicture(const std::string& path, int width, int height, const std::string& colour,
                 const std::string& options = "") {
    // The options stay outside the quotes so that the shell splits them into separate arguments,
    // and they come before the output path because ImageMagick applies a setting to the writes
    // that follow it. Only exit status 0 counts as a picture made.
    return testing_paths::runCommand("convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                     " xc:'" + colour + "' " + options + " '" + path + "' 2>&1") == 0;
}

// Builds one subtracted cube of 128 units per texture name, in the order given. Their origins are
// 256 apart (0, 256, 512 and so on), which leaves 128 units of rock between neighbours so that no
// two rooms touch. The read is checked with EXPECT because ASSERT cannot be used in a function
// that returns a value; after a failed read the test goes on with whatever map was filled.
EditorMap mapUsing(const std::vector<std::string>& textures) {
    std::string actors;
    double x = 0;
    for (const std::string& t : textures) {
        Box b = box("CSG_Subtract", x, 0, 0, x + 128, 128, 128);
        b.texture = t;
        actors += brushActor(b);
        x += 256;
    }
    MaterialTable demo;
    addDemoMaterials(demo);
    EditorMap map;
    EXPECT_EQ(readEditorMap(beginMap(actors), demo, map), MapReadStatus::Ok);
    return map;
}

// GoogleTest builds a new fixture for each test, so each starts with its own temporary folder and
// a freshly filled demo table. TearDown also runs when an ASSERT ends a test early, so the
// pictures written are still removed.
class MapTextures : public testing::Test {
protected:
    void SetUp() override { addDemoMaterials(demo); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Compares names exactly, case included, so callers pass the last dotted part as the map
    // spells it: "marble" for "Pkg.marble", not the file's "MARBLE".
    const MapMaterial& rowOf(const MapMaterials& found, const std::string& name) {
        for (size_t i = 0; i < found.rows.size(); ++i)
            if (found.rows[i].name == name) return found.rows[i];
        // Static because a reference to it is returned. A missing name is recorded as a failure,
        // and the caller's further checks then read an empty row.
        static const MapMaterial none;
        ADD_FAILURE() << "no row " << name;
        return none;
    }
    std::string dir = testing_paths::makeTempDir();
    MaterialTable demo;
};

TEST_F(MapTextures, EachOfOurFormatsIsFoundByNameWhateverItsCase) {
    // No two pictures share a size, so the width and height checked further down show that a row
    // took its values from its own image and not from another.
    const struct {
        const char* file;
        const char* texture;  // as the map writes it
        int width, height;
        const char* options;
    } images[] = {
        {"Stone.png", "Pkg.Walls.Stone", 64, 32, ""},
        {"MARBLE.DDS", "Pkg.marble", 32, 128, "-define dds:compression=dxt1 -define dds:mipmaps=0"},
        {"wood2.Tga", "Wood2", 16, 16, ""},
        {"sand.jpg", "Ground.Sand", 128, 64, ""},
        {"Brick.bmp", "brick", 8, 256, ""},
        {"lava.pcx", "Fire.Lava", 256, 8, ""},
    };
    std::vector<std::string> names;
    for (const auto& image : images) {
        ASSERT_TRUE(makePicture(dir + "/" + image.file, image.width, image.height, "#806040", image.options))
            << image.file;
        names.push_back(image.texture);
    }
    // Two names without a picture in the folder, to reach the two other outcomes: one that is
    // nowhere, one that only the demo's table knows.
    names.push_back("Pkg.Nowhere");
    names.push_back("Pkg.rClfFlr1x");  // the demo's brick floor
    const EditorMap map = mapUsing(names);
    const TextureFolder folder(dir);
    ASSERT_EQ(folder.problem(), "");
    MapMaterials found;
    std::vector<std::string> said;
    ASSERT_TRUE(findMapMaterials(map, demo, &folder, found, nullptr, [&](const std::string& s) { said.push_back(s); }));
    EXPECT_TRUE(said.empty()) << testing::PrintToString(said);
    ASSERT_EQ(found.rows.size(), map.textures.size() + 1) << "a row for the polygons without a texture";
    for (const auto& image : images) {
        SCOPED_TRACE(image.file);
        const std::string name(lastDottedPart(image.texture));
        const MapMaterial& row = rowOf(found, name);
        EXPECT_EQ(row.source, MapTextureSource::Image);
        // The path keeps the file's own spelling: the texture "Pkg.marble" gives a row named
        // "marble" whose file ends in "MARBLE.DDS".
        EXPECT_EQ(row.file, dir + "/" + image.file);
        const int id = found.table.indexOf(name);
        ASSERT_GE(id, 0);
        EXPECT_EQ(found.table.row(size_t(id)).values.width, image.width);
        EXPECT_EQ(found.table.row(size_t(id)).values.height, image.height);
        // A row made from an image has no surface flags, whereas the demo floor below brings those
        // of its demo row.
        EXPECT_EQ(found.table.row(size_t(id)).values.flags, 0);
    }
    const MapMaterial& floor = rowOf(found, "rClfFlr1x");
    EXPECT_EQ(floor.source, MapTextureSource::DemoMaterial);
    EXPECT_EQ(floor.demoMaterial, BrickfloorMaterial);
    EXPECT_EQ(found.table.row(size_t(found.table.indexOf("rClfFlr1x"))).values.flags,
              demo.row(BrickfloorMaterial).values.flags);
    EXPECT_EQ(rowOf(found, "Nowhere").source, MapTextureSource::Grid);
    EXPECT_EQ(found.table.row(size_t(found.table.indexOf("Nowhere"))).values.width, GridTextureSize);
    EXPECT_EQ(found.foundNowhere(), std::vector<std::string>{"Nowhere"});
    EXPECT_EQ(describeTexturesFoundNowhere(found.foundNowhere()), "1 texture found nowhere, drawn as a grid: Nowhere");
    // Without a folder, every texture the demo has no material of is the grid.
    MapMaterials withoutFolder;
    ASSERT_TRUE(findMapMaterials(map, demo, nullptr, withoutFolder));
    // The six that had images plus "Nowhere" make 7; the demo's floor is not among them, since it
    // needs no folder.
    EXPECT_EQ(withoutFolder.foundNowhere().size(), std::size(images) + 1);
    EXPECT_EQ(rowOf(withoutFolder, "rClfFlr1x").source, MapTextureSource::DemoMaterial);
}

// Both rock.dds and Rock.png match "Rock". The png wins although it was written second, so neither
// age nor size decides. The height map is looked up apart from the picture and may have another
// format, here a tga beside a png.
TEST_F(MapTextures, TheFirstFormatInOrderWinsAndAHeightMapIsNameBump) {
    ASSERT_TRUE(makePicture(dir + "/rock.dds", 32, 32, "red", "-define dds:compression=dxt1"));
    ASSERT_TRUE(makePicture(dir + "/Rock.png", 16, 16, "red"));
    ASSERT_TRUE(makePicture(dir + "/rockbump.tga", 16, 16, "gray50"));
    ASSERT_TRUE(makePicture(dir + "/plain.bmp", 16, 16, "blue"));
    const EditorMap map = mapUsing({"Rock", "Plain"});
    const TextureFolder folder(dir);
    MapMaterials found;
    ASSERT_TRUE(findMapMaterials(map, demo, &folder, found));
    EXPECT_EQ(rowOf(found, "Rock").file, dir + "/Rock.png") << "png before dds";
    EXPECT_EQ(rowOf(found, "Rock").heightFile, dir + "/rockbump.tga");
    EXPECT_EQ(rowOf(found, "Rock").height.width, 16u);
    EXPECT_EQ(rowOf(found, "Plain").heightFile, "") << "lit as flat";
    EXPECT_TRUE(rowOf(found, "Plain").height.pixels.empty());
}

// A file whose name matches but whose contents cannot be decoded costs one message and one grid.
// The search still returns true and goes on to resolve the textures after it.
TEST_F(MapTextures, AnImageThatCannotBeReadIsSaidAndDrawnAsTheGrid) {
    std::ofstream(dir + "/broken.png") << "not a picture";
    const EditorMap map = mapUsing({"Broken", "rClfWl1a"});
    const TextureFolder folder(dir);
    MapMaterials found;
    std::vector<std::string> said;
    ASSERT_TRUE(findMapMaterials(map, demo, &folder, found, nullptr, [&](const std::string& s) { said.push_back(s); }));
    ASSERT_EQ(said.size(), 1u);
    // rfind with position 0 tests for a prefix, which leaves the reason after the colon free.
    EXPECT_EQ(said[0].rfind("cannot use the texture " + dir + "/broken.png: ", 0), 0u) << said[0];
    EXPECT_EQ(rowOf(found, "Broken").source, MapTextureSource::Grid);
    EXPECT_EQ(found.foundNowhere(), std::vector<std::string>{"Broken"});
    EXPECT_EQ(rowOf(found, "rClfWl1a").source, MapTextureSource::DemoMaterial);
}

TEST_F(MapTextures, AFolderThatIsNotThereSaysSo) {
    EXPECT_EQ(TextureFolder(dir + "/none").problem(), "no such folder");
    std::ofstream(dir + "/file") << "x";
    EXPECT_EQ(TextureFolder(dir + "/file").problem(), "not a folder");
    EXPECT_EQ(TextureFolder(dir).imageFor("anything"), "");
}

// The callback returns true at its first call (1 < 2) and false at its second (2 < 2). The count
// staying at 2 for three textures shows that nothing is asked again after a refusal.
TEST_F(MapTextures, AStopFromTheProgressEndsTheSearch) {
    const EditorMap map = mapUsing({"A", "B", "C"});
    MapMaterials found;
    int asked = 0;
    EXPECT_FALSE(findMapMaterials(map, demo, nullptr, found, [&](double share) {
        EXPECT_GE(share, 0.0);
        EXPECT_LT(share, 1.0);
        return ++asked < 2;
    }));
    EXPECT_EQ(asked, 2);
}

TEST(MapTextureGrid, ANeutralGreyWithLighterLines) {
    const Image grid = missingTextureGrid();
    ASSERT_EQ(grid.width, 128u);
    ASSERT_EQ(grid.height, 128u);
    ASSERT_EQ(grid.components, 3);
    double sum = 0;
    int lighter = 0;
    const uint8_t* t = grid.pixels.data();
    for (size_t i = 0; i < size_t(128 * 128); ++i, t += 3) {
        EXPECT_TRUE(t[0] == t[1] && t[1] == t[2]) << "grey";
        sum += t[0];
        // Texels above 150 count as line. Of the 16384 there must be more than 819 and fewer than
        // 4096, so lines are present but the darker ground prevails.
        lighter += t[0] > 150;
    }
    EXPECT_NEAR(sum / (128 * 128), 128, 0.5) << "2 x texture x light shows the light as it is";
    EXPECT_GT(lighter, 128 * 128 / 20);
    EXPECT_LT(lighter, 128 * 128 / 4);
}

TEST(MapSceneLights, SteadyWithCoronasSeenFromEverySide) {
    std::vector<Light> map(3);
    for (size_t i = 0; i < map.size(); ++i) {
        map[i].position = Vec3(float(i) * 100, 0, 0);
        map[i].radius = 100 + 500 * float(i);
        map[i].colour = Vec4(1, 1, 1, 1);
    }
    const std::vector<Light> lights = sceneLightsOfMap(map);
    ASSERT_EQ(lights.size(), 3u);
    for (const Light& l : lights) {
        EXPECT_TRUE(l.hasCorona);
        EXPECT_TRUE(l.allRoundCorona);
        // As large at its peak, 700 units away, whichever way it is seen and whatever its reach.
        Light seen = l;
        // Seen since time 1 and measured at 1e9, long after any growth has ended. The three
        // directions are unit vectors, so each viewpoint is 700 units from the light.
        seen.lastVisibleTime = 1;
        for (const Vec3& way : {Vec3(1, 0, 0), Vec3(0, -1, 0), Vec3(0, 0.6f, -0.8f)})
            EXPECT_NEAR(seen.coronaSize(l.position + way * 700, 1e9), 200, 1e-2);
    }
    LightAnimation animation;
    animation.steady = true;
    // animateLights changes the lights in place, so a copy is animated and compared exactly with
    // the untouched ones.
    std::vector<Light> animated = lights;
    animateLights(animated, 123456, animation);
    for (size_t i = 0; i < lights.size(); ++i) {
        EXPECT_EQ(animated[i].position, lights[i].position) << "light 0 does not wander";
        EXPECT_EQ(animated[i].radius, lights[i].radius) << "nor pulse";
    }
    for (const LightMotion& m : describeLightMotion(lights, animation)) EXPECT_EQ(m.change, LightChange::Still);
}

// With a limit of 256 the map has 300 lights. Position x is the light's index, so the survivors
// can be told apart, and all share one colour, so reach alone decides.
TEST(MapSceneLights, OfMoreThanAFrameTakesThoseThatReachFarthestAreKeptInOrder) {
    std::vector<Light> map(MaxMapLights + 44);
    for (size_t i = 0; i < map.size(); ++i) {
        map[i].position = Vec3(float(i), 0, 0);
        // Every fourth one weak: 75 of them, the 44 of the least reach go.
        map[i].radius = i % 4 == 0 ? 10 + float(i) * 0.01f : 1000;
        map[i].colour = Vec4(0.5f, 0.5f, 0.5f, 1);
    }
    const std::vector<Light> lights = sceneLightsOfMap(map);
    ASSERT_EQ(lights.size(), MaxMapLights);
    int weak = 0;
    for (size_t i = 0; i < lights.size(); ++i) {
        if (i > 0) {
            EXPECT_LT(lights[i - 1].position.x, lights[i].position.x) << "the map's order";
        }
        weak += lights[i].radius < 1000;
    }
    // 300 / 4 = 75 weak lights, less the 44 dropped, leaves 31.
    EXPECT_EQ(weak, int(map.size() / 4) - 44);
    // Of the weak ones, those of the largest reach.
    EXPECT_EQ(std::count_if(lights.begin(), lights.end(), [](const Light& l) { return l.position.x < 176; }),
              176 - 44);
}

}  // namespace
