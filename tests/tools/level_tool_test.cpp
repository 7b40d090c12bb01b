// ppltool level stats|dump, run as a user would run them; the real levels' counts and bounding
// boxes checked against a separate, line-by-line reading of the files.

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_paths.h"

namespace {

// The arguments reach the shell unquoted, so paths in them must hold no spaces or shell
// characters. Messages on stderr are dropped; tests that check them call runCommand with a
// redirection of their own.
int ppltool(const std::string& arguments, std::string* output = nullptr) {
    return testing_paths::runCommand(testing_paths::program("ppltool") + " " + arguments + " 2>/dev/null", output);
}

// The ofstream is a temporary, destroyed at the end of its statement, so the text is flushed and
// the file closed before the path goes to a tool run.
std::string writeLevel(const std::string& text) {
    const std::string file = testing_paths::makeTempDir() + "/level.t3d";
    std::ofstream(file) << text;
    return file;
}

// What a line-by-line reading of a T3D file finds: visible polygons (flag bit 0 clear, three
// or more vertices, not after a Group key in their actor) and their world bounding box
// (x, z, -y of the file, offset by the actor location written before them).
struct Census {
    // The box starts inside out, so the first vertex sets both ends of each axis. It stays that
    // way when nothing is visible, hence the check on visible before the box is used.
    int visible = 0;
    double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
};

// Keeps a stack of the open Begin blocks and reads each line by the innermost one. Vertices
// collect while a Polygon is open, and its End line decides whether they count. It shares no code
// with the tool's reader, so a mistake there does not repeat itself in the expected numbers.
Census census(const std::string& path) {
    std::ifstream in(path);
    Census c;
    std::vector<std::string> blocks;
    double offset[3] = {0, 0, 0};
    bool accept = true;
    long flags = 0;
    std::vector<std::array<double, 3>> vertices;
    // Matches each named component by itself, so one that a Location leaves out keeps the 0 set at
    // Begin Actor.
    const std::regex component("([XYZ])=(-?[0-9.]+)");
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        // The + 6 steps over "Flags=", and atol stops at the first character that is no digit. A
        // text without the key gives 0, which is visible.
        auto flagsIn = [&](const std::string& text) {
            const size_t at = text.find("Flags=");
            return at == std::string::npos ? 0L : std::atol(text.c_str() + at + 6);
        };
        if (first == "Begin") {
            blocks.push_back(second);
            // Offset and acceptance belong to one actor; without this reset a Group or Location
            // would carry over to the next.
            if (second == "Actor") {
                offset[0] = offset[1] = offset[2] = 0;
                accept = true;
            } else if (second == "Polygon") {
                // Flags may stand on the Begin line, as here, or on a line of their own inside the
                // polygon, which then replaces this value.
                flags = flagsIn(line);
                vertices.clear();
            }
        } else if (first == "End") {
            // accept and offset are taken as they stand at this End line, so a Group or Location
            // written later in the actor has no effect on this polygon.
            if (!blocks.empty() && blocks.back() == "Polygon" && accept && !(flags & 1) && vertices.size() >= 3) {
                ++c.visible;
                for (const auto& v : vertices) {
                    // The location is added on the file's axes, before y is negated: vertex (0,
                    // 64, 10) in an actor at (100, 0, 0) becomes (100, 10, -64).
                    const double world[3] = {v[0] + offset[0], v[2] + offset[2], -(v[1] + offset[1])};
                    for (int a = 0; a < 3; ++a) {
                        c.lo[a] = std::min(c.lo[a], world[a]);
                        c.hi[a] = std::max(c.hi[a], world[a]);
                    }
                }
            }
            // Any End closes the innermost block whatever name it carries, and one without a Begin
            // is ignored.
            if (!blocks.empty()) blocks.pop_back();
        } else if (!blocks.empty() && blocks.back() == "Polygon") {
            if (first.rfind("Flags=", 0) == 0) flags = flagsIn(first);
            std::array<double, 3> v;
            // A vertex counts only if all three numbers are read. %lf skips the spaces in front
            // and accepts the plus sign that T3D files write.
            if (first == "Vertex" && std::sscanf(line.c_str() + line.find("Vertex") + 6, "%lf,%lf,%lf", &v[0], &v[1], &v[2]) == 3)
                vertices.push_back(v);
        } else if (!blocks.empty() && blocks.back() == "Actor") {
            if (first.rfind("Group=", 0) == 0) accept = false;
            // Only keys directly in the actor are read, not those of a brush nested in it. The
            // letter picks the axis: 'X' - 'X' is 0 and 'Z' - 'X' is 2. The whole value must be
            // one word, since first ends at a space.
            if (first.rfind("Location=(", 0) == 0)
                for (std::sregex_iterator m(first.begin(), first.end(), component), end; m != end; ++m)
                    offset[(*m)[1].str()[0] - 'X'] = std::atof((*m)[2].str().c_str());
        }
    }
    return c;
}

