// Level reader: small T3D texts, the file format's corner cases and bad input.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/test_paths.h"
#include "world/level_reader.h"

namespace {

// Row 0 is also what unknown names fall back to. The flags in the last column are added to those
// of a polygon that names the material, and metal's unequal sides show whether width and height
// are mixed up.
MaterialTable testMaterials() {
    MaterialTable table;
    table.add("rClfWl1a", 256, 256, 8);            // material 0
    table.add("rClfFlr1x", 256, 256, PolySpecular);  // 1
    table.add("metal", 128, 64, PolyNonSolid);       // 2
    return table;
}

struct Parsed {
    std::vector<Polygon> polygons;
    LevelReadReport report;
};

// Runs one text through a new tokenizer, so no test sees state from another. The polygons and the
// report are returned together because most cases check what was skipped as well as what was kept.
Parsed parse(std::string text) {
    TextTokenizer tokenizer;
    tokenizer.loadText(std::move(text));
    Parsed out;
    parseLevel(tokenizer, out.polygons, testMaterials(), &out.report);
    return out;
}

// The format always writes a sign and pads with zeros to 13 characters: 64 becomes +00064.000000.
// The sign is required, since the reader takes the first token of each component as one.
std::string vertex(double x, double y, double z) {
    char line[128];
    std::snprintf(line, sizeof line, "Vertex   %+013.6f,%+013.6f,%+013.6f\n", x, y, z);
    return line;
}

// A 64-unit square in the file's z = 0 plane, facing up (file z), corners clockwise from above.
std::string squareVertices(double x = 0, double y = 0) {
    return vertex(x, y, 0) + vertex(x, y + 64, 0) + vertex(x + 64, y + 64, 0) + vertex(x + 64, y, 0);
}

// The keys go on the Begin line, but may contain line ends of their own, which puts the later ones
// on separate lines. The reader accepts both.
std::string polygon(const std::string& keys, const std::string& vertices = squareVertices()) {
    return "Begin Polygon " + keys + "\n" + vertices + "End Polygon\n";
}

// Wraps the body in an actor, which is the scope of Location and Group: both end with it.
std::string actor(const std::string& body) { return "Begin Actor Class=Brush\n" + body + "End Actor\n"; }

void expectVec(const Vec3& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

TEST(LevelReader, ConvertsToYUpAndReversesTheOrder) {
    const Parsed p = parse("Begin Map\n" + polygon("") + "End Map\n");
    ASSERT_EQ(p.polygons.size(), 1u);
    const Polygon& poly = p.polygons[0];
    // File (x, y, z) -> world (x, z, -y); the first vertex written becomes the last.
    ASSERT_EQ(poly.vertexCount(), 4);
    // The last corner written, file (64, 0, 0), comes first. The one before it, file (64, 64, 0),
    // becomes world (64, 0, -64).
    expectVec(poly.vertices[0], 64, 0, 0);
    expectVec(poly.vertices[1], 64, 0, -64);
    expectVec(poly.vertices[2], 0, 0, -64);
    expectVec(poly.vertices[3], 0, 0, 0);
    // Facing up in the file is facing up (world +y) here.
    expectVec(poly.plane.normal, 0, 1, 0);
    EXPECT_FLOAT_EQ(poly.plane.d, 0);
    EXPECT_EQ(p.report.polygonsRead, 1);
}

// The vertex list has no fixed size: a ring of 40 comes through whole.
TEST(LevelReader, MoreThan32VerticesAreAllKept) {
    std::string ring;
    for (int i = 0; i < 40; ++i) {
        const double a = -6.283185307179586 * i / 40;  // clockwise seen from above
        ring += vertex(100 * std::cos(a), 100 * std::sin(a), 8);
    }
    const Parsed p = parse(polygon("", ring));
    ASSERT_EQ(p.polygons.size(), 1u);
    EXPECT_EQ(p.polygons[0].vertexCount(), 40);
    // The first vertex written, at angle 0, is file (100, 0, 8); reversed and turned it ends up
    // last, at index 39.
    expectVec(p.polygons[0].vertices[39], 100, 8, 0);
    EXPECT_NEAR(p.polygons[0].plane.normal.y, 1, 1e-6);
}

TEST(LevelReader, UnsignedVertexIsMisreadAsTheFormatSays) {
    // "1" is taken as a sign (-1), "," as the number (0), "2" as the separator, and so on: the
    // vector swallows the next vertex's keyword and first component, whose rest is ignored.
    const Parsed p = parse(polygon("", "Vertex 1,2,3\n" + vertex(64, 0, 0) + vertex(64, 64, 0) + vertex(0, 64, 0)));
    ASSERT_EQ(p.polygons.size(), 1u);
    const Polygon& poly = p.polygons[0];
    // Four vertices are written but three arrive, because the malformed one used up the start of
    // its neighbour.
    ASSERT_EQ(poly.vertexCount(), 3);
    expectVec(poly.vertices[0], 0, 0, -64);
    expectVec(poly.vertices[1], 64, 0, -64);
    // The sign tokens "1" and "," both count as minus, which gives -0 and -3; the third component
    // takes the + and the 64 of the next vertex. Turned to y up, (-0, -3, 64) is (0, 64, 3).
    expectVec(poly.vertices[2], 0, 64, 3);  // file (-0, -3, +64)
}

TEST(LevelReader, ActorLocationOffsetsTheFollowingVertices) {
    const Parsed p = parse(actor("Location=(X=-64.000000,Z=32.000000)\nBegin Brush\nBegin PolyList\n" + polygon("") +
                                 "End PolyList\nEnd Brush\n"));
    ASSERT_EQ(p.polygons.size(), 1u);
    // File offset (-64, 0, 32) is world (-64, 32, 0).
    expectVec(p.polygons[0].vertices[3], -64, 32, 0);
    // The last corner written, file (64, 0, 0), plus the offset is (0, 0, 32), which is world (0,
    // 32, 0).
    expectVec(p.polygons[0].vertices[0], 0, 32, 0);
}

TEST(LevelReader, LocationKeepsUnnamedComponentsAndSkipsUnknownNames) {
    // Y set first, then X: Y keeps its value. W is skipped together with its value.
    const Parsed p = parse(actor("Location=(Y=10)\nLocation=(W=-5,X=3)\n" + polygon("")));
    ASSERT_EQ(p.polygons.size(), 1u);
    // The two Location lines add up to file offset (3, 10, 0), hence z = -10 here. Had W's value
    // not been skipped with its name, the X after it could not be read properly.
    expectVec(p.polygons[0].vertices[3], 3, 0, -10);
    // The next actor starts again from no offset.
    const Parsed q = parse(actor("Location=(X=100)\n") + actor(polygon("")));
    ASSERT_EQ(q.polygons.size(), 1u);
    expectVec(q.polygons[0].vertices[3], 0, 0, 0);
}

// The offset is added while a vertex is read, not when the actor ends, so a Location further down
// leaves earlier polygons where they are.
TEST(LevelReader, OffsetAppliesOnlyToVerticesAfterTheLocation) {
    const Parsed p = parse(actor(polygon("") + "Location=(X=1000)\n"));
    ASSERT_EQ(p.polygons.size(), 1u);
    expectVec(p.polygons[0].vertices[3], 0, 0, 0);
}

TEST(LevelReader, GroupSkipsTheActorsLaterPolygonsOnly) {
    // The x positions identify the squares: 0 stands before Group and is kept, 500 follows it and
    // is dropped, 1000 belongs to the next actor, where the rule starts afresh.
    const Parsed p = parse(actor(polygon("", squareVertices(0)) + "Group=Decoration\n" + polygon("", squareVertices(500))) +
                           actor(polygon("", squareVertices(1000))));
    ASSERT_EQ(p.polygons.size(), 2u);
    expectVec(p.polygons[0].vertices[3], 0, 0, 0);
    expectVec(p.polygons[1].vertices[3], 1000, 0, 0);
    EXPECT_EQ(p.report.skippedGroupActor, 1);
}

TEST(LevelReader, InvisiblePolygonIsDroppedAndLeavesTheNextAlone) {
    // Four polygons, the middle two invisible: 1 and 257 = 256 + 1 both have bit 0 set, one with
    // its keys on the Begin line and one with keys on lines of their own.
    const Parsed p = parse(polygon("Texture=rClfFlr1x") + polygon("Flags=1 Texture=metal Pan U=5 V=5") +
                           "Begin Polygon Flags=257\nTexture=metal\nTextureU +00009.0,+00000.0,+00000.0\n" +
                           squareVertices() + "End Polygon\n" + polygon(""));
    ASSERT_EQ(p.polygons.size(), 2u);
    EXPECT_EQ(p.report.skippedInvisible, 2);
    const Polygon& next = p.polygons[1];
    EXPECT_EQ(next.material, 1);  // still the first polygon's material
    EXPECT_EQ(next.flags, 0);            // whose flags were cleared at this polygon's Begin
    // The dropped polygon's TextureU of 9 must not be carried over, although values of visible
    // polygons are.
    expectVec(next.texU, 0, 0, 0);
    expectVec(next.vertices[3], 0, 0, 0);
}

struct FlagCase {
    const char* keys;
    int flags;
};

class LevelFlags : public testing::TestWithParam<FlagCase> {};

// The result combines the flags read with those of the named material, whichever key comes first.
TEST_P(LevelFlags, BecomePolygonFlags) {
    const Parsed p = parse(polygon(GetParam().keys));
    ASSERT_EQ(p.polygons.size(), 1u);
    EXPECT_EQ(p.polygons[0].flags, GetParam().flags);
}

// The sums behind the larger numbers: 3584 is 512 + 1024 + 2048, none of which is kept; 3840 adds
// 256, which is. 260 is 256 + 4, and 4194564 is 4194304 + 256 + 4. 4294967552 is 2^32 + 256 and
// wraps to 256.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelFlags,
    testing::Values(FlagCase{"", 0}, FlagCase{"Flags=256", PolyTwoSided}, FlagCase{"Flags=4194304", PolyUnlit},
                    FlagCase{"Flags=4", PolyTranslucent}, FlagCase{"Flags=3584", 0}, FlagCase{"Flags=3840", PolyTwoSided},
                    // Hexadecimal reads as 0: the number token ends at the x.
                    FlagCase{"Flags=0x101", 0},
                    FlagCase{"Flags=260 Texture=rClfFlr1x", PolyTwoSided | PolyTranslucent | PolySpecular},
                    FlagCase{"Texture=rClfWl1a", 8}, FlagCase{"Texture=metal Flags=4194564",
                                                              PolyUnlit | PolyTwoSided | PolyTranslucent | PolyNonSolid},
                    // Bits above 31 wrap like an unsigned 32-bit word; bit 0 stays clear.
                    FlagCase{"Flags=4294967552", PolyTwoSided}));

struct MaterialCase {
    const char* keys;
    int material;
    bool fellBack;
};

class LevelMaterials : public testing::TestWithParam<MaterialCase> {};

TEST_P(LevelMaterials, NamesAreLookedUp) {
    const Parsed p = parse(polygon(GetParam().keys));
    ASSERT_EQ(p.polygons.size(), 1u);
    EXPECT_EQ(p.polygons[0].material, GetParam().material);
    // Only a name that was written and not found is reported, so an entry here tells a fallback to
    // row 0 from a real match with it.
    EXPECT_EQ(p.report.fallbackNames.size(), GetParam().fellBack ? 1u : 0u);
}

// Case is ignored, spaces around the equals sign do not matter, and only the part before the first
// dot counts: rclfflr1x.Floors.Brick is looked up as rclfflr1x. A name that merely begins like a
// known one, such as rClfFlr1xB, is not a match.
INSTANTIATE_TEST_SUITE_P(Cases, LevelMaterials,
                         testing::Values(MaterialCase{"Texture=rClfFlr1x", 1, false},
                                         MaterialCase{"Texture=RCLFFLR1X", 1, false},
                                         MaterialCase{"Texture=rclfflr1x.Floors.Brick", 1, false},
                                         MaterialCase{"Texture = metal", 2, false},
                                         MaterialCase{"Texture=Nope", 0, true},
                                         MaterialCase{"Texture=rClfFlr1xB", 0, true}));

TEST(LevelReader, ReportCountsMaterialsAndFallbacks) {
    const Parsed p = parse(polygon("") + polygon("Texture=Stone.Wall") + polygon("") + polygon("Texture=metal") +
                           polygon("Texture=stone"));
    ASSERT_EQ(p.polygons.size(), 5u);
    // Only the first polygon counts: the third has no Texture key either, but takes over the
    // values of the one before it.
    EXPECT_EQ(p.report.withoutTexture, 1);
    // Row 0 is used by the first polygon, by Stone, by the one that inherits from Stone, and by
    // stone; metal is row 2.
    EXPECT_EQ(p.report.materialUse, (std::vector<int>{4, 0, 1}));
    // The names are kept apart by case here, although the table lookup ignores it.
    ASSERT_EQ(p.report.fallbackNames.size(), 2u);
    // The polygon without a Texture key after Stone keeps Stone's (fallback) values.
    EXPECT_EQ(p.report.fallbackNames[0].name, "Stone");
    EXPECT_EQ(p.report.fallbackNames[0].polygons, 2);
    EXPECT_EQ(p.report.fallbackNames[1].name, "stone");
}

TEST(LevelReader, TextureFrameWithPanAndMaterialSize) {
    const Parsed p = parse(polygon("Texture=metal\nOrigin +00010.0,+00020.0,+00030.0\n"
                                   "TextureU +00002.0,+00000.0,+00000.0\nTextureV +00000.0,+00000.0,+00004.0\n"
                                   "Normal +00000.0,+00000.0,+00001.0\nPan U=16 V=-8\n"));
    ASSERT_EQ(p.polygons.size(), 1u);
    const Polygon& poly = p.polygons[0];
    // Origin in file space: (10, 20, 30) - U * 16 / 4 - V * (-8) / 16 = (2, 20, 32).
    expectVec(poly.texOrigin, 2, 32, -20);
    // The vectors are stored with length 1; their written lengths, 2 and 4, go into the scales
    // below. The divisors 4 and 16 in the origin's sum are the squares of those lengths.
    expectVec(poly.texU, 1, 0, 0);
    expectVec(poly.texV, 0, 1, 0);
    // The length divided by the material's size, so the scale counts in whole textures per unit: 2
    // / 128 along U and 4 / 64 along V.
    EXPECT_FLOAT_EQ(poly.texScaleU, 2.0f / 128);  // metal is 128 x 64 texels
    EXPECT_FLOAT_EQ(poly.texScaleV, 4.0f / 64);
    EXPECT_EQ(poly.flags, PolyNonSolid);
}

TEST(LevelReader, TextureValuesCarryOverMaterialFlagsDoNot) {
    const Parsed p = parse(polygon("Texture=rClfFlr1x TextureU +00001.0,+00000.0,+00000.0") + polygon(""));
    ASSERT_EQ(p.polygons.size(), 2u);
    EXPECT_EQ(p.polygons[0].flags, PolySpecular);
    // The material number is inherited but its flags are not: they are added only when a Texture
    // key is read, and each Begin Polygon clears them.
    EXPECT_EQ(p.polygons[1].flags, 0);
    EXPECT_EQ(p.polygons[1].material, 1);
    expectVec(p.polygons[1].texU, 1, 0, 0);
}

// A pan without texture vectors has no direction to move the origin in, so it must leave the frame
// at zero and not divide by a length of zero.
TEST(LevelReader, PolygonBeforeAnyTextureKeyHasRowZeroAndNoFrame) {
    const Parsed p = parse(polygon("Pan U=3 V=4"));
    ASSERT_EQ(p.polygons.size(), 1u);
    const Polygon& poly = p.polygons[0];
    EXPECT_EQ(poly.material, 0);
    EXPECT_EQ(poly.flags, 0);
    expectVec(poly.texOrigin, 0, 0, 0);
    expectVec(poly.texU, 0, 0, 0);
    expectVec(poly.texV, 0, 0, 0);
    EXPECT_EQ(poly.texScaleU, 0);
    EXPECT_EQ(poly.texScaleV, 0);
}

TEST(LevelReader, ZeroTextureVectorNeverDividesByZero) {
    const Parsed p = parse(polygon("Origin +00001.0,+00002.0,+00003.0\nTextureU +00000.0,+00000.0,+00000.0\n"
                                   "TextureV +00000.0,+00002.0,+00000.0\nPan U=5 V=4"));
    ASSERT_EQ(p.polygons.size(), 1u);
    const Polygon& poly = p.polygons[0];
    expectVec(poly.texU, 0, 0, 0);
    EXPECT_EQ(poly.texScaleU, 0);
    // Only V's pan moves the origin: (1, 2, 3) - (0, 2, 0) * 4 / 4.
    expectVec(poly.texOrigin, 1, 3, -0);
    expectVec(poly.texV, 0, 0, -1);
    // No Texture key was read, so the size is that of row 0: V's length of 2 over a height of 256.
    EXPECT_FLOAT_EQ(poly.texScaleV, 2.0f / 256);
}

TEST(LevelReader, MaterialWithoutRowsGivesNoTextures) {
    TextTokenizer tokenizer;
    tokenizer.loadText(polygon("Texture=anything"));
    std::vector<Polygon> polygons;
    // The report is optional. With an empty table there is no row 0 to fall back to, so the
    // material becomes -1, which callers must not use as an index.
    parseLevel(tokenizer, polygons, MaterialTable(), nullptr);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].material, -1);
}

