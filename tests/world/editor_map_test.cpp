// Editor's maps made here, one property at a time: transforms, CSG, brush kinds, flags,
// textures, lights and starts, each checked in the world the reader builds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/support/editor_map_text.h"
#include "world/bsp_tree.h"
#include "world/demo_materials.h"
#include "world/editor_map.h"

namespace {

using namespace map_fixture;

EditorMap read(const std::string& text, const MapReadOptions& options = {}) {
    MaterialTable materials;
    addDemoMaterials(materials);
    EditorMap map;
    EXPECT_EQ(readEditorMap(text, materials, map, options), MapReadStatus::Ok);
    return map;
}

struct Bounds {
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
};

Bounds boundsOf(const std::vector<Polygon>& polygons) {
    Bounds b;
    for (const Polygon& p : polygons)
        for (const Vec3& v : p.vertices) {
            b.lo = {std::min(b.lo.x, v.x), std::min(b.lo.y, v.y), std::min(b.lo.z, v.z)};
            b.hi = {std::max(b.hi.x, v.x), std::max(b.hi.y, v.y), std::max(b.hi.z, v.z)};
        }
    return b;
}

// Every polygon's front looks towards (faces in) or away from (faces out) a point.
int facingTowards(const std::vector<Polygon>& polygons, const Vec3& point) {
    return int(std::count_if(polygons.begin(), polygons.end(),
                             [&](const Polygon& p) { return p.plane.distance(point) > 0; }));
}

double totalArea(const std::vector<Polygon>& polygons) {
    double a = 0;
    for (const Polygon& p : polygons) a += area(p);
    return a;
}

TEST(EditorMapCsg, ASubtractedRoomFacesIn) {
    const EditorMap map = read(beginMap(brushActor(box("CSG_Subtract", -256, -256, -128, 256, 256, 128))));
    ASSERT_EQ(map.polygons.size(), 6u);
    EXPECT_EQ(facingTowards(map.polygons, {0, 0, 0}), 6);
    EXPECT_NEAR(totalArea(map.polygons), 2 * (512.0 * 512 + 2 * 512 * 256), 1e-3);
    EXPECT_EQ(map.polygonCounts.keptWhole, 6);
    EXPECT_TRUE(map.worldStartsSolid);
}

TEST(EditorMapCsg, AnAddInsideASubtractFacesOut) {
    const EditorMap map = read(beginMap(brushActor(box("CSG_Subtract", -512, -512, -512, 512, 512, 512)) +
                                        brushActor(box("CSG_Add", -64, -64, -64, 64, 64, 64))));
    ASSERT_EQ(map.polygons.size(), 12u);
    // The pillar's six face away from its centre, and so does nothing else of the room.
    int out = 0;
    for (const Polygon& p : map.polygons)
        if (p.plane.distance({0, 0, 0}) < 0) ++out;
    EXPECT_EQ(out, 6);
    EXPECT_NEAR(totalArea(map.polygons), 6 * 1024.0 * 1024 + 6 * 128.0 * 128, 1e-2);
}

TEST(EditorMapCsg, AnAddInSolidAndASubtractedRoomLaterFillOnlyWhatIsLeft) {
    // Added in solid rock, the box is nothing; a later room around it empties it again.
    EXPECT_TRUE(read(beginMap(brushActor(box("CSG_Add", -64, -64, -64, 64, 64, 64)))).polygons.empty());
    const EditorMap map = read(beginMap(brushActor(box("CSG_Add", -64, -64, -64, 64, 64, 64)) +
                                        brushActor(box("CSG_Subtract", -512, -512, -512, 512, 512, 512))));
    EXPECT_EQ(map.polygons.size(), 6u);
    EXPECT_EQ(map.polygonCounts.removedByCsg, 6);
    EXPECT_EQ(facingTowards(map.polygons, {0, 0, 0}), 6);
}

TEST(EditorMapCsg, OverlappingRoomsLeaveTheSurfaceOfTheirUnion) {
    // Two rooms, one shifted by half its width along x: an L of space whose surface is that
    // of a 1024 x 512 x 512 box with nothing doubled and no wall left across it.
    const EditorMap map = read(beginMap(brushActor(box("CSG_Subtract", 0, 0, 0, 512, 512, 512)) +
                                        brushActor(box("CSG_Subtract", 512, 0, 0, 1024, 512, 512))));
    EXPECT_NEAR(totalArea(map.polygons), 2 * (1024.0 * 512 * 2 + 512.0 * 512), 1e-2);
    for (const Polygon& p : map.polygons) EXPECT_GT(std::fabs(p.plane.distance({512, 256, -256})), 1) << "a wall between";
    const EditorMap overlapping = read(beginMap(brushActor(box("CSG_Subtract", 0, 0, 0, 512, 512, 512)) +
                                                brushActor(box("CSG_Subtract", 256, 0, 0, 768, 512, 512))));
    EXPECT_NEAR(totalArea(overlapping.polygons), 2 * (768.0 * 512 * 2 + 512.0 * 512), 1e-2);
}

TEST(EditorMapCsg, CoplanarFacesOfTouchingBrushesLeaveOneAndTheLaterBrushWins) {
    // A later room shares the first one's floor plane over half its area: the floor there must
    // be one polygon deep, and painted as the later brush paints it.
    Box first = box("CSG_Subtract", 0, 0, 0, 512, 512, 256);
    Box second = box("CSG_Subtract", 256, 0, 0, 768, 512, 256);
    first.texture = "A.rClfFlr1x";
    second.texture = "B.rClfPlr1";
    const EditorMap map = read(beginMap(brushActor(first) + brushActor(second)));
    double floorArea = 0, secondsFloor = 0;
    for (size_t i = 0; i < map.polygons.size(); ++i) {
        const Polygon& p = map.polygons[i];
        if (p.plane.normal.y < 0.99f || std::fabs(p.vertices[0].y) > 0.01f) continue;  // the floor, world y 0, facing up
        floorArea += area(p);
        float x = 0;
        for (const Vec3& v : p.vertices) x += v.x / float(p.vertexCount());
        if (x > 256) {
            secondsFloor += area(p);
            EXPECT_EQ(map.textures[size_t(map.polygonTexture[i])].name, "rClfPlr1");
        }
    }
    EXPECT_NEAR(floorArea, 768.0 * 512, 1e-2);
    EXPECT_NEAR(secondsFloor, 512.0 * 512, 1e-2);
}

TEST(EditorMapCsg, TouchingBrushesFaceToFaceLeaveOneWall) {
    // A pillar added against the room's wall, from outside: the wall stays where the pillar is
    // not, and the pillar's face on the wall is the one the room sees, once.
    const EditorMap map = read(beginMap(brushActor(box("CSG_Subtract", -512, -512, -512, 512, 512, 512)) +
                                        brushActor(box("CSG_Add", 512, -64, -64, 640, 64, 64))));
    double onWall = 0;
    for (const Polygon& p : map.polygons)
        if (std::fabs(p.plane.distance({512, 0, 0})) < 0.01f && std::fabs(p.plane.normal.x) > 0.99f) onWall += area(p);
    EXPECT_NEAR(onWall, 1024.0 * 1024, 1e-2);
}

TEST(EditorMapCsg, ABrushStrayingAFractionFromItsPlanesIsStillTheSolidItMeansToBe) {
    // A thin disc carved into the room's floor space, its top with a corner 0.3 units beyond
    // its sides, as rounded corners leave them: it empties only its own inside, already empty,
    // so all that changes is that its bottom stands for the floor under it. Taken as a brush
    // whose inside reached out beyond that corner, the floor round it would go too.
    Box disc = box("CSG_Subtract", -64, -64, -512, 64, 64, -504);
    std::string text = brushActor(disc);
    const std::string top = "Vertex   " + triple(64, 64, -504);
    const size_t at = text.rfind(top);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, top.size(), "Vertex   " + triple(64.3, 64.3, -504));
    const EditorMap map = read(beginMap(brushActor(box("CSG_Subtract", -512, -512, -512, 512, 512, 512)) + text));
    EXPECT_EQ(map.brushCounts.open, 0);
    double floor = 0;
    for (const Polygon& p : map.polygons)
        if (p.plane.normal.y > 0.99f && std::fabs(p.vertices[0].y + 512) < 0.01f) floor += area(p);
    EXPECT_NEAR(floor, 1024.0 * 1024, 1);
    EXPECT_NEAR(totalArea(map.polygons), 6 * 1024.0 * 1024, 1);
}

