// A zone's ambient light: read as a light's colour is, and taken by the surfaces that see the
// zone's actor, the LevelInfo's by the rest.

#include <gtest/gtest.h>

#include "tests/support/editor_map_text.h"
#include "world/bsp_tree.h"
#include "world/demo_materials.h"
#include "world/editor_map.h"
#include "world/zone_ambient.h"

namespace {

using namespace map_fixture;

// Follows a zone's ambient light from a map's text to the surfaces it falls on. read turns the
// text into an EditorMap with the demo's materials known; the first test looks at the ambients
// that came out of it, the second builds a tree from the map's polygons and asks polygonAmbients
// for one colour per polygon. A failed read is reported but does not stop the test, which goes on
// with whatever map came back.
EditorMap read(const std::string& text) {
    MaterialTable materials;
    addDemoMaterials(materials);
    EditorMap map;
    EXPECT_EQ(readEditorMap(text, materials, map), MapReadStatus::Ok);
    return map;
}

TEST(ZoneAmbient, ReadAsALightsColourIs) {
    const EditorMap map = read(beginMap(
        brushActor(box("CSG_Subtract", -256, -256, -256, 256, 256, 256)) +
        actor("LevelInfo", "   AmbientBrightness=51\n") +
        actor("ZoneInfo", "   Location=(X=10,Y=20,Z=30)\n   AmbientBrightness=255\n   AmbientHue=85\n"
                          "   AmbientSaturation=0\n") +
        actor("ZoneInfo", "   AmbientHue=170\n") + actor("WaterZone", "   AmbientBrightness=0\n")));
    // An ASSERT, because the lines below index both entries. Four zones are written and two
    // remain: the ZoneInfo with only a hue and the WaterZone of brightness 0 drop out.
    ASSERT_EQ(map.zoneAmbients.size(), 2u) << "zones without a brightness, or a dark one, set none";
    EXPECT_EQ(map.zoneAmbients[0].className, "LevelInfo");
    EXPECT_TRUE(map.zoneAmbients[0].levelWide);
    // 51 / 255 = 0.2 in each channel.
    EXPECT_NEAR(map.zoneAmbients[0].colour.x, 0.2, 1e-6) << "white by default";
    EXPECT_NEAR(map.zoneAmbients[0].colour.y, 0.2, 1e-6);
    EXPECT_NEAR(map.zoneAmbients[0].colour.z, 0.2, 1e-6);
    EXPECT_FALSE(map.zoneAmbients[1].levelWide);
    // The file's (10, 20, 30) becomes (10, 30, -20): its z is the world's height and its y the
    // world's -z.
    EXPECT_EQ(map.zoneAmbients[1].position, Vec3(10, 30, -20));
    EXPECT_NEAR(map.zoneAmbients[1].colour.x, 0, 1e-6) << "hue 85, saturation 0: pure green";
    EXPECT_NEAR(map.zoneAmbients[1].colour.y, 1, 1e-6);
    EXPECT_NEAR(map.zoneAmbients[1].colour.z, 0, 1e-6);
    EXPECT_EQ(describeZoneAmbients(map.zoneAmbients),
              "the map's zones set an ambient light: LevelInfo 0.20 0.20 0.20, ZoneInfo 0.00 1.00 0.00");
}

// Two rooms joined by nothing: the surfaces of the room that holds the ZoneInfo take its
// ambient, those of the other the LevelInfo's; without a LevelInfo's, none.
TEST(ZoneAmbient, EachSurfaceTakesTheZoneItSees) {
    const std::string rooms = brushActor(box("CSG_Subtract", -256, -256, -256, 256, 256, 256)) +
                              brushActor(box("CSG_Subtract", 1024, -256, -256, 1536, 256, 256));
    const std::string zone = actor("ZoneInfo", "   Location=(X=1200,Y=0,Z=0)\n   AmbientBrightness=255\n");
    for (const bool withLevelInfo : {true, false}) {
        SCOPED_TRACE(withLevelInfo);
        EditorMap map = read(beginMap(rooms + zone + (withLevelInfo ? actor("LevelInfo", "   AmbientBrightness=51\n") : "")));
        BspTree tree;
        // Only the polygons are moved out of the map; its zoneAmbients are still needed below.
        ASSERT_TRUE(tree.build(std::move(map.polygons), {1}));
        const std::vector<Vec3> ambients = polygonAmbients(tree, map.zoneAmbients);
        ASSERT_EQ(ambients.size(), tree.polygons().size());
        int zoned = 0, levelWide = 0;
        for (size_t i = 0; i < ambients.size(); ++i) {
            // The rooms span x -256 to 256 and 1024 to 1536, so one vertex is enough to tell which
            // room a polygon belongs to.
            const bool inZoneRoom = tree.polygons()[i].vertices[0].x > 900;
            EXPECT_NEAR(ambients[i].x, inZoneRoom ? 1.0 : withLevelInfo ? 0.2 : 0.0, 1e-6) << i;
            ++(inZoneRoom ? zoned : levelWide);
        }
        // Each room is a box of six faces, and the tree may have split some, hence at least six.
        EXPECT_GE(zoned, 6);
        EXPECT_GE(levelWide, 6);
    }
    EXPECT_TRUE(polygonAmbients(BspTree(), {}).empty());
}

}  // namespace