// Bad input: each text gives the polygons and the skip reasons listed, and nothing worse.
struct BadCase {
    const char* what;
    std::string text;
    int polygons;
    int tooFew;
    int degenerate;
    int invisible;
};

class LevelBadInput : public testing::TestWithParam<BadCase> {};

// Checks the reason for each skip as well as the count, so a polygon dropped for the wrong cause
// fails too. Whatever is kept must have at least three vertices and a usable plane.
TEST_P(LevelBadInput, IsHandled) {
    const BadCase& c = GetParam();
    const Parsed p = parse(c.text);
    EXPECT_EQ(int(p.polygons.size()), c.polygons) << c.what;
    EXPECT_EQ(p.report.skippedTooFewVertices, c.tooFew) << c.what;
    EXPECT_EQ(p.report.skippedDegeneratePlane, c.degenerate) << c.what;
    EXPECT_EQ(p.report.skippedInvisible, c.invisible) << c.what;
    for (const Polygon& poly : p.polygons) {
        EXPECT_GE(poly.vertexCount(), 3) << c.what;
        EXPECT_TRUE(poly.hasUsablePlane()) << c.what;
    }
}

std::string withZeroBytes() {
    std::string text = polygon("");
    // The length is given because a string made from the literal alone would end at its first zero
    // byte.
    text.insert(text.find("Vertex"), std::string("\0\0 \0", 4));
    return text;
}