TEST(EditorMapCsg, TheBuilderBrushIsNotGeometry) {
    const std::string room = brushActor(box("CSG_Subtract", -512, -512, -512, 512, 512, 512));
    Box builder = box("", -64, -64, -64, 64, 64, 64);  // no CsgOper: the class's CSG_Active
    Box active = box("CSG_Active", -32, -32, -32, 32, 32, 32);
    const EditorMap map = read(beginMap(brushActor(builder) + room + brushActor(active)));
    EXPECT_EQ(map.polygons.size(), 6u);
    EXPECT_EQ(map.polygonCounts.builderBrush, 12);
    EXPECT_EQ(map.brushCounts.builder, 2);
}

TEST(EditorMapCsg, AMoverIsDrawnWhereItStandsOutsideTheCsg) {
    Box mover = box("", -32, -32, -32, 32, 32, 32);
    mover.actorClass = "ElevatorMover";
    mover.properties = "   Location=(X=100.000000,Y=0.000000,Z=0.000000)\n";
    // In solid rock a brush would be nothing; the mover is drawn all the same.
    const EditorMap map = read(beginMap(brushActor(box("CSG_Subtract", -512, -512, -512, 0, 512, 512)) + brushActor(mover)));
    EXPECT_EQ(map.polygonCounts.movers, 6);
    EXPECT_EQ(map.brushCounts.movers, 1);
    ASSERT_EQ(map.polygons.size(), 12u);
    std::vector<Polygon> moverPolygons;
    for (const Polygon& p : map.polygons)
        if (std::all_of(p.vertices.begin(), p.vertices.end(), [](const Vec3& v) { return v.x > 50; }))
            moverPolygons.push_back(p);
    ASSERT_EQ(moverPolygons.size(), 6u);
    const Bounds b = boundsOf(moverPolygons);
    EXPECT_NEAR(b.lo.x, 68, 1e-3);
    EXPECT_NEAR(b.hi.x, 132, 1e-3);
    for (const Polygon& p : moverPolygons) EXPECT_LT(p.plane.distance({100, 0, 0}), 0) << "faces out";
}

