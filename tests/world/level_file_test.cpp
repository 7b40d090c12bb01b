// Either kind of level through the one entry: plain files exactly as the plain reader reads
// them, editor's maps as their editor builds them, and what a file without polygons holds.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/generated_levels.h"
#include "tests/support/test_paths.h"
#include "tests/support/editor_map_text.h"
#include "world/demo_materials.h"
#include "world/level_file.h"

namespace {

// A polygon's material is a row number in this table, so two readings can only be compared when
// both used the same rows in the same order.
MaterialTable demoMaterials() {
    MaterialTable materials;
    addDemoMaterials(materials);
    return materials;
}

// Every field of every polygon, bit for bit.
void expectSamePolygons(const std::vector<Polygon>& a, const std::vector<Polygon>& b) {
    // The sizes must agree before b is indexed by a's positions. A failed ASSERT leaves only this
    // helper; the calling test goes on with its next line.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        const Polygon &p = a[i], &q = b[i];
        ASSERT_EQ(p.vertices, q.vertices) << i;
        // Comparing bytes tells -0 from +0, which == on floats would call equal, and accepts a NaN
        // that has the same bits on both sides.
        EXPECT_EQ(std::memcmp(&p.plane, &q.plane, sizeof p.plane), 0) << i;
        EXPECT_EQ(p.flags, q.flags) << i;
        EXPECT_EQ(p.texOrigin, q.texOrigin) << i;
        EXPECT_EQ(p.texU, q.texU) << i;
        EXPECT_EQ(p.texV, q.texV) << i;
        EXPECT_EQ(std::memcmp(&p.texScaleU, &q.texScaleU, sizeof(float)), 0) << i;
        EXPECT_EQ(std::memcmp(&p.texScaleV, &q.texScaleV, sizeof(float)), 0) << i;
        EXPECT_EQ(p.material, q.material) << i;
    }
}

// Reads one file twice, first with the plain reader and then through the common entry, which also
// has to recognise the format. The same table goes to both, and the plain reader's report must
// come through as well.
TEST(LevelFile, PlainFilesReadExactlyAsThePlainReaderReadsThem) {
    const MaterialTable materials = demoMaterials();
    const std::string path = testing_paths::testdata("t3d/t3d2map_cave_test.t3d");
    TextTokenizer tokenizer;
    std::vector<Polygon> expected;
    LevelReadReport report;
    ASSERT_EQ(readLevel(tokenizer, path.c_str(), expected, materials, &report), FileReadResult::Ok);
    LoadedLevel level;
    ASSERT_EQ(readLevelFile(path.c_str(), materials, level), FileReadResult::Ok);
    EXPECT_EQ(level.format, LevelFormat::Plain);
    expectSamePolygons(level.polygons, expected);
    EXPECT_EQ(level.plainReport.polygonsRead, report.polygonsRead);
}

TEST(LevelFile, TheGroupRuleHoldsForPlainLevels) {
    // The demo's levels leave out what follows Group in an actor, as ever.
    const std::string square = "Vertex +0,+0,+0\nVertex +0,+64,+0\nVertex +64,+64,+0\nVertex +64,+0,+0\n";
    // Two actors: in the first, Group comes before the polygon, so that polygon is skipped and
    // counted; the second has no Group and its polygon is kept, moved by -64 in x. That leaves one
    // polygon and one skip.
    const std::string text = "Begin Map\nBegin Actor Class=Brush\nGroup=\"Sketches\"\nBegin Polygon\n" + square +
                             "End Polygon\nEnd Actor\nBegin Actor Class=Brush\nLocation=(X=-64)\nBegin Polygon Texture=Brick.Old\n" +
                             square + "End Polygon\nEnd Actor\nEnd Map\n";
    const MaterialTable materials = demoMaterials();
    TextTokenizer tokenizer;
    // The text has to be in the tokenizer before parseLevel runs. The result is the yardstick for
    // parseLevelText, which takes the text directly.
    tokenizer.loadText(text);
    std::vector<Polygon> expected;
    parseLevel(tokenizer, expected, materials);
    LoadedLevel level;
    parseLevelText(text, materials, level);
    EXPECT_EQ(level.format, LevelFormat::Plain);
    ASSERT_EQ(level.polygons.size(), 1u);
    EXPECT_EQ(level.plainReport.skippedGroupActor, 1);
    expectSamePolygons(level.polygons, expected);
}

