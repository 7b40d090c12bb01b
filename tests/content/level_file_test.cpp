// The level's T3D text: the writer's conversion on a small model, and the shipped file's
// syntax in the forms the reader needs.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "content/level_faces.h"
#include "content/level_file.h"
#include "content/level_writer.h"

namespace {

// Compares the writer's text for two hand-made brushes with a complete literal, then scans the
// generated level file as plain lines. The bytes of makeLevelFile() become one string, which the
// two scanning tests split at newlines. The first matches each line against four patterns and
// tracks open blocks on a stack; the second watches where the actor properties stand. No test runs
// the reader itself, so what the reader needs is stated here as patterns and as an order of lines.
std::string shippedLevel() {
    const std::vector<uint8_t> bytes = makeLevelFile();
    return {bytes.begin(), bytes.end()};
}

// A point (x, y, z) is written as (x, -z, y) after the location is taken off. The last corner (64,
// -100, 0) less (0, 0, 256) is (64, -100, -256), which comes out first as +64, +256, -100.
// Directions such as the normal are turned the same way but not shifted.
TEST(LevelWriter, WritesZUpCornersReversedRelativeToTheLocation) {
    LevelBrush brush;
    brush.name = "Test";
    brush.location = {0, 0, 256};
    brush.faces.push_back(makeFace({{0, -100, 0}, {0, -100, 64}, {64, -100, 64}, {64, -100, 0}}, {0, 1, 0},
                                   {surface::Brick}, floorFrame(-100)));
    // This brush has a group and no location, the first the reverse: an empty group and a zero
    // location write no line at all. Its two flags are merged into one decimal number, 4194304 +
    // 256 = 4194560.
    LevelBrush sketch;
    sketch.name = "Sketch";
    sketch.group = "Sketches";
    sketch.faces.push_back(makeFace({{-1.5, 2, 3}, {-1.5, 2, -3}, {-1.5, -2, -3}}, {-1, 0, 0},
                                    {surface::Lamp, LevelFlagUnlit | LevelFlagTwoSided}, ceilingFrame(0)));
    const std::string expected =
        "Begin Map\n"
        "Begin Actor Class=Brush Name=Brush0\n"
        "    Tag=Test\n"
        "    Location=(Y=-256.000000)\n"
        "    Begin Brush Name=Model0\n"
        "       Begin PolyList\n"
        "          Begin Polygon Texture=rClfFlr1x Flags=0\n"
        "             Origin   +00000.000000,+00256.000000,-00100.000000\n"
        "             Normal   +00000.000000,+00000.000000,+00001.000000\n"
        "             TextureU +00001.000000,+00000.000000,+00000.000000\n"
        "             TextureV +00000.000000,+00001.000000,+00000.000000\n"
        "             Vertex   +00064.000000,+00256.000000,-00100.000000\n"
        "             Vertex   +00064.000000,+00192.000000,-00100.000000\n"
        "             Vertex   +00000.000000,+00192.000000,-00100.000000\n"
        "             Vertex   +00000.000000,+00256.000000,-00100.000000\n"
        "          End Polygon\n"
        "       End PolyList\n"
        "    End Brush\n"
        "End Actor\n"
        "Begin Actor Class=Brush Name=Brush1\n"
        "    Tag=Sketch\n"
        "    Group=\"Sketches\"\n"
        "    Begin Brush Name=Model1\n"
        "       Begin PolyList\n"
        "          Begin Polygon Texture=rnd_lite1 Flags=4194560\n"
        "             Origin   +00000.000000,+00000.000000,+00000.000000\n"
        "             Normal   -00001.000000,+00000.000000,+00000.000000\n"
        "             TextureU +00001.000000,+00000.000000,+00000.000000\n"
        "             TextureV +00000.000000,-00001.000000,+00000.000000\n"
        "             Vertex   -00001.500000,+00003.000000,-00002.000000\n"
        "             Vertex   -00001.500000,+00003.000000,+00002.000000\n"
        "             Vertex   -00001.500000,-00003.000000,+00002.000000\n"
        "          End Polygon\n"
        "       End PolyList\n"
        "    End Brush\n"
        "End Actor\n"
        "End Map\n";
    EXPECT_EQ(writeLevelText({{brush, sketch}}), expected);
}

TEST(LevelFile, EveryLineHasAFormTheReaderTakes) {
    // The pattern fixes the width: a sign, five digits and six decimals, three times over.
    const std::regex vector(R"( +(Origin|Normal|TextureU|TextureV|Vertex) +([+-]\d{5}\.\d{6},){2}[+-]\d{5}\.\d{6})");
    const std::regex polygon(R"( +Begin Polygon Texture=\w+ Flags=\d+)");
    const std::regex block(R"( *(Begin|End) (Map|Actor|Brush|PolyList|Polygon)( Class=Brush)?( Name=\w+)?)");
    const std::regex property(R"( +(Tag=\w+|Group="\w+"|Location=\((X|Y|Z)=-?\d+\.\d{6}(,(X|Y|Z)=-?\d+\.\d{6})*\)))");
    std::istringstream lines(shippedLevel());
    std::vector<std::string> open;
    // The match covers the whole line, so an empty line or a stray carriage return fails too.
    for (std::string line; std::getline(lines, line);) {
        const bool known = std::regex_match(line, vector) || std::regex_match(line, polygon) ||
                           std::regex_match(line, block) || std::regex_match(line, property);
        ASSERT_TRUE(known) << line;
        std::istringstream words(line);
        std::string keyword, type;
        // On "Begin Actor Class=Brush" the second word is Actor, so that is what goes on the
        // stack.
        words >> keyword >> type;
        if (keyword == "Begin") open.push_back(type);
        if (keyword == "End") {
            // Must stop the test here, since back() and pop_back() on an empty vector are
            // undefined.
            ASSERT_FALSE(open.empty()) << line;
            EXPECT_EQ(open.back(), type);
            open.pop_back();
        }
    }
    // Anything left is a block that was begun but not ended.
    EXPECT_TRUE(open.empty());
}

TEST(LevelFile, ActorPropertiesStandBeforeTheirBrush) {
    // The reader applies Group and Location only to the polygons that follow them.
    std::istringstream lines(shippedLevel());
    int groups = 0, locations = 0;
    bool inBrush = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Begin Brush") != std::string::npos) inBrush = true;
        // Cleared at the actor's end and not at "End Brush", so a property between the two is
        // still reported as late.
        if (line.find("End Actor") != std::string::npos) inBrush = false;
        const bool isGroup = line.find("Group=") != std::string::npos;
        const bool isLocation = line.find("Location=") != std::string::npos;
        groups += isGroup;
        locations += isLocation;
        if (isGroup || isLocation) {
            EXPECT_FALSE(inBrush) << line;
        }
    }
    // The exact counts also show that the check above has met both properties.
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(locations, 1);
}

}  // namespace