class LevelToolOnRealFile : public testing::TestWithParam<const char*> {};

TEST_P(LevelToolOnRealFile, StatsAgreeWithALineByLineCount) {
    const std::string path = testing_paths::testdata(std::string("t3d/") + GetParam());
    const Census expected = census(path);
    // A census that found nothing would make the comparison below meaningless.
    ASSERT_GT(expected.visible, 0);
    std::string out;
    ASSERT_EQ(ppltool("level stats " + path, &out), 0);
    const size_t read = out.find("polygons read: ");
    ASSERT_NE(read, std::string::npos) << out;
    // 15 is the length of "polygons read: ", so atoi starts at the number.
    EXPECT_EQ(std::atoi(out.c_str() + read + 15), expected.visible) << out;
    const size_t box = out.find("bounding box: min ");
    ASSERT_NE(box, std::string::npos) << out;
    double lo[3], hi[3];
    ASSERT_EQ(std::sscanf(out.c_str() + box, "bounding box: min %lf %lf %lf max %lf %lf %lf", &lo[0], &lo[1], &lo[2],
                          &hi[0], &hi[1], &hi[2]),
              6);
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(lo[a], expected.lo[a], 1e-3) << "axis " << a;
        EXPECT_NEAR(hi[a], expected.hi[a], 1e-3) << "axis " << a;
    }
    // The census has nothing to compare these with, and the build time changes from run to run, so
    // only their presence is checked.
    for (const char* line : {"\nBSP nodes: ", "\npieces made by splits: ", "\ntree depth: ", "\nbuild time: "})
        EXPECT_NE(out.find(line), std::string::npos) << line;
}

TEST_P(LevelToolOnRealFile, DumpHoldsEveryNode) {
    const std::string path = testing_paths::testdata(std::string("t3d/") + GetParam());
    std::string stats, dump;
    ASSERT_EQ(ppltool("level stats " + path, &stats), 0);
    ASSERT_EQ(ppltool("level dump " + path, &dump), 0);
    const int nodes = std::atoi(stats.c_str() + stats.find("BSP nodes: ") + 11);
    // Counts every place where the text occurs, searching on from one character after the last
    // match.
    auto count = [&](const std::string& what) {
        int n = 0;
        for (size_t at = dump.find(what); at != std::string::npos; at = dump.find(what, at + 1)) ++n;
        return n;
    };
    // One text opens a polygon entry and the other a node entry. Each node holds one polygon, with
    // the pieces made by splits among them, so both counts must equal the node count from stats.
    EXPECT_EQ(count("{\"vertices\": "), nodes);
    EXPECT_EQ(count("{\"polygon\": "), nodes);
    // The text searched for is 11 characters long, so finding it at size - 11 means that the dump
    // ends with it: the tree is closed and its root is node 0.
    EXPECT_EQ(dump.rfind("\"root\": 0}\n"), dump.size() - 11);
}

INSTANTIATE_TEST_SUITE_P(Files, LevelToolOnRealFile,
                         testing::Values("nist_worldgen_Cubicle.t3d", "nist_worldgen_hallway.t3d",
                                         "t3d2map_cave_test.t3d"));