// Follows one map all the way through: the format and dialect recognised, the polygons built from
// its brush, then the lights, the starting point and the textures.
TEST(LevelFile, EditorsMapsGoThroughTheirEditorsBuild) {
    const MaterialTable materials = demoMaterials();
    LoadedLevel level;
    ASSERT_EQ(readLevelFile(testing_paths::testdata("t3d/nist_worldgen_hallway.t3d").c_str(), materials, level),
              FileReadResult::Ok);
    EXPECT_EQ(level.format, LevelFormat::EditorMap);
    EXPECT_EQ(level.map.dialect, MapDialect::BeginLevel);
    EXPECT_TRUE(level.map.worldStartsSolid);  // its one brush subtracts
    // Stops the test on a wrong count, since the checks below depend on these six polygons. The
    // light count is asserted for the same reason before lights[0] is used.
    ASSERT_EQ(level.polygons.size(), 6u);
    // One entry for each polygon, so the two lists have to keep the same length.
    EXPECT_EQ(level.map.polygonTexture.size(), 6u);
    // The origin lies inside the hallway, so it is in front of a wall only if that wall's normal
    // points inwards. An outward wall would give a negative distance.
    for (const Polygon& p : level.polygons) EXPECT_GT(p.plane.distance({0, 0, 0}), 0) << "the hallway faces in";
    ASSERT_EQ(level.map.lights.size(), 1u);
    EXPECT_EQ(level.map.lights[0].position, Vec3(0, 128, 0));
    EXPECT_FLOAT_EQ(level.map.lights[0].radius, 768);
    EXPECT_EQ(level.map.start.source, MapStartSource::FirstLight);
    EXPECT_EQ(level.map.textures.size(), 3u);
    EXPECT_EQ(level.map.missingTextures(), 3);
    // The list of actor classes stays empty for a map that has polygons; the next test shows it
    // filled.
    EXPECT_TRUE(level.actorClasses.empty());
}

TEST(LevelFile, AFileWithoutPolygonsSaysWhatItHolds) {
    using namespace map_fixture;
    const MaterialTable materials = demoMaterials();
    LoadedLevel lights;
    parseLevelText(beginMap(actor("Light", "") + actor("StaticMeshActor", "") + actor("Light", "")), materials, lights);
    EXPECT_EQ(lights.format, LevelFormat::EditorMap);
    EXPECT_TRUE(lights.polygons.empty());
    // Actors of one class are counted together even when another class stands between them: the
    // two lights become one entry.
    const std::vector<std::pair<std::string, int>> expected = {{"Light", 2}, {"StaticMeshActor", 1}};
    EXPECT_EQ(lights.actorClasses, expected);
    LoadedLevel meshes;
    parseLevelText("Begin Map\nBegin Actor Class=StaticMeshActor\nEnd Actor\nBegin Actor\nEnd Actor\nEnd Map\n", materials, meshes);
    EXPECT_EQ(meshes.format, LevelFormat::Plain);
    // An actor without a class is listed too, under a name of its own. The order is not
    // alphabetical, since "(" would sort before "S"; here it is the order in the text.
    const std::vector<std::pair<std::string, int>> plain = {{"StaticMeshActor", 1}, {"(no class)", 1}};
    EXPECT_EQ(meshes.actorClasses, plain);
    LoadedLevel markdown;
    // Text that is no level at all is no special case: it simply leaves both lists empty.
    parseLevelText("# A map\n\nNothing here.\n", materials, markdown);
    EXPECT_TRUE(markdown.polygons.empty());
    EXPECT_TRUE(markdown.actorClasses.empty());
}

// A path that does not exist and one that leads to a directory give different results, so a caller
// can tell them apart. Neither call may leave polygons in the level they share.
TEST(LevelFile, FilesThatCannotBeReadAreSaidSo) {
    const MaterialTable materials = demoMaterials();
    LoadedLevel level;
    EXPECT_EQ(readLevelFile("/nonexistent/level.t3d", materials, level), FileReadResult::CannotOpen);
    EXPECT_EQ(readLevelFile(testing_paths::makeTempDir().c_str(), materials, level), FileReadResult::NotRegular);
    EXPECT_TRUE(level.polygons.empty());
}

}  // namespace