// Replaces every line end by a space, which shows that the keywords alone mark where blocks and
// values end.
std::string oneLine() {
    std::string text = "Begin Map " + polygon("Texture=metal") + "End Map";
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

// A polygon still open when the text ends is finished as if closed. Nested Begins produce one
// polygon, and the second End finds nothing open and counts nothing. Three vertices with a
// repeated point span no area, so they fail on the plane and not on the count. Three hundred nines
// exceed the largest float, about 3.4e38, so no usable plane comes of them either.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelBadInput,
    testing::Values(
        BadCase{"empty text", "", 0, 0, 0, 0},
        BadCase{"End with nothing open", "End Map\nEnd\nEnd Polygon\n" + polygon("") + "End Map\n", 1, 0, 0, 0},
        BadCase{"unclosed blocks at the end", "Begin Map\nBegin Actor\nBegin Polygon\n" + squareVertices(), 1, 0, 0, 0},
        BadCase{"unclosed invisible polygon", "Begin Polygon Flags=1\n" + squareVertices(), 0, 0, 0, 1},
        BadCase{"nested polygon is finished once", "Begin Polygon\n" + polygon("") + "End Polygon\n", 1, 0, 0, 0},
        BadCase{"two vertices", polygon("", vertex(0, 0, 0) + vertex(1, 0, 0)), 0, 1, 0, 0},
        BadCase{"no vertices", polygon("Texture=metal", ""), 0, 1, 0, 0},
        BadCase{"collinear vertices", polygon("", vertex(0, 0, 0) + vertex(1, 0, 0) + vertex(2, 0, 0)), 0, 0, 1, 0},
        BadCase{"repeated first vertex", polygon("", vertex(0, 0, 0) + vertex(5, 5, 0) + vertex(0, 0, 0)), 0, 0, 1, 0},
        BadCase{"number too large for a float",
                polygon("", "Vertex +" + std::string(300, '9') + ",+0,+0\n" + vertex(0, 64, 0) + vertex(64, 64, 0)), 0,
                0, 1, 0},
        BadCase{"not-a-number word", polygon("", "Vertex +nan,+0,+0\n" + vertex(0, 64, 0) + vertex(64, 64, 0)), 0, 0, 1,
                0},
        BadCase{"token longer than 255 bytes", polygon("Texture=" + std::string(1000, 'a') + " Item=" +
                                                       std::string(5000, 'b')),
                1, 0, 0, 0},
        BadCase{"zero bytes", withZeroBytes(), 1, 0, 0, 0},
        BadCase{"no line ends", oneLine(), 1, 0, 0, 0},
        // The cut vertex reads as (1, -0, -0) and comes first: with the last one, (0, 0, 0), and
        // the next, (64, 0, 0), it gives no plane.
        BadCase{"text ends inside a vertex", "Begin Polygon\n" + squareVertices() + "Vertex +1,", 0, 0, 1, 0},
        BadCase{"text ends inside a location", "Begin Actor\nLocation=(X=-", 0, 0, 0, 0},
        BadCase{"text ends after Begin", "Begin", 0, 0, 0, 0},
        BadCase{"text ends inside a pan", "Begin Polygon\n" + squareVertices() + "Pan U", 1, 0, 0, 0}));