// A 64 by 64 square in the file's plane z = 0. In the world it lies at height 0 with z from -64 to
// 0.
const std::string square = "Vertex +0,+0,+0\nVertex +0,+64,+0\nVertex +64,+64,+0\nVertex +64,+0,+0\n";

TEST(LevelTool, StatsCountSkipsAndMaterials) {
    // Six polygons: a good one, an invisible one, one with two vertices, one whose three vertices
    // lie on a line, a good one at height 10 without a Texture key, and one in a Group actor. The
    // fifth keeps the last name given, Brick.Old, which is cut at the dot to Brick, is unknown,
    // and falls back to the first material, rClfWl1a. Upper and lower case do not matter:
    // rclfflr1x counts as rClfFlr1x.
    const std::string file = writeLevel(
        "Begin Map\n"
        "Begin Polygon Texture=rclfflr1x\n" + square + "End Polygon\n"
        "Begin Polygon Flags=1\n" + square + "End Polygon\n"
        "Begin Polygon Texture=Brick.Old\nVertex +0,+0,+0\nVertex +1,+0,+0\nEnd Polygon\n"
        "Begin Polygon\nVertex +0,+0,+0\nVertex +1,+0,+0\nVertex +2,+0,+0\nEnd Polygon\n"
        "Begin Polygon\nVertex +0,+0,+10\nVertex +0,+64,+10\nVertex +64,+64,+10\nVertex +64,+0,+10\nEnd Polygon\n"
        "Begin Actor\nGroup=Hidden\nBegin Polygon\n" + square + "End Polygon\nEnd Actor\n"
        "End Map\n");
    std::string out;
    ASSERT_EQ(ppltool("level stats " + file, &out), 0);
    // The comparison starts after the lines that come before the counts, and the build time, which
    // differs between runs, is taken from the output itself. The two squares are parallel, so
    // neither splits the other and one hangs below the other: 2 nodes, depth 2.
    EXPECT_EQ(out.substr(out.find("polygons read")),
              "polygons read: 2\n"
              "polygons skipped: 4\n"
              "  invisible flag: 1\n"
              "  Group actor: 1\n"
              "  fewer than three vertices: 1\n"
              "  degenerate plane: 1\n"
              "materials used:\n"
              "  rClfWl1a: 1\n"
              "  rClfFlr1x: 1\n"
              "polygons before any Texture key (first material): 0\n"
              "names that fell back to the first material: 1\n"
              "  Brick: 1\n"
              "bounding box: min 0 0 -64 max 64 10 -0\n"
              "BSP nodes: 2\n"
              "pieces made by splits: 0\n"
              "tree depth: 2\n" +
                  out.substr(out.find("build time: ")));
}

TEST(LevelTool, DumpWritesTheTreeAsJson) {
    // A bare polygon without Begin Map is read too. The dump lists the vertices in the reverse of
    // the file's order, which makes them run counter-clockwise seen from the side the plane (0, 1,
    // 0) faces. TextureV +0,+1,+0 becomes (0, 0, -1) by the same change of axes as the vertices.
    const std::string file = writeLevel("Begin Polygon Texture=rClfPlr1 Flags=256\nOrigin +0,+0,+0\n"
                                        "TextureU +1,+0,+0\nTextureV +0,+1,+0\n" +
                                        square + "End Polygon\n");
    std::string out;
    ASSERT_EQ(ppltool("level dump " + file, &out), 0);
    // World z is the file's y negated, hence the negative zeros.
    EXPECT_EQ(out,
              "{\"polygons\": [\n"
              "  {\"vertices\": [[64, 0, -0], [64, 0, -64], [0, 0, -64], [0, 0, -0]], \"plane\": [0, 1, 0, -0], "
              "\"flags\": 17, \"texOrigin\": [0, 0, -0], \"texU\": [1, 0, -0], \"texV\": [0, 0, -1], "
              "\"texScaleU\": 0.0078125, \"texScaleV\": 0.00390625, \"material\": 2}\n"
              "],\n"
              "\"nodes\": [\n"
              "  {\"polygon\": 0, \"front\": -1, \"back\": -1}\n"
              "],\n"
              "\"root\": 0}\n");
}

