// The line reader of editor's maps: which files are editors' maps, and how properties,
// polygons and light components are read from the ways the editors write them.

#include <gtest/gtest.h>

#include <string>

#include "world/editor_map_parser.h"

namespace {

// One text and the verdict expected for it. The text is handed over whole, so a case can mix line
// ends, indents and several blocks.
struct Detection {
    const char* text;
    bool editorMap;
};

// Runs the one check below once per Detection, so a new spelling needs only a new row in the list.
class EditorMapDetection : public testing::TestWithParam<Detection> {};

// The text is streamed into the failure message because the cases have no names of their own to
// tell them apart.
TEST_P(EditorMapDetection, ByACsgOperLineOrALightOrPlayerStartActor) {
    EXPECT_EQ(isEditorMap(GetParam().text), GetParam().editorMap) << GetParam().text;
}

// The accepted rows vary letter case, indent, spaces around the equals sign, the order of Name and
// Class, and a package prefix or a longer class name that ends in PlayerStart. The refused rows
// come close: CsgOper as a value instead of a key, a longer key that starts with it, a class that
// merely starts with Light, and a light class on an Object instead of an Actor.
INSTANTIATE_TEST_SUITE_P(
    Texts, EditorMapDetection,
    testing::Values(Detection{"Begin Map\nBegin Actor Class=Brush\n   CsgOper=CSG_Add\nEnd Actor\n", true},
                    Detection{"\t csgoper = CSG_Subtract\r\n", true},
                    Detection{"Begin Actor Class=Light Name=Light0\nEnd Actor\n", true},
                    Detection{"  begin actor name=X class=Engine.PointLight\n", true},
                    Detection{"Begin Actor Class=UTTeamPlayerStart Name=S\n", true},
                    // The demo's own levels: brushes with Group, no CSG, no lights.
                    Detection{"Begin Map\nBegin Actor Class=Brush Name=Brush0\n    Group=\"Sketches\"\n"
                              "    Begin Brush Name=Model0\nEnd Brush\nEnd Actor\nEnd Map\n",
                              false},
                    Detection{"Begin Actor Class=Brush\n   Tag=CsgOper\n   CsgOperation\nEnd Actor\n", false},
                    Detection{"Begin Actor Class=Lighthouse\nBegin Object Class=PointLight\n", false},
                    Detection{"# Notes\nA Light and a PlayerStart, in words only.\n", false}, Detection{"", false}));

// Location stands before the brush block and the other properties after it, so the reader must
// return to the actor's own level once the nested blocks end.
TEST(EditorMapParser, PropertiesApplyWhereverTheyStandInTheActor) {
    const ParsedMap map = parseEditorMap(
        "Begin Map\n"
        "Begin Actor Class=Engine.Brush Name=Brush3\n"
        "   Location=(Z=880.000000)\n"
        "   Begin Brush Name=Model3\n      Begin PolyList\n"
        "         Begin Polygon Texture=Pkg.Walls.Stone Flags=-1073741824 Link=0\n"
        "            Origin   +00001.000000,-00002.000000,+00003.500000\n"
        "            TextureU +000-0.500000,+00001.000000,+00000.000000\n"
        "            Pan      U=-29 V=7\n"
        "            Vertex   +1.5,-2,3e1\n"
        "            Vertex   1,2,3\n"
        "            Vertex   -00001.000000 , +00002.000000 , -00003.000000\n"
        "         End Polygon\n"
        "      End PolyList\n   End Brush\n"
        "   Brush=Model'MyLevel.Model3'\n"
        "   PrePivot=(X=16.000000,Y=-8.000000)\n"
        "   MainScale=(Scale=(X=2.000000,Z=-1.000000),SheerRate=0.300000,SheerAxis=SHEER_YZ)\n"
        "   Rotation=(Pitch=-4096,Yaw=49152)\n"
        "   PolyFlags=32\n"
        "   CsgOper=CSG_Subtract\n"
        "   OldLocation=(X=5.000000)\n"
        "End Actor\n"
        "End Map\n");
    // ASSERT, not EXPECT: the lines below index actors[0], which must exist.
    ASSERT_EQ(map.actors.size(), 1u);
    const MapActor& a = map.actors[0];
    EXPECT_EQ(a.className, "Brush");
    EXPECT_EQ(a.line, 2);
    // X and Y are not in the text and stay 0. X would be 5 if OldLocation were taken for Location.
    EXPECT_EQ(a.location, Vec3d(0, 0, 880));
    EXPECT_EQ(a.prePivot, Vec3d(16, -8, 0));
    // A scale axis that is not written stays 1, not 0: only X and Z are given, so Y is 1.
    EXPECT_EQ(a.mainScale.scale, Vec3d(2, 1, -1));
    EXPECT_DOUBLE_EQ(a.mainScale.sheerRate, 0.3);
    // The axis is kept as a number: SHEER_YZ reads as 4, and SHEER_ZX, in a later test, as 5.
    EXPECT_EQ(a.mainScale.sheerAxis, 4);
    EXPECT_EQ(a.postScale.scale, Vec3d(1, 1, 1));
    EXPECT_DOUBLE_EQ(a.pitch, -4096);
    EXPECT_DOUBLE_EQ(a.yaw, 49152);
    EXPECT_DOUBLE_EQ(a.roll, 0);
    // The actor's PolyFlags and the polygon's Flags are separate values; neither overwrites the
    // other.
    EXPECT_EQ(a.polyFlags, 32u);
    ASSERT_TRUE(a.csgOper.has_value());
    EXPECT_EQ(*a.csgOper, CsgOperation::Subtract);
    ASSERT_EQ(a.polygons.size(), 1u);
    const BrushPolygonSource& p = a.polygons[0];
    EXPECT_EQ(p.texture, "Pkg.Walls.Stone");
    // Flags are written as a signed number but kept as 32 unsigned bits: 4294967296 - 1073741824 =
    // 3221225472, which is 0xC0000000.
    EXPECT_EQ(p.flags, 0xC0000000u);
    EXPECT_EQ(p.origin, Vec3d(1, -2, 3.5));
    EXPECT_EQ(p.textureU, Vec3d(-0.5, 1, 0));  // an early editor's way of writing -0.5
    EXPECT_DOUBLE_EQ(p.panU, -29);
    EXPECT_DOUBLE_EQ(p.panV, 7);
    ASSERT_EQ(p.vertices.size(), 3u);
    // Exponents are read, so 3e1 gives 30. The other two corners cover plain integers, and padded
    // numbers with spaces around the commas.
    EXPECT_EQ(p.vertices[0], Vec3d(1.5, -2, 30));
    EXPECT_EQ(p.vertices[1], Vec3d(1, 2, 3));
    EXPECT_EQ(p.vertices[2], Vec3d(-1, 2, -3));
    EXPECT_FALSE(p.notFinite);
}

TEST(EditorMapParser, LineEndsBlocksAndTheLaterDialect) {
    // CR LF, lone CR and LF alike; an End that matches nothing is left alone, one that closes
    // an outer block closes the inner ones; the text may end inside a block.
    const ParsedMap map = parseEditorMap(
        "Begin Map\r\n   Begin Level Name=PersistentLevel\rBegin Actor Class=Brush Name=B\n"
        "End Object\r\n   Begin Brush\n   Begin PolyList\n   Begin Polygon\n   Vertex 1,2,3\n"
        "End Actor\nBegin Actor Class=Light\n   LightBrightness=250.000000\n   LightType=LT_Pulse\n");
    EXPECT_EQ(map.dialect, MapDialect::BeginLevel);
    ASSERT_EQ(map.actors.size(), 2u);
    EXPECT_EQ(map.actors[0].line, 3);
    ASSERT_EQ(map.actors[0].polygons.size(), 1u);
    // End Actor closes the polygon, the list and the brush at once. The polygon is kept with its
    // single corner, so whoever uses the result must check the corner count.
    EXPECT_EQ(map.actors[0].polygons[0].vertices.size(), 1u);
    // The text ends without an End Actor for this one, yet it is reported with its properties.
    EXPECT_EQ(map.actors[1].className, "Light");
    EXPECT_EQ(map.actors[1].line, 10);
    // value_or turns a missing property into a failed comparison instead of a read of an empty
    // optional.
    EXPECT_DOUBLE_EQ(map.actors[1].lightBrightness.value_or(0), 250);
    EXPECT_EQ(map.actors[1].lightType.value_or(""), "LT_Pulse");
}

TEST(EditorMapParser, LightComponentsAndNothingOfOtherComponents) {
    const ParsedMap map = parseEditorMap(
        "Begin Actor Class=SpotLight Name=S\n"
        "   Begin Object Class=DrawLightRadiusComponent Name=D\n      SphereRadius=99.0\n   End Object\n"
        "   Begin Object Class=Engine.SpotLightComponent Name=C\n      Radius=640.0\n      Brightness=2.5\n"
        "      LightColor=(B=10,G=20,R=30,A=255)\n      bEnabled=False\n      Location=(X=7.0)\n   End Object\n"
        "   Begin Object Class=SpriteComponent Name=Sprite\n      Scale=0.25\n   End Object\n"
        "   Location=(X=1.0,Y=2.0,Z=3.0)\n"
        "End Actor\n");
    ASSERT_EQ(map.actors.size(), 1u);
    const MapActor& a = map.actors[0];
    EXPECT_EQ(a.location, Vec3d(1, 2, 3));
    // Three components are in the text, but only the light one is kept; the radius drawing and the
    // sprite leave no entry.
    ASSERT_EQ(a.lightComponents.size(), 1u);
    const MapLightComponent& c = a.lightComponents[0];
    EXPECT_EQ(c.className, "SpotLightComponent");
    EXPECT_DOUBLE_EQ(c.radius.value_or(0), 640);
    EXPECT_DOUBLE_EQ(c.brightness.value_or(0), 2.5);
    // Fields are matched by name, not position: the text gives B, G, R and the result is in R, G,
    // B order. Alpha is dropped.
    EXPECT_EQ(c.colour.value_or(Vec3d()), Vec3d(30, 20, 10));
    // Compared as an optional, so that a bEnabled that was never read cannot pass for False.
    EXPECT_EQ(c.enabled, std::optional<bool>(false));
}

TEST(EditorMapParser, BadValuesAndTooManyCorners) {
    std::string polygon = "Begin Actor Class=Brush\nBegin Polygon\n   TextureU +1,x,+0\n   Vertex nan,0,0\n";
    // These corners must outnumber MaxPolygonCorners; if that limit grows towards 70, this count
    // has to grow with it.
    for (int i = 0; i < 70; ++i) polygon += "   Vertex 1,2,3\n";
    const ParsedMap map = parseEditorMap(polygon + "End Polygon\nBegin Polygon\n   Vertex 1,2\nEnd Polygon\nEnd Actor\n"
                                                   "Begin Polygon\nEnd Polygon\n");
    ASSERT_EQ(map.actors.size(), 1u);
    // Both faulty polygons stay in the list with their marks set, so the caller decides what to do
    // with them.
    ASSERT_EQ(map.actors[0].polygons.size(), 2u);
    const BrushPolygonSource& first = map.actors[0].polygons[0];
    EXPECT_TRUE(first.notFinite);
    EXPECT_TRUE(first.tooManyCorners);
    // Corners past the limit are dropped and those before it kept, with tooManyCorners telling
    // that some are gone.
    EXPECT_EQ(first.vertices.size(), MaxPolygonCorners);
    EXPECT_EQ(first.textureU, Vec3d());  // unreadable: left at zero, the polygon kept
    // A corner with two numbers instead of three raises the same mark as one that is not a number.
    EXPECT_TRUE(map.actors[0].polygons[1].notFinite);
    // The last polygon comes after End Actor: it is counted here and added to no actor.
    EXPECT_EQ(map.polygonsOutsideActors, 1);
}

TEST(EditorMapParser, StructValuesReadOnlyTheirOwnFields) {
    // Nested and quoted parts are skipped whole; a field of the same name deeper down is not
    // the one asked for.
    const ParsedMap map = parseEditorMap(
        "Begin Actor Class=Brush\n"
        "   Location=(Tag=\"(X=9,Y=9)\",Inner=(X=5.0,Y=6.0),Y=2.0)\n"
        "   PostScale=(SheerAxis=SHEER_ZX,Scale=(Y=-1.000000))\n"
        "   PrePivot=(X=1.0,Y=2.0\n"
        "End Actor\n");
    ASSERT_EQ(map.actors.size(), 1u);
    // X appears only inside the quotes and inside Inner, so it stays 0; Y=2.0 is the field at the
    // right depth.
    EXPECT_EQ(map.actors[0].location, Vec3d(0, 2, 0));
    // Here the nested struct is the one asked for: Scale is found after SheerAxis, and its missing
    // X and Z stay 1.
    EXPECT_EQ(map.actors[0].postScale.scale, Vec3d(1, -1, 1));
    EXPECT_EQ(map.actors[0].postScale.sheerAxis, 5);
    EXPECT_EQ(map.actors[0].prePivot, Vec3d(1, 0, 0));  // unclosed: its last field is not read
}

TEST(EditorMapParser, NamesByTheirLastDottedPart) {
    EXPECT_EQ(lastDottedPart("Office.wall1_Mat"), "wall1_Mat");
    EXPECT_EQ(lastDottedPart("MyPkg.Floor.rClfFlr1x"), "rClfFlr1x");
    EXPECT_EQ(lastDottedPart("rClfWl1a"), "rClfWl1a");
    // With a quoted reference, the class in front and both quotes go as well as the packages.
    EXPECT_EQ(lastDottedPart("Material'Pkg.Group.Name'"), "Name");
    EXPECT_EQ(lastDottedPart("pmbfloor-C"), "pmbfloor-C");
    EXPECT_EQ(lastDottedPart(""), "");
    EXPECT_TRUE(isLightClass("TriggerLight"));
    // Class names match without regard to case and by their ending, which is why LightHouse and
    // PlayerStartSpot below are refused.
    EXPECT_TRUE(isLightClass("spotlight"));
    EXPECT_FALSE(isLightClass("LightHouse"));
    EXPECT_TRUE(isPlayerStartClass("PlayerStart"));
    EXPECT_FALSE(isPlayerStartClass("PlayerStartSpot"));
}

}  // namespace