TEST(ReadLevel, ReadsAFileAndReportsAnUnreadableOne) {
    const std::string dir = testing_paths::makeTempDir();
    const std::string file = dir + "/level.t3d";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // readLevel opens it.
    std::ofstream(file) << "Begin Map\n" << polygon("Texture=metal") << "End Map\n";
    TextTokenizer tokenizer;
    std::vector<Polygon> polygons;
    EXPECT_EQ(readLevel(tokenizer, file.c_str(), polygons, testMaterials()), FileReadResult::Ok);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].material, 2);
    // The text stays with the tokenizer.
    EXPECT_TRUE(tokenizer.hasText());

    // Shared by all the failing reads below, so the final check covers each of them: none may
    // leave a polygon behind.
    std::vector<Polygon> none;
    EXPECT_EQ(readLevel(tokenizer, (dir + "/missing.t3d").c_str(), none, testMaterials()), FileReadResult::CannotOpen);
    EXPECT_EQ(readLevel(tokenizer, dir.c_str(), none, testMaterials()), FileReadResult::NotRegular);
    // A FIFO would block the opening call for ever, /dev/zero never ends: neither is read.
    const std::string fifo = dir + "/level-fifo.t3d";
    // Asserted, because without the FIFO the next check would meet a missing file and test
    // something else.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(readLevel(tokenizer, fifo.c_str(), none, testMaterials()), FileReadResult::NotRegular);
    EXPECT_EQ(readLevel(tokenizer, "/dev/zero", none, testMaterials()), FileReadResult::NotRegular);
    EXPECT_TRUE(none.empty());
}

}  // namespace