TEST(LevelTool, EmptyLevel) {
    const std::string file = writeLevel("Begin Map\nEnd Map\n");
    std::string out;
    ASSERT_EQ(ppltool("level dump " + file, &out), 0);
    // An empty tree has root -1, the value that also marks an absent front or back child.
    EXPECT_EQ(out, "{\"polygons\": [],\n\"nodes\": [],\n\"root\": -1}\n");
    // Nothing to draw is no success for stats, which says what the file holds instead.
    ASSERT_EQ(ppltool("level stats " + file, &out), 1);
    EXPECT_NE(out.find("polygons read: 0\n"), std::string::npos);
    EXPECT_NE(out.find("bounding box: none\nBSP nodes: 0\n"), std::string::npos);
    std::string said;
    // The order of the redirections matters: stderr is pointed at the pipe first and only then is
    // stdout thrown away, so said holds the error message alone.
    ASSERT_EQ(testing_paths::runCommand(testing_paths::program("ppltool") + " level stats " + file + " 2>&1 >/dev/null", &said), 1);
    EXPECT_EQ(said, "ppltool level: " + file + " gives no polygon to draw; it holds no actor\n");
}

TEST(LevelTool, AFileOfLightsAndMeshesSaysWhatItHolds) {
    // The lights are still read and counted although the run ends with status 1; both streams are
    // merged to see the count and the closing message together. Actors are summed up by class, not
    // by name.
    const std::string file = writeLevel("Begin Map\nBegin Actor Class=Light Name=L\nEnd Actor\n"
                                        "Begin Actor Class=StaticMeshActor Name=M\nEnd Actor\n"
                                        "Begin Actor Class=Light Name=L2\nEnd Actor\nEnd Map\n");
    std::string out;
    ASSERT_EQ(testing_paths::runCommand(testing_paths::program("ppltool") + " level stats " + file + " 2>&1", &out), 1);
    EXPECT_NE(out.find("\nlights: 2 (left out: 0 of type none, 0 dark, 0 directional)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ppltool level: " + file + " gives no polygon to draw; it holds actors Light 2, StaticMeshActor 1\n"),
              std::string::npos)
        << out;
}

// A room with a pillar added in it, the builder brush, a light, a start and three textures.
const std::string editorMap = [] {
    // Writes one brush actor: a cube from lo to hi on every axis, six faces of four vertices with
    // the same texture. head must open the actor and end in a newline, as the CsgOper line has to
    // come before the brush; box closes everything it is given.
    auto box = [](const char* head, double lo, double hi, const char* texture) {
        std::string text = std::string(head) + "   Begin Brush Name=M\n   Begin PolyList\n";
        // All six faces are wound alike: the cross product of the first two edges points out of
        // the cube. Turning a single face round would break that, and the stats test expects no
        // brush that is open or inside out.
        const double corners[6][4][3] = {
            {{lo, lo, lo}, {lo, lo, hi}, {lo, hi, hi}, {lo, hi, lo}}, {{hi, hi, lo}, {hi, hi, hi}, {hi, lo, hi}, {hi, lo, lo}},
            {{lo, hi, lo}, {lo, hi, hi}, {hi, hi, hi}, {hi, hi, lo}}, {{hi, lo, lo}, {hi, lo, hi}, {lo, lo, hi}, {lo, lo, lo}},
            {{lo, hi, hi}, {lo, lo, hi}, {hi, lo, hi}, {hi, hi, hi}}, {{lo, lo, lo}, {lo, hi, lo}, {hi, hi, lo}, {hi, lo, lo}}};
        for (const auto& face : corners) {
            text += std::string("   Begin Polygon Texture=") + texture + "\n";
            for (const auto& c : face) {
                char line[100];
                // The sign is always written and the number padded with zeros to 13 characters: 32
                // gives +00032.000000, -512 gives -00512.000000.
                std::snprintf(line, sizeof line, "      Vertex %+013.6f,%+013.6f,%+013.6f\n", c[0], c[1], c[2]);
                text += line;
            }
            text += "   End Polygon\n";
        }
        return text + "   End PolyList\n   End Brush\nEnd Actor\n";
    };
    // The world starts solid: the subtracted cube from -512 to 512 is the room, and the added one
    // from -64 to 64 is the pillar standing free inside it. The builder brush, from -32 to 32, has
    // no CsgOper and must leave no face behind.
    return "Begin Map\n" + box("Begin Actor Class=Brush Name=Brush\n", -32, 32, "X.Builder") +
           box("Begin Actor Class=Brush Name=Brush1\n   CsgOper=CSG_Subtract\n", -512, 512, "Pkg.Walls.rClfWl1a") +
           box("Begin Actor Class=Brush Name=Brush2\n   CsgOper=CSG_Add\n", -64, 64, "Castle.Stone.GreyBlock") +
           "Begin Actor Class=Light Name=Light0\n   Location=(X=200.000000)\n   LightRadius=7\nEnd Actor\n"
           "Begin Actor Class=PlayerStart Name=PlayerStart0\n   Location=(X=-300.000000,Y=100.000000,Z=-400.000000)\n"
           "   Rotation=(Yaw=16384)\nEnd Actor\nEnd Map\n";
}();