TEST(EditorMapCsg, AnInvisibleFaceIsInCollisionButNotDrawn) {
    Box room = box("CSG_Subtract", -512, -512, -512, 512, 512, 512);
    room.flags = 1;     // invisible
    room.flagsFace = 1;  // the +x wall
    const EditorMap map = read(beginMap(brushActor(room)));
    ASSERT_EQ(map.polygons.size(), 6u);
    EXPECT_EQ(map.polygonCounts.collisionOnly, 1);
    EXPECT_EQ(map.polygonCounts.drawn, 5);
    int invisible = -1;
    for (size_t i = 0; i < map.polygons.size(); ++i)
        if (map.polygons[i].flags & PolyInvisible) invisible = int(i);
    ASSERT_GE(invisible, 0);
    EXPECT_NEAR(map.polygons[size_t(invisible)].vertices[0].x, 512, 1e-3);
    EXPECT_FALSE(map.polygons[size_t(invisible)].flags & PolyNonSolid);
    BspTree tree;
    tree.build(map.polygons);
    Vec3 position(600, 17, 23);
    EXPECT_TRUE(tree.collide(position, {400, 17, 23}, 50));
    EXPECT_LT(position.x, 512 - 50 + 0.1f);
    Vec3 hit;
    int hitPolygon;
    EXPECT_TRUE(tree.segmentBlocked({0, 17, 23}, {700, 17, 23}, hit, hitPolygon));
}

TEST(EditorMapCsg, InvisibleNonSolidFacesAreNeitherDrawnNorSolid) {
    Box portal = box("CSG_Add", -16, -16, -16, 16, 16, 16);
    portal.properties = "   PolyFlags=9\n";
    const EditorMap map =
        read(beginMap(brushActor(box("CSG_Subtract", -512, -512, -512, 512, 512, 512)) + brushActor(portal)));
    EXPECT_EQ(map.polygons.size(), 6u);
    EXPECT_EQ(map.polygonCounts.invisibleNonSolid, 6);
}

TEST(EditorMapCsg, SemiSolidBrushesCutNothingAndKeepWhatLooksIntoSpace) {
    // A semi-solid block on the floor: its bottom looks into the rock and goes, the rest stays,
    // and the floor under it is not cut.
    Box block = box("CSG_Add", -64, -64, -512, 64, 64, -384);
    block.properties = "   PolyFlags=32\n";
    const EditorMap map =
        read(beginMap(brushActor(box("CSG_Subtract", -512, -512, -512, 512, 512, 512)) + brushActor(block)));
    EXPECT_EQ(map.brushCounts.semiSolid, 1);
    EXPECT_EQ(map.polygons.size(), 11u);
    EXPECT_EQ(map.polygonCounts.keptWhole, 11);
    for (const Polygon& p : map.polygons) EXPECT_FALSE(p.flags & PolyNonSolid);
    // Even before the room that empties the space round it: semi-solids come last.
    const EditorMap first =
        read(beginMap(brushActor(block) + brushActor(box("CSG_Subtract", -512, -512, -512, 512, 512, 512))));
    EXPECT_EQ(first.polygons.size(), 11u);
}

TEST(EditorMapCsg, NonSolidBrushesAreDrawnAndIgnoredByCollision) {
    Box sheet = box("CSG_Add", -64, -64, -64, 64, 64, 64);
    sheet.properties = "   PolyFlags=8\n";
    const EditorMap map =
        read(beginMap(brushActor(box("CSG_Subtract", -512, -512, -512, 512, 512, 512)) + brushActor(sheet)));
    EXPECT_EQ(map.brushCounts.nonSolid, 1);
    ASSERT_EQ(map.polygons.size(), 12u);
    EXPECT_EQ(std::count_if(map.polygons.begin(), map.polygons.end(), [](const Polygon& p) { return p.flags & PolyNonSolid; }), 6);
}

