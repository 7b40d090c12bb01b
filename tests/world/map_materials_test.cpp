// A map's polygons rebound to materials of its own textures: the texture vectors refer to
// texels of the texture's image, so a polygon's repeats per unit follow its new row's size.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/editor_map_text.h"
#include "world/demo_materials.h"
#include "world/editor_map.h"
#include "world/map_materials.h"

namespace {

using namespace map_fixture;

struct Read {
    MaterialTable demo;
    EditorMap map;
};

Read readWithDemoMaterials(const std::string& text) {
    Read r;
    addDemoMaterials(r.demo);
    EXPECT_EQ(readEditorMap(text, r.demo, r.map), MapReadStatus::Ok);
    return r;
}

// The texture coordinates of a point: texels along the map's own vectors over the size.
float sOf(const Polygon& p, const Vec3& v) { return p.texS(v); }

TEST(MapMaterials, TheImagesSizeSetsTheTextureScale) {
    // TextureU and TextureV of the fixture are one texel a unit, along file X and Y; a brush
    // scaled by 2 along X stretches its texture with it.
    Box wall = box("CSG_Subtract", -256, -256, -256, 256, 256, 256);
    wall.texture = "Pkg.Walls.Stone";
    Box floor = box("CSG_Subtract", -128, -128, -512, 128, 128, -256);
    floor.texture = "rClfFlr1x";  // a demo material's name: read with its size and flags
    floor.properties = "   MainScale=(Scale=(X=2.0,Y=1.0,Z=1.0))\n";
    Read r = readWithDemoMaterials(beginMap(brushActor(wall) + brushActor(floor)));
    ASSERT_EQ(r.map.textures.size(), 2u);
    ASSERT_EQ(r.map.textures[0].name, "Stone");
    std::vector<Polygon> polygons = r.map.polygons;
    const std::vector<Polygon> before = polygons;

    MaterialTable table;
    const int stone = table.add("Stone", 64, 32, 0);
    const int tiles = table.add("rClfFlr1x", 128, 512, 0);
    const int untextured = table.add("", 256, 256, 0);
    rebindMapMaterials(polygons, r.map.polygonTexture, r.demo, table, {stone, tiles}, untextured);

    int checked = 0;
    for (size_t i = 0; i < polygons.size(); ++i) {
        const Polygon &p = polygons[i], &was = before[i];
        const bool isStone = r.map.polygonTexture[i] == 0;
        EXPECT_EQ(p.material, isStone ? stone : tiles);
        // Read with the wood row's 256 (Stone is no demo material) or brickfloor's 256 x 256.
        const float width = isStone ? 64 : 128, height = isStone ? 32 : 512;
        EXPECT_FLOAT_EQ(p.texScaleU, was.texScaleU * 256 / width) << i;
        EXPECT_FLOAT_EQ(p.texScaleV, was.texScaleV * 256 / height) << i;
        EXPECT_EQ(p.flags & PolySpecular, 0) << "the demo row's specular flag is taken off";
        EXPECT_EQ(p.texU, was.texU);
        EXPECT_EQ(p.texOrigin, was.texOrigin);
        // One texel a unit: a wall's texture repeats every 64 units along its U.
        if (isStone && std::fabs(p.texU.x) > 0.99f) {
            const Vec3 a = p.vertices[0], b = a + p.texU * 64;
            EXPECT_NEAR(sOf(p, b) - sOf(p, a), 1.0, 1e-4);
            ++checked;
        }
        // The floor, scaled by two, takes 256 of its 128-texel rows: two repeats.
        if (!isStone && std::fabs(p.texU.x) > 0.99f) {
            const Vec3 a = p.vertices[0], b = a + p.texU * 256;
            EXPECT_NEAR(sOf(p, b) - sOf(p, a), 1.0, 1e-4);
            ++checked;
        }
    }
    EXPECT_GT(checked, 2);
}

TEST(MapMaterials, PolygonsWithoutATextureTakeTheUntexturedRow) {
    Box room = box("CSG_Subtract", -256, -256, -256, 256, 256, 256);
    room.texture = "";
    Read r = readWithDemoMaterials(beginMap(brushActor(room)));
    ASSERT_FALSE(r.map.polygons.empty());
    std::vector<Polygon> polygons = r.map.polygons;
    MaterialTable table;
    table.add("Other", 32, 32, PolySpecular);
    const int untextured = table.add("", 256, 256, 0);
    rebindMapMaterials(polygons, r.map.polygonTexture, r.demo, table, {}, untextured);
    for (const Polygon& p : polygons) EXPECT_EQ(p.material, untextured);
}

}  // namespace