TEST(LevelTool, StatsOfAnEditorsMap) {
    // Three brushes of six faces make 18 polygons, and without the builder's six 12 are read. The
    // pillar touches no wall, so CSG keeps all 12 whole. The start (-300, 100, -400) becomes
    // (-300, -400, -100) in the world. In an editor's map the texture's name is the part after the
    // last dot, GreyBlock for Castle.Stone.GreyBlock, whereas the plain list above keeps the part
    // before it.
    const std::string file = writeLevel(editorMap);
    std::string out;
    ASSERT_EQ(ppltool("level stats " + file, &out), 0) << out;
    // Cut off before the read time, which differs between runs.
    EXPECT_EQ(out.substr(0, out.find("read time: ")),
              "level: " + file + "\nformat: editor's map (Begin Map), the world starting solid\n");
    for (const char* line : {
             "\npolygons in brushes: 18\npolygons read: 12\npolygons skipped: 6\n  builder brush: 6\n",
             "\nbrushes: 1 add, 1 subtract, 0 semi-solid, 0 non-solid, 0 open or inside out (kept as sheets), 1 builder, "
             "0 intersect or deintersect, 0 movers\n",
             "\nCSG: 12 faces, 12 kept whole, 0 kept in part, 0 removed; 0 pieces made by cuts, 0 slivers left out\n",
             "\npolygons after CSG: 12 (12 drawn, 0 invisible, for collision only)\n",
             "\nlights: 1 (left out: 0 of type none, 0 dark, 0 directional)\n",
             "\nstart: the map's first PlayerStart, at -300 -400 -100, pitch 0 yaw 180 roll 0\n",
             "\ntextures used: 2: 0 from no texture folder, 1 the demo's materials, 1 found nowhere (drawn as a "
             "grid)\n  rClfWl1a: 6, the demo's material\n  GreyBlock: 6 (missing)\n1 texture found nowhere, drawn "
             "as a grid: GreyBlock\n",
             "\nbounding box: min -512 -512 -512 max 512 512 512\n", "\nBSP nodes: "})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\nin\n" << out;
}