TEST(EditorMapCsg, AnOpenBrushIsASheetNotAHalfSpace) {
    // One polygon added as a solid brush encloses nothing: it stays a sheet in the room.
    const double corners[4][3] = {{-64, -64, 0}, {64, -64, 0}, {64, 64, 0}, {-64, 64, 0}};
    const std::string sheet = "Begin Actor Class=Brush Name=Brush9\n   CsgOper=CSG_Add\n   Begin Brush Name=M\n"
                              "   Begin PolyList\n" + polygon(corners, 4, "rClfWl1a") + "   End PolyList\n   End Brush\nEnd Actor\n";
    const EditorMap map = read(beginMap(brushActor(box("CSG_Subtract", -512, -512, -512, 512, 512, 512)) + sheet));
    EXPECT_EQ(map.brushCounts.open, 1);
    EXPECT_EQ(map.polygons.size(), 7u);
    EXPECT_EQ(map.polygonCounts.keptWhole, 7);
}

TEST(EditorMapCsg, ALevelStartsEmptyUnlessItsFirstBrushSubtracts) {
    const EditorMap added = read(beginLevel(brushActor(box("CSG_Add", -64, -64, -64, 64, 64, 64))));
    EXPECT_EQ(added.dialect, MapDialect::BeginLevel);
    EXPECT_FALSE(added.worldStartsSolid);
    ASSERT_EQ(added.polygons.size(), 6u);
    EXPECT_EQ(facingTowards(added.polygons, {0, 0, 0}), 0);
    const EditorMap room = read(beginLevel(brushActor(box("CSG_Subtract", -512, -512, -512, 512, 512, 512)) +
                                           brushActor(box("CSG_Add", -64, -64, -64, 64, 64, 64))));
    EXPECT_TRUE(room.worldStartsSolid);
    EXPECT_EQ(room.polygons.size(), 12u);
}

TEST(EditorMapCsg, GroupNamesAnEditorGroupAndDropsNothing) {
    Box grouped = box("CSG_Subtract", -512, -512, -512, 512, 512, 512);
    grouped.properties = "   Group=\"Rooms\"\n";
    EXPECT_EQ(read(beginMap(brushActor(grouped))).polygons.size(), 6u);
}

TEST(EditorMapCsg, PastThePieceBudgetTheMapIsTooComplex) {
    Box mover = box("", -8, -8, -8, 8, 8, 8);
    mover.actorClass = "Mover";
    const std::string text = beginMap(brushActor(box("CSG_Subtract", 0, 0, 0, 512, 512, 512)) +
                                      brushActor(box("CSG_Subtract", 256, 100, 100, 768, 412, 412)) + brushActor(mover));
    MaterialTable materials;
    addDemoMaterials(materials);
    EditorMap map;
    MapReadOptions tight;
    tight.maxPieces = 2;
    EXPECT_EQ(readEditorMap(text, materials, map, tight), MapReadStatus::TooComplex);
    EXPECT_TRUE(map.polygons.empty());
    EXPECT_EQ(map.polygonCounts.drawn, 0);
    EXPECT_EQ(map.textures[0].polygons, 0);
    MapReadOptions fewSteps;
    fewSteps.maxCsgSteps = 5;
    EXPECT_EQ(readEditorMap(text, materials, map, fewSteps), MapReadStatus::TooComplex);
    EXPECT_EQ(readEditorMap(text, materials, map), MapReadStatus::Ok);
    EXPECT_GT(map.csgPiecesMade, 2u);
}

// The CSG and the tree draw from one budget: the map's, made for its polygons, so that what
// the CSG cut leaves that much less for the tree, and a map cut to pieces by either is too
// complex whichever step goes past it.
TEST(EditorMapCsg, TheCsgAndTheTreeShareOneBudget) {
    Box mover = box("", -8, -8, -8, 8, 8, 8);
    mover.actorClass = "Mover";
    const std::string text = beginMap(brushActor(box("CSG_Subtract", 0, 0, 0, 512, 512, 512)) +
                                      brushActor(box("CSG_Subtract", 256, 100, 100, 768, 412, 412)) +
                                      brushActor(box("CSG_Add", 50, 50, 50, 150, 150, 450)) + brushActor(mover));
    const EditorMap whole = read(text);
    ASSERT_TRUE(whole.budget);
    // 18 faces into the CSG and 6 of the mover: the larger of 64 a polygon and a million.
    EXPECT_EQ(whole.budget->limit(), PolygonBudget::limitFor(24));
    EXPECT_EQ(whole.budget->made(), whole.csgPiecesMade);
    ASSERT_GT(whole.csgPiecesMade, 0u);

    // How many pieces the tree cuts from this map on its own.
    BspTree alone;
    EditorMap forAlone = read(text);
    BspBuildOptions options{1};
    ASSERT_TRUE(alone.build(std::move(forAlone.polygons), options));
    const uint64_t treePieces = uint64_t(alone.buildStats().piecesMade);
    ASSERT_GT(treePieces, 0u);

    const auto buildWithin = [&](uint64_t limit) {
        MapReadOptions tight;
        tight.maxPieces = limit;
        EditorMap map = read(text, tight);
        BspTree tree;
        BspBuildOptions shared{1};
        shared.budget = map.budget.get();
        return tree.build(std::move(map.polygons), shared).status;
    };
    // The CSG's pieces and the tree's together fit exactly; one fewer and the tree goes past
    // what the CSG left, though it alone would fit in it.
    const uint64_t both = whole.csgPiecesMade + treePieces;
    EXPECT_EQ(buildWithin(both), BspBuildStatus::Built);
    EXPECT_EQ(buildWithin(both - 1), BspBuildStatus::TooComplex);
    EXPECT_GE(both - 1, treePieces);
}