// With a folder of images, a texture found there is drawn with it at its size; the others
// are the demo's or missing, named once.
TEST(LevelTool, StatsWithATextureFolder) {
    const std::string file = writeLevel(editorMap);
    const std::string dir = testing_paths::makeTempDir();
    // The file names differ from GreyBlock in case, so the lookup has to ignore it. The one with
    // Bump added must be taken as the height map and not as a second texture. convert is
    // ImageMagick's and has to be installed.
    ASSERT_EQ(testing_paths::runCommand("convert -size 64x32 xc:gray '" + dir + "/GREYBLOCK.tga' && convert -size "
                                        "64x32 xc:gray '" + dir + "/greyblockBump.png'"),
              0);
    std::string out;
    ASSERT_EQ(ppltool("level stats --textures " + dir + " " + file, &out), 0) << out;
    const std::string expected = "\ntextures used: 2: 1 from " + dir +
                                 ", 1 the demo's materials, 0 found nowhere (drawn as a grid)\n  rClfWl1a: 6, the "
                                 "demo's material\n  GreyBlock: 6, " + dir + "/GREYBLOCK.tga, 64 x 32, height map " +
                                 dir + "/greyblockBump.png\nbounding box: ";
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\nin\n" << out;
    // A texture folder that does not exist is reported but does not fail the run: the level can
    // still be read, so the status stays 0.
    EXPECT_EQ(testing_paths::runCommand(testing_paths::program("ppltool") + " level stats --textures " + dir +
                                            "/none " + file + " 2>&1",
                                        &out),
              0);
    EXPECT_NE(out.find("ppltool level: cannot use the texture folder " + dir + "/none: no such folder\n"),
              std::string::npos)
        << out;
    // Only stats is given a texture folder here; for dump the option is a wrong command line,
    // hence status 2.
    EXPECT_EQ(ppltool("level dump --textures " + dir + " " + file, &out), 2) << out;
    std::filesystem::remove_all(dir);
}

TEST(LevelTool, TourWritesACameraPathTheDemoReads) {
    const std::string file = writeLevel(editorMap);
    const std::string path = testing_paths::makeTempDir() + "/level.t3d.pth";
    std::string out;
    // The path is written by one command and read back by another, and both must name the same
    // number of keys. The single lit place comes from the map's only light.
    ASSERT_EQ(ppltool("level tour " + file + " " + path, &out), 0) << out;
    EXPECT_EQ(out.rfind("tour: ", 0), 0u) << out;
    EXPECT_NE(out.find(" keys, 1 lit places (0 lights seen from nowhere the camera can go), from the map's first "
                       "PlayerStart"),
              std::string::npos)
        << out;
    std::string keys;
    ASSERT_EQ(ppltool("path info " + path, &keys), 0);
    const int count = std::atoi(keys.c_str() + keys.find("keys: ") + 6);
    EXPECT_GE(count, 2);
    EXPECT_NE(out.find("tour: " + std::to_string(count) + " keys"), std::string::npos) << out;
    // Leaving out the output file is a wrong command line, status 2; a file that cannot be created
    // is a failure of the work, status 1.
    EXPECT_EQ(ppltool("level tour " + file), 2);
    EXPECT_EQ(ppltool("level tour " + file + " /nonexistent/dir/x.pth"), 1);
}

TEST(LevelTool, Utf16MapsReadAsUtf8Ones) {
    // The two bytes are the little-endian UTF-16 byte order mark. Each character then takes two
    // bytes, the second one zero, which is right because the map is plain ASCII. The zeros survive
    // because std::string and the stream go by length, not by a terminator.
    std::string bytes = "\xFF\xFE";
    for (char c : editorMap) {
        bytes += c;
        bytes += '\0';
    }
    const std::string file = writeLevel(bytes);
    std::string out;
    ASSERT_EQ(ppltool("level stats " + file, &out), 0) << out;
    EXPECT_NE(out.find("format: editor's map (Begin Map), the world starting solid, read from UTF-16\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\npolygons after CSG: 12 "), std::string::npos) << out;
}