TEST(EditorMapTransform, ARotatedCubeHasTheRotatedBox) {
    Box cube = box("CSG_Subtract", -256, -256, -256, 256, 256, 256);
    cube.properties = "   Rotation=(Yaw=8192)\n";
    const Bounds b = boundsOf(read(beginMap(brushActor(cube))).polygons);
    const float corner = 256 * std::sqrt(2.0f);
    EXPECT_NEAR(b.lo.x, -corner, 1e-2);
    EXPECT_NEAR(b.hi.x, corner, 1e-2);
    EXPECT_NEAR(b.lo.z, -corner, 1e-2);
    EXPECT_NEAR(b.hi.z, corner, 1e-2);
    EXPECT_NEAR(b.lo.y, -256, 1e-2);
    EXPECT_NEAR(b.hi.y, 256, 1e-2);
}

TEST(EditorMapTransform, YawTurnsXTowardsYAndPitchTowardsZ) {
    // A brush along +x (file space) turned a quarter by yaw points along the file's +y, which is
    // the world's -z; by pitch, along the file's +z, the world's +y.
    Box rod = box("CSG_Subtract", 0, -16, -16, 512, 16, 16);
    rod.properties = "   Rotation=(Yaw=16384)\n";
    const Bounds yawed = boundsOf(read(beginMap(brushActor(rod))).polygons);
    EXPECT_NEAR(yawed.lo.z, -512, 1e-2);
    EXPECT_NEAR(yawed.hi.z, 0, 1e-2);
    rod.properties = "   Rotation=(Pitch=16384)\n";
    const Bounds pitched = boundsOf(read(beginMap(brushActor(rod))).polygons);
    EXPECT_NEAR(pitched.lo.y, 0, 1e-2);
    EXPECT_NEAR(pitched.hi.y, 512, 1e-2);
    // Roll turns the file's +y towards -z: a slab along +y ends up below.
    Box slab = box("CSG_Subtract", -16, 0, -16, 16, 512, 16);
    slab.properties = "   Rotation=(Roll=16384)\n";
    const Bounds rolled = boundsOf(read(beginMap(brushActor(slab))).polygons);
    EXPECT_NEAR(rolled.lo.y, -512, 1e-2);
    EXPECT_NEAR(rolled.hi.y, 0, 1e-2);
}

TEST(EditorMapTransform, PrePivotLocationAndScalesInTheirOrder) {
    // v - PrePivot, then MainScale, rotation, PostScale, then Location; written after the brush
    // block as the editors write PrePivot.
    Box cube = box("CSG_Subtract", 0, 0, 0, 64, 64, 64);
    cube.properties = "   MainScale=(Scale=(X=2.000000),SheerAxis=SHEER_ZX)\n   Rotation=(Yaw=16384)\n"
                      "   PostScale=(Scale=(Y=3.000000),SheerAxis=SHEER_ZX)\n   Location=(X=1000.000000,Z=10.000000)\n";
    cube.after = "   Brush=Model'MyLevel.Model7'\n   PrePivot=(X=32.000000)\n";
    // In file space: x - 32 is -32..32, doubled -64..64; the yaw takes (x, y) to (-y, x), so
    // x becomes -64..0 and y -64..64, tripled -192..192; then Location.
    const Bounds b = boundsOf(read(beginMap(brushActor(cube))).polygons);
    EXPECT_NEAR(b.lo.x, 1000 - 64, 1e-2);
    EXPECT_NEAR(b.hi.x, 1000, 1e-2);
    EXPECT_NEAR(b.lo.z, -192, 1e-2);  // the world's z is the file's -y
    EXPECT_NEAR(b.hi.z, 192, 1e-2);
    EXPECT_NEAR(b.lo.y, 10, 1e-2);  // the world's y is the file's z
    EXPECT_NEAR(b.hi.y, 74, 1e-2);
}