TEST(LevelTool, LargeListsChooseAmongFewUnlessExact) {
    // 9,000 floor tiles on three storeys (the reader takes signed numbers only): the first list
    // is over the limit, the storeys below it.
    std::string text = "Begin Map\n";
    for (int i = 0; i < 9000; ++i) {
        // 100 tiles in a row, 30 rows and 3,000 tiles to a storey. Tile 4250 is in column 50, row
        // 12 of the second storey: x = 3200, y = 768, z = 256. No two tiles overlap.
        const int x = (i % 100) * 64, y = (i / 100 % 30) * 64, z = (i / 3000) * 256;
        char polygon[200];
        std::snprintf(polygon, sizeof polygon,
                      "Begin Polygon\nVertex %+d,%+d,%+d\nVertex %+d,%+d,%+d\nVertex %+d,%+d,%+d\nVertex %+d,%+d,%+d\nEnd Polygon\n",
                      x, y, z, x + 64, y, z, x + 64, y + 64, z, x, y + 64, z);
        text += polygon;
    }
    const std::string file = writeLevel(text + "End Map\n");
    std::string help, bounded, exact;
    ASSERT_EQ(ppltool("level --help", &help), 0);
    EXPECT_NE(help.find("A list of more than\n8192 polygons"), std::string::npos) << help;
    ASSERT_EQ(ppltool("level stats " + file, &bounded), 0);
    // Only the first list, with 9,000 polygons, is over 8,192. Once it is divided the rest are
    // below the limit, so the shortcut is taken once.
    EXPECT_NE(bounded.find("\nsplitters chosen among 256 candidates (lists over 8192 polygons): 1\n"), std::string::npos)
        << bounded;
    ASSERT_EQ(ppltool("level stats --exact " + file, &exact), 0);
    // --exact raises the limit to the largest 64-bit number, which no list can exceed, so every
    // splitter is chosen from the full list. The tiles cut none of each other, which leaves one
    // node for each of the 9,000.
    EXPECT_NE(exact.find("\nsplitters chosen among 256 candidates (lists over 18446744073709551615 polygons): 0\n"),
              std::string::npos)
        << exact;
    EXPECT_NE(exact.find("\nBSP nodes: 9000\n"), std::string::npos) << exact;
}

// A file that cannot be read is named with the reason, the system's or what it is.
TEST(LevelTool, AFileThatCannotBeReadIsNamedWithTheReason) {
    const std::string dir = testing_paths::makeTempDir();
    const std::string fifo = dir + "/fifo.t3d";
    // Opening a FIFO for reading normally waits for a writer, and none comes here. The tool has to
    // look at the kind of file before it reads, or this test would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string file;
        std::string said;
    } cases[] = {
        {dir + "/missing.t3d", "cannot read " + dir + "/missing.t3d: No such file or directory"},
        {dir, "cannot read " + dir + ": it is a folder"},
        {fifo, "cannot read " + fifo + ": it is not a regular file"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(testing_paths::runCommand(testing_paths::program("ppltool") + " level stats " + c.file + " 2>&1", &out),
                  1);
        // The whole output of both streams is compared, so nothing may be printed besides the one
        // line with the reason.
        EXPECT_EQ(out, "ppltool level: " + c.said + "\n");
    }
}

// What follows the program's name on the command line, and the exit status expected for it. Calls
// that succeed are in the table as well.
struct BadCall {
    const char* arguments;
    int status;
};

class LevelToolErrors : public testing::TestWithParam<BadCall> {};

TEST_P(LevelToolErrors, FailWithStatus) { EXPECT_EQ(ppltool(GetParam().arguments), GetParam().status); }

// Status 0 is for help, 2 for a command line that cannot be understood and 1 for a file that
// cannot be used. "level list" gives 2 because the subcommand is unknown, whether or not its file
// exists, while /tmp gives 1 because it is a folder.
INSTANTIATE_TEST_SUITE_P(Cases, LevelToolErrors,
                         testing::Values(BadCall{"level --help", 0}, BadCall{"level stats --help", 0},
                                         BadCall{"level", 2}, BadCall{"level stats", 2},
                                         BadCall{"level list /tmp/x.t3d", 2}, BadCall{"level stats a b", 2},
                                         BadCall{"level stats --frobnicate x.t3d", 2},
                                         BadCall{"level stats /nonexistent.t3d", 1},
                                         BadCall{"level dump /nonexistent.t3d", 1}, BadCall{"level stats /tmp", 1}));

}  // namespace