TEST(EditorMapTransform, ShearMovesOneAxisByAnother) {
    // SHEER_ZX: x grows by the (snapped) rate times z; a rate of 0.6 snaps to 0.5.
    Box cube = box("CSG_Subtract", 0, 0, 0, 64, 64, 64);
    cube.properties = "   MainScale=(SheerRate=0.600000,SheerAxis=SHEER_ZX)\n";
    const Bounds b = boundsOf(read(beginMap(brushActor(cube))).polygons);
    EXPECT_NEAR(b.lo.x, 0, 1e-2);
    EXPECT_NEAR(b.hi.x, 96, 1e-2);
}

TEST(EditorMapTransform, AMirroringScaleReversesTheCorners) {
    // One negative factor: the room lands at -64..0 and still faces in; two cancel.
    for (const char* scale : {"(Scale=(X=-1.000000))", "(Scale=(X=-1.000000,Y=-1.000000,Z=-1.000000))"}) {
        Box room = box("CSG_Subtract", 0, 0, 0, 64, 64, 64);
        room.properties = std::string("   MainScale=") + scale + "\n";
        const EditorMap map = read(beginMap(brushActor(room)));
        ASSERT_EQ(map.polygons.size(), 6u) << scale;
        const Bounds b = boundsOf(map.polygons);
        EXPECT_NEAR(b.lo.x, -64, 1e-2) << scale;
        EXPECT_NEAR(b.hi.x, 0, 1e-2) << scale;
        EXPECT_EQ(facingTowards(map.polygons, (b.lo + b.hi) * 0.5f), 6) << scale;
    }
    Box twice = box("CSG_Subtract", 0, 0, 0, 64, 64, 64);
    twice.properties = "   MainScale=(Scale=(X=-1.000000))\n   PostScale=(Scale=(Z=-1.000000))\n";
    const EditorMap map = read(beginMap(brushActor(twice)));
    EXPECT_EQ(facingTowards(map.polygons, (boundsOf(map.polygons).lo + boundsOf(map.polygons).hi) * 0.5f), 6);
}

TEST(EditorMapTransform, TextureCoordinatesStayOnTheSurfaceTheyWerePaintedOn) {
    // The same room moved, turned and scaled: each corner keeps its texture coordinates.
    const EditorMap plain = read(beginMap(brushActor(box("CSG_Subtract", 0, 0, 0, 256, 128, 64))));
    Box moved = box("CSG_Subtract", 0, 0, 0, 256, 128, 64);
    moved.properties = "   Location=(X=300.000000,Y=-50.000000,Z=7.000000)\n   Rotation=(Yaw=5000,Pitch=1200)\n"
                       "   MainScale=(Scale=(X=1.500000,Y=0.500000))\n";
    const EditorMap turned = read(beginMap(brushActor(moved)));
    ASSERT_EQ(plain.polygons.size(), turned.polygons.size());
    auto coordinates = [](const Polygon& p) {
        std::vector<std::pair<long, long>> st;
        for (const Vec3& v : p.vertices) st.emplace_back(std::lround(p.texS(v) * 1000), std::lround(p.texT(v) * 1000));
        std::sort(st.begin(), st.end());
        return st;
    };
    for (size_t i = 0; i < plain.polygons.size(); ++i)
        EXPECT_EQ(coordinates(plain.polygons[i]), coordinates(turned.polygons[i])) << "face " << i;
}

TEST(EditorMapTextures, NamesMatchByTheirLastDottedPartIgnoringCase) {
    MaterialTable materials;
    addDemoMaterials(materials);
    const int wallMaterial = materials.add("WALL1_MAT", 64, 32, 0);
    Box wall = box("CSG_Subtract", -64, -64, -64, 64, 64, 64);
    wall.texture = "Office.wall1_Mat";
    Box floor = box("CSG_Subtract", 200, -64, -64, 300, 64, 64);
    floor.texture = "MyPkg.Floor.rClfFlr1x";
    Box stone = box("CSG_Subtract", 400, -64, -64, 500, 64, 64);
    stone.texture = "Castle.Stone.GreyBlock";
    Box none = box("CSG_Subtract", 600, -64, -64, 700, 64, 64);
    none.texture = "";
    EditorMap map;
    ASSERT_EQ(readEditorMap(beginMap(brushActor(wall) + brushActor(floor) + brushActor(stone) + brushActor(none)),
                            materials, map),
              MapReadStatus::Ok);
    ASSERT_EQ(map.textures.size(), 3u);
    EXPECT_EQ(map.textures[0].name, "wall1_Mat");
    EXPECT_TRUE(map.textures[0].inMaterialTable);
    EXPECT_EQ(map.textures[1].name, "rClfFlr1x");
    EXPECT_TRUE(map.textures[1].inMaterialTable);
    EXPECT_EQ(map.textures[2].name, "GreyBlock");
    EXPECT_FALSE(map.textures[2].inMaterialTable);
    EXPECT_EQ(map.missingTextures(), 1);
    ASSERT_EQ(map.polygons.size(), 24u);
    EXPECT_EQ(map.polygonTexture[0], 0);
    EXPECT_EQ(map.polygons[0].material, wallMaterial);
    EXPECT_NEAR(map.polygons[0].texScaleU, 1.0f / 64, 1e-6);
    EXPECT_EQ(map.polygonTexture[6], 1);
    EXPECT_EQ(map.polygons[6].material, BrickfloorMaterial);
    EXPECT_EQ(map.polygonTexture[12], 2);
    EXPECT_EQ(map.polygons[12].material, WoodMaterial);
    EXPECT_EQ(map.polygonTexture[18], -1);
    EXPECT_EQ(map.textures[0].polygons, 6);
}

TEST(EditorMapLights, ValuesAndDefaults) {
    const EditorMap map = read(beginMap(
        actor("Light", "   Location=(X=1.000000,Y=2.000000,Z=3.000000)\n") +
        actor("Light", "   LightBrightness=255\n   LightHue=0\n   LightSaturation=0\n   LightRadius=0\n") +
        actor("TriggerLight", "   LightBrightness=255\n   LightHue=85\n   LightSaturation=0\n") +
        actor("Light", "   LightBrightness=128\n   LightHue=170\n   LightSaturation=127.5\n   LightRadius=7\n") +
        actor("Light", "   LightType=LT_None\n") + actor("Light", "   LightBrightness=0\n") +
        actor("Torch", "   LightType=LT_Steady\n   LightBrightness=51\n") + actor("Torch", "") +
        actor("SunLight", "   LightBrightness=200\n")));
    ASSERT_EQ(map.lights.size(), 5u);
    const Light& plain = map.lights[0];
    EXPECT_EQ(plain.position, Vec3(1, 3, -2));
    EXPECT_FLOAT_EQ(plain.radius, 25 * 65);
    EXPECT_FLOAT_EQ(plain.colour.x, 64 / 255.0f);
    EXPECT_FLOAT_EQ(plain.colour.y, 64 / 255.0f);
    EXPECT_FLOAT_EQ(plain.colour.z, 64 / 255.0f);
    EXPECT_FLOAT_EQ(plain.colour.w, 1);
    EXPECT_FLOAT_EQ(map.lights[1].radius, 25);
    EXPECT_EQ(map.lights[1].colour, Vec4(1, 0, 0, 1));
    EXPECT_EQ(map.lights[2].colour, Vec4(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(map.lights[3].radius, 200);
    EXPECT_NEAR(map.lights[3].colour.x, 0.5 * 128 / 255, 1e-6);
    EXPECT_NEAR(map.lights[3].colour.y, 0.5 * 128 / 255, 1e-6);
    EXPECT_NEAR(map.lights[3].colour.z, 128 / 255.0, 1e-6);
    EXPECT_NEAR(map.lights[4].colour.x, 0.2, 1e-6);
    EXPECT_EQ(map.lightCounts.typeNone, 1);
    EXPECT_EQ(map.lightCounts.dark, 1);
    EXPECT_EQ(map.lightCounts.directional, 1);
}

TEST(EditorMapLights, ThePointLightsOfTheLaterDialectKeepTheirValuesInAComponent) {
    auto pointLight = [](const std::string& component) {
        return "Begin Actor Class=PointLight Name=PointLight_0\n"
               "   Begin Object Class=SpriteComponent Name=Sprite\n      Scale=0.25\n   End Object\n"
               "   Begin Object Class=PointLightComponent Name=PointLightComponent0\n" +
               component +
               "   End Object\n   Radius=5.0\n   Location=(X=10.000000,Y=20.000000,Z=30.000000)\nEnd Actor\n";
    };
    const EditorMap map = read(beginLevel(
        pointLight("      Radius=768.0\n      Brightness=0.500000\n      LightColor=(B=0,G=128,R=255,A=255)\n") +
        pointLight("") + pointLight("      Brightness=4.0\n") + pointLight("      bEnabled=False\n")));
    ASSERT_EQ(map.lights.size(), 3u);
    EXPECT_EQ(map.lights[0].position, Vec3(10, 30, -20));
    EXPECT_FLOAT_EQ(map.lights[0].radius, 768);
    EXPECT_NEAR(map.lights[0].colour.x, 0.5, 1e-6);
    EXPECT_NEAR(map.lights[0].colour.y, 0.5 * 128 / 255, 1e-6);
    EXPECT_NEAR(map.lights[0].colour.z, 0, 1e-6);
    EXPECT_FLOAT_EQ(map.lights[1].radius, 1024);
    EXPECT_EQ(map.lights[1].colour, Vec4(1, 1, 1, 1));
    EXPECT_EQ(map.lights[2].colour, Vec4(1, 1, 1, 1));  // brighter than white is white
    EXPECT_EQ(map.lightCounts.typeNone, 1);
}

TEST(EditorMapStart, TheFirstPlayerStartWithItsRotation) {
    const std::string room = brushActor(box("CSG_Subtract", -512, -512, -512, 512, 512, 512));
    const EditorMap map = read(beginMap(
        room + actor("Light", "   Location=(X=5.000000)\n") +
        actor("PlayerStart", "   Location=(X=100.000000,Y=200.000000,Z=-50.000000)\n   Rotation=(Pitch=-4096,Yaw=16384)\n") +
        actor("PlayerStart", "   Location=(X=-1.000000)\n")));
    EXPECT_EQ(map.start.source, MapStartSource::PlayerStart);
    EXPECT_EQ(map.start.position, Vec3(100, -50, -200));
    // The editor's yaw 90 degrees looks along its +y, our -z: the camera's yaw 180.
    EXPECT_FLOAT_EQ(map.start.yaw, 180);
    EXPECT_FLOAT_EQ(map.start.pitch, 22.5f);  // looking down
    EXPECT_FLOAT_EQ(map.start.roll, 0);
}

TEST(EditorMapStart, WithoutOneTheFirstLightElseTheBoxCentre) {
    const std::string room = brushActor(box("CSG_Subtract", 0, 0, 0, 512, 256, 128));
    const EditorMap lit = read(beginMap(room + actor("Light", "   LightType=LT_None\n   Location=(X=9.000000)\n") +
                                        actor("Light", "   Location=(X=100.000000,Y=50.000000,Z=20.000000)\n")));
    EXPECT_EQ(lit.start.source, MapStartSource::FirstLight);
    EXPECT_EQ(lit.start.position, Vec3(100, 20, -50));
    const EditorMap dark = read(beginMap(room));
    EXPECT_EQ(dark.start.source, MapStartSource::BoundsCentre);
    EXPECT_EQ(dark.start.position, Vec3(256, 64, -128));
    EXPECT_STREQ(describeMapStart(dark.start.source), "the centre of the map's bounding box");
}

TEST(EditorMapCounts, WhatLiesBeyondReachIsLeftOut) {
    // A corner no float holds, a light and a start out in the void: a degenerate polygon, and
    // as if the others were not there.
    Box far = box("CSG_Subtract", -64, -64, -64, 64, 64, 64);
    far.properties = "   Location=(X=1e39)\n";
    const EditorMap map = read(beginMap(brushActor(box("CSG_Subtract", -512, -512, -512, 512, 512, 512)) + brushActor(far) +
                                        actor("Light", "   Location=(X=3e6)\n") + actor("PlayerStart", "   Location=(Y=-2e6)\n") +
                                        actor("Light", "   Location=(Z=100.000000)\n   LightRadius=1e300\n")));
    EXPECT_EQ(map.polygons.size(), 6u);
    EXPECT_EQ(map.polygonCounts.degenerate, 6);
    ASSERT_EQ(map.lights.size(), 1u);
    EXPECT_FLOAT_EQ(map.lights[0].radius, 1048576);
    EXPECT_EQ(map.start.source, MapStartSource::FirstLight);
    for (const Polygon& p : map.polygons)
        for (const Vec3& v : p.vertices) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
}

TEST(EditorMapCounts, ActorsByClassAndPolygonsByCause) {
    Box volume = box("", -16, -16, -16, 16, 16, 16);
    volume.actorClass = "Engine.BlockingVolume";
    const double line[2][3] = {{0, 0, 0}, {1, 1, 1}};
    const std::string twoCorners = "Begin Actor Class=Brush Name=B\n   CsgOper=CSG_Add\n   Begin Brush Name=M\n"
                                   "   Begin PolyList\n" + polygon(line, 2, "x") + "   End PolyList\n   End Brush\nEnd Actor\n";
    const EditorMap map = read(beginMap(brushActor(box("CSG_Subtract", -512, -512, -512, 512, 512, 512)) +
                                        brushActor(volume) + twoCorners + actor("PlayerStart", "") +
                                        actor("PlayerStart", "") + "   Begin Polygon\n   End Polygon\n"));
    EXPECT_EQ(map.polygonCounts.otherActors, 6);
    ASSERT_EQ(map.brushCounts.otherActors.size(), 1u);
    EXPECT_EQ(map.brushCounts.otherActors[0], (std::pair<std::string, int>("BlockingVolume", 1)));
    EXPECT_EQ(map.polygonCounts.fewerThanThreeCorners, 1);
    EXPECT_EQ(map.polygonCounts.outsideActors, 1);
    EXPECT_EQ(map.polygonCounts.inBrushes, 13);
    const MapPolygonCounts& c = map.polygonCounts;
    EXPECT_EQ(c.inBrushes + c.outsideActors, c.skippedBeforeCsg() + c.intoCsg + c.movers);
    EXPECT_EQ(c.intoCsg, c.keptWhole + c.keptInPart + c.removedByCsg);
    const std::vector<std::pair<std::string, int>> classes = {{"Brush", 2}, {"BlockingVolume", 1}, {"PlayerStart", 2}};
    EXPECT_EQ(map.actorClasses, classes);
}

}  // namespace
