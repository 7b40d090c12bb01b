// ppltool capture as a user runs it: the golden views, the same file every time, lights that
// move with --time, other maps, and the proof that the golden comparison rejects broken
// pictures: a dropped pass, a wrong blend, a flipped texture, a moved camera.

#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/support/golden_pictures.h"
#include "tests/support/run_directory.h"
#include "tests/support/test_paths.h"
#include "tests/tools/repeated_tour.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1;
    std::string output;  // standard output and standard error
};

ToolRun ppltool(const std::string& environment, const std::string& arguments) {
    ToolRun run;
    run.status = testing_paths::runCommand(
        (environment.empty() ? "" : "env " + environment + " ") + "'" + testing_paths::program("ppltool") + "' " +
            arguments + " 2>&1",
        &run.output);
    return run;
}

std::string generatedRun() { return testing_paths::binaryDir() + "/out/run"; }

std::string picturePath(const std::string& name) {
    const std::string dir = testing_paths::binaryDir() + "/test-pictures";
    fs::create_directories(dir);
    return dir + "/capture-" + name + ".png";
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Captures a golden view (from another run directory, or with other arguments first, when
// given: a later option wins) and reads the picture back.
golden::Picture capture(const golden::View& view, const std::string& name, const std::string& runDirectory,
                        const std::string& moreArguments = {}) {
    const std::string out = picturePath(name);
    fs::remove(out);
    const ToolRun run =
        ppltool(view.environment, "capture --run-dir '" + runDirectory + "' " + view.arguments + " " + moreArguments +
                                      " '" + out + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    return golden::readPicture(out);
}

class Golden : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const std::vector<golden::View> list = golden::views();
        const golden::View* found = golden::findView(list, GetParam());
        ASSERT_TRUE(found) << GetParam() << " is not in tests/golden/views.txt";
        view = *found;
        reference = golden::readPicture(view.reference());
        ASSERT_FALSE(reference.empty()) << "cannot read " << view.reference();
        ASSERT_LE(reference.width * reference.height, 320 * 240) << "references stay small";
    }
    golden::View view;
    golden::Picture reference;
};

TEST_P(Golden, TheCaptureMatchesTheReference) {
    const golden::Picture picture = capture(view, view.name, generatedRun());
    ASSERT_FALSE(picture.empty());
    const golden::Difference d = golden::compare(picture, reference);
    EXPECT_TRUE(golden::matches(d)) << golden::describe(d) << "\nregenerate on purpose with scripts/update-golden.sh";
}

// What the comparison lets through: rounding. What it rejects, derived from the reference:
// the whole view mirrored (a flipped picture), and the colour pass blended without its
// doubling (destination colour times zero in place of times the source colour: exactly half
// of every channel).
TEST_P(Golden, TheComparisonAllowsRoundingAndRejectsDerivedFaults) {
    golden::Picture rounded = reference;
    for (size_t i = 0; i < rounded.rgb.size(); ++i) {
        const int step = int(i * 7919 % 3) - 1;  // -1, 0 or +1 on every channel
        rounded.rgb[i] = uint8_t(std::clamp(int(rounded.rgb[i]) + step, 0, 255));
    }
    EXPECT_TRUE(golden::matches(golden::compare(rounded, reference)));
    for (const auto& [fault, picture] : {std::pair{"mirrored", golden::mirrored(reference)},
                                         std::pair{"colour pass without doubling", golden::scaled(reference, 0.5)}}) {
        const golden::Difference d = golden::compare(picture, reference);
        EXPECT_FALSE(golden::matches(d)) << fault << ": " << golden::describe(d);
    }
}

// The camera one degree off, drawn for real.
TEST_P(Golden, TheComparisonRejectsACameraTurnedByADegree) {
    std::istringstream words(view.arguments);
    int key = -1;
    for (std::string word; words >> word;)
        if (word == "--key") words >> key;
    ASSERT_GE(key, 0) << view.arguments;
    // Appended piece by piece: GCC 12 takes a chain of "..." + string for overlapping copies.
    std::string command = "'";
    command.append(testing_paths::program("ppltool")).append("' path dump '").append(generatedRun()).append("/path.pth'");
    std::string dump;
    testing_paths::runCommand(command, &dump);
    std::istringstream lines(dump);
    std::string line;
    for (int i = 0; i <= key + 1; ++i) std::getline(lines, line);  // after the count line
    std::istringstream fields(line);
    int index = -1;
    double pose[6] = {};
    fields >> index >> pose[0] >> pose[1] >> pose[2] >> pose[3] >> pose[4] >> pose[5];
    ASSERT_EQ(index, key) << dump;
    std::ostringstream turned;
    turned << "--pose " << pose[0] << "," << pose[1] << "," << pose[2] << "," << pose[3] << "," << pose[4] + 1 << ","
           << pose[5];
    // The view's --key gives way to the pose: the key is dropped from the arguments.
    golden::View posed = view;
    posed.arguments.replace(posed.arguments.find("--key"), 6 + std::to_string(key).size(), "");
    const golden::Picture picture = capture(posed, view.name + "-turned", generatedRun(), turned.str());
    const golden::Difference d = golden::compare(picture, reference);
    EXPECT_FALSE(golden::matches(d)) << golden::describe(d);
}

INSTANTIATE_TEST_SUITE_P(Views, Golden, testing::ValuesIn(golden::viewNames()),
                         [](const auto& row) {
                             std::string name = row.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

const golden::View& viewNamed(const std::string& name) {
    static const std::vector<golden::View> list = golden::views();
    static const golden::View none;
    const golden::View* view = golden::findView(list, name);
    EXPECT_TRUE(view) << name;
    return view ? *view : none;
}

// The coronas' additive pass missing, drawn for real: demo.ini turns them off.
TEST(GoldenFaults, TheCoronaViewWithoutItsCoronasIsRejected) {
    const golden::View& view = viewNamed("coronas");
    RunDirectory files("Coronas = False\n");
    ASSERT_TRUE(files.ok()) << files.error();
    const golden::Picture picture = capture(view, "coronas-off", files.run());
    const golden::Difference d = golden::compare(picture, golden::readPicture(view.reference()));
    EXPECT_FALSE(golden::matches(d)) << golden::describe(d);
}

// Flips a DXT1 file's levels upside down without touching a colour: block rows reversed, and
// the rows of index bytes inside each block (only the rows a level has, below 4 texels).
void flipDxt1Vertically(std::string& dds, uint32_t width, uint32_t height) {
    for (size_t offset = 128;;) {
        const uint32_t across = std::max(1u, (width + 3) / 4), down = std::max(1u, (height + 3) / 4);
        const size_t rowBytes = size_t(across) * 8, levelBytes = rowBytes * down;
        if (offset + levelBytes > dds.size()) return;
        std::string level = dds.substr(offset, levelBytes);
        for (uint32_t r = 0; r < down; ++r)
            for (uint32_t b = 0; b < across; ++b) {
                char* block = &level[size_t(down - 1 - r) * rowBytes + b * 8];
                std::copy_n(&dds[offset + r * rowBytes + b * 8], 8, block);
                std::reverse(block + 4, block + 4 + std::min(4u, height));
            }
        dds.replace(offset, levelBytes, level);
        offset += levelBytes;
        if (width == 1 && height == 1) return;
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
}

// A texture read upside down, drawn for real: the floor's stones flipped.
TEST(GoldenFaults, AFlippedFloorTextureIsRejected) {
    const golden::View& view = viewNamed("fragment-shader");
    RunDirectory files;
    ASSERT_TRUE(files.ok()) << files.error();
    std::string dds = bytesOf(files.file("Textures/Fieldstone.dds"));
    ASSERT_GT(dds.size(), 128u + 256 * 256 / 2);
    const std::string original = dds;
    flipDxt1Vertically(dds, 256, 256);
    ASSERT_NE(dds, original);
    std::string twice = dds;
    flipDxt1Vertically(twice, 256, 256);
    ASSERT_EQ(twice, original) << "the flip only moves texels";
    files.write("Textures/Fieldstone.dds", dds);
    const golden::Picture picture = capture(view, "flipped-floor", files.run());
    const golden::Difference d = golden::compare(picture, golden::readPicture(view.reference()));
    EXPECT_FALSE(golden::matches(d)) << golden::describe(d);
}

// The specular program's view drawn by the texture-environment path: another formula.
TEST(GoldenFaults, TheOtherLightingPathIsRejected) {
    golden::View view = viewNamed("fragment-shader");
    const size_t path = view.arguments.find("--lighting fragment_shader");
    ASSERT_NE(path, std::string::npos) << view.arguments;
    view.arguments.replace(path, std::strlen("--lighting fragment_shader"), "--lighting texture_env");
    const golden::Picture picture = capture(view, "fragment-shader-view-on-texture-environment", generatedRun());
    const golden::Difference d = golden::compare(picture, golden::readPicture(view.reference()));
    EXPECT_FALSE(golden::matches(d)) << golden::describe(d);
}

// The full GLSL path draws another picture than the faithful paths' views, and they another
// than its own: every surface lit, not only the highlights.
TEST(GoldenFaults, TheFullGlslPathAndTheFaithfulViewsRejectEachOther) {
    for (const auto& [viewName, otherPath] : {std::pair{"fragment-shader", "glsl_full"},
                                              std::pair{"glsl-full", "glsl"},
                                              std::pair{"glsl-full", "fragment_shader"}}) {
        SCOPED_TRACE(std::string(viewName) + " drawn by " + otherPath);
        golden::View view = viewNamed(viewName);
        const size_t at = view.arguments.find("--lighting ");
        ASSERT_NE(at, std::string::npos) << view.arguments;
        view.arguments.replace(at, view.arguments.find(' ', at + 11) - at, std::string("--lighting ") + otherPath);
        const golden::Picture picture = capture(view, std::string(viewName) + "-view-on-" + otherPath, generatedRun());
        const golden::Difference d = golden::compare(picture, golden::readPicture(view.reference()));
        EXPECT_FALSE(golden::matches(d)) << golden::describe(d);
    }
}

// A forced path is the same path auto takes. Mesa always offers GLSL, so auto takes glsl,
// which without the fragment shader draws the texture environment's picture: within the
// rounding of the colour buffer between the combiner path's passes.
TEST(Capture, ForcingAPathDrawsWhatAutoDrawsWhenItTakesIt) {
    const std::string forced = picturePath("forced-glsl"), automatic = picturePath("auto-glsl");
    const std::string view = "capture --key 0 --time 1 --size 160x120 ";
    ASSERT_EQ(ppltool("", view + "--lighting glsl '" + forced + "'").status, 0);
    const ToolRun run = ppltool("", view + "'" + automatic + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("lighting path glsl (GLSL programs linked"), std::string::npos) << run.output;
    const golden::Picture a = golden::readPicture(forced), b = golden::readPicture(automatic);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a.rgb == b.rgb) << golden::describe(golden::compare(a, b));

    const std::string environment = picturePath("forced-texture-env"), hidden = picturePath("hidden-fragment-shader");
    ASSERT_EQ(ppltool("", view + "--lighting texture-env '" + environment + "'").status, 0);
    const ToolRun withoutProgram = ppltool("MESA_EXTENSION_OVERRIDE=-GL_ATI_fragment_shader", view + "'" + hidden + "'");
    ASSERT_EQ(withoutProgram.status, 0) << withoutProgram.output;
    EXPECT_NE(withoutProgram.output.find("lighting path glsl (GLSL programs linked"), std::string::npos)
        << withoutProgram.output;
    const golden::Difference d = golden::compare(golden::readPicture(environment), golden::readPicture(hidden));
    EXPECT_LE(d.largest, 2) << golden::describe(d);
}

TEST(Capture, TwiceGivesTheSameFile) {
    const std::string first = picturePath("twice-1"), second = picturePath("twice-2");
    for (const std::string& out : {first, second}) {
        const ToolRun run = ppltool("", "capture --key 3 --time 2.5 --size 160x120 '" + out + "'");
        ASSERT_EQ(run.status, 0) << run.output;
    }
    const std::string bytes = bytesOf(first);
    EXPECT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes, bytesOf(second));
}

TEST(Capture, TheLightsMoveBetweenTime0And3) {
    const std::string early = picturePath("time-0"), late = picturePath("time-3");
    ASSERT_EQ(ppltool("", "capture --key 0 --time 0 --size 160x120 '" + early + "'").status, 0);
    ASSERT_EQ(ppltool("", "capture --key 0 --time 3 --size 160x120 '" + late + "'").status, 0);
    const golden::Difference d = golden::compare(golden::readPicture(early), golden::readPicture(late));
    EXPECT_GT(d.differentShare, 0.05) << golden::describe(d);
}

// The contact sheet's tiles are the keys' own captures at their tour times, apart from the
// number in each tile's corner.
TEST(Capture, TheSheetTilesEveryKeyAsItsOwnCaptureShowsIt) {
    const std::string sheetFile = picturePath("sheet");
    const ToolRun run = ppltool("", "capture --size 64x48 --sheet '" + sheetFile + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const golden::Picture sheet = golden::readPicture(sheetFile);
    ASSERT_EQ(sheet.width, 8 * 64);
    ASSERT_EQ(sheet.height, 5 * 48);  // the 40 keys, eight to a row
    for (int key : {0, 21, 39}) {
        const std::string out = picturePath("sheet-key-" + std::to_string(key));
        const ToolRun one = ppltool("", "capture --size 64x48 --key " + std::to_string(key) + " --time " +
                                            std::to_string(2 * key) + " '" + out + "'");
        ASSERT_EQ(one.status, 0) << one.output;
        const golden::Picture tile = golden::readPicture(out);
        ASSERT_EQ(tile.width * tile.height, 64 * 48);
        int differing = 0, label = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const size_t at = (size_t(y) * 64 + size_t(x)) * 3;
                const size_t inSheet = ((size_t(key / 8 * 48 + y) * size_t(sheet.width)) + size_t(key % 8 * 64 + x)) * 3;
                const bool same = std::equal(&tile.rgb[at], &tile.rgb[at] + 3, &sheet.rgb[inSheet]);
                if (x < 16 && y < 8) label += !same;
                else differing += !same;
            }
        EXPECT_EQ(differing, 0) << "key " << key;
        EXPECT_GT(label, 0) << "key " << key << " has its number";
    }
}

// 41 keys: five full rows and a sixth with one tile, the rest of that row black. (A row
// count rounded down would have no room for key 40.)
TEST(Capture, ASheetOfKeysThatDoNotFillTheLastRowEndsInAShortRow) {
    RunDirectory files;
    ASSERT_TRUE(files.ok()) << files.error();
    ASSERT_TRUE(writeRepeatedTour(files, 41));
    constexpr int W = 32, H = 24;
    const std::string sheetFile = picturePath("sheet-41");
    const ToolRun run = ppltool("", "capture --run-dir '" + files.run() + "' --size 32x24 --sheet '" + sheetFile + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("41 keys, 256 x 144"), std::string::npos) << run.output;
    const golden::Picture sheet = golden::readPicture(sheetFile);
    ASSERT_EQ(sheet.width, 8 * W);
    ASSERT_EQ(sheet.height, 6 * H);

    // Key 40, the first key again, at its own tour time.
    const std::string out = picturePath("sheet-41-key-40");
    const ToolRun one =
        ppltool("", "capture --run-dir '" + files.run() + "' --size 32x24 --key 40 --time 80 '" + out + "'");
    ASSERT_EQ(one.status, 0) << one.output;
    const golden::Picture tile = golden::readPicture(out);
    ASSERT_EQ(tile.width * tile.height, W * H);
    int differing = 0, lit = 0, blankNotBlack = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < sheet.width; ++x) {
            const uint8_t* inSheet = &sheet.rgb[(size_t(5 * H + y) * size_t(sheet.width) + size_t(x)) * 3];
            if (x >= W) {
                blankNotBlack += inSheet[0] || inSheet[1] || inSheet[2];
                continue;
            }
            const uint8_t* own = &tile.rgb[(size_t(y) * W + size_t(x)) * 3];
            lit += own[0] + own[1] + own[2] > 24;
            // The number in the corner (a quarter of the width, a sixth of the height) aside.
            if (x >= W / 4 || y >= H / 6) differing += !std::equal(own, own + 3, inSheet);
        }
    EXPECT_EQ(differing, 0) << "key 40's tile is its own capture";
    EXPECT_GT(lit, W * H / 5) << "a lit view, not a black one";
    EXPECT_EQ(blankNotBlack, 0) << "the rest of the last row is black";
}

struct RefusedSheet {
    const char* name;
    int keys;
    std::string size;     // empty: the default tile, 320 x 240
    std::string message;  // what it says
};

class CaptureRefusedSheet : public testing::TestWithParam<RefusedSheet> {};

// A sheet beyond 16384 pixels a side is refused before anything is drawn or allocated: the
// 100,000 keys of a long recording in 320 x 240 tiles would ask for 23 GB. The limit on the
// address space turns such an allocation into a failure rather than the machine's memory.
TEST_P(CaptureRefusedSheet, ASheetTooLargeIsRefusedSayingWhy) {
    const RefusedSheet& c = GetParam();
    RunDirectory files;
    ASSERT_TRUE(files.ok()) << files.error();
    ASSERT_TRUE(writeRepeatedTour(files, c.keys));
    const std::string out = files.file("sheet.png");
    std::string output;
    const int status = testing_paths::runCommand(
        "/bin/sh -c 'ulimit -v 4000000 && exec \"$0\" \"$@\"' '" + testing_paths::program("ppltool") +
            "' capture --run-dir '" + files.run() + "' " + (c.size.empty() ? "" : "--size " + c.size + " ") +
            "--sheet '" + out + "' 2>&1",
        &output);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("ppltool capture: " + c.message), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(out));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(files.file(""))) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Textures", "run"})) << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureRefusedSheet,
    testing::Values(RefusedSheet{"longRecording", 100000, "",
                                 "a sheet of 100000 keys in tiles of 320 x 240 would be 2560 x 3000000 pixels, more "
                                 "than the 16384 a side may have: take a smaller --size"},
                    // 1366 rows of 12: one row past the limit.
                    RefusedSheet{"oneRowTooMany", 8 * 1365 + 1, "16x12",
                                 "a sheet of 10921 keys in tiles of 16 x 12 would be 128 x 16392 pixels"}),
    [](const auto& row) { return std::string(row.param.name); });

double litShare(const golden::Picture& picture) {
    size_t lit = 0;
    for (size_t i = 0; i < picture.rgb.size(); i += 3)
        lit += picture.rgb[i] + picture.rgb[i + 1] + picture.rgb[i + 2] > 24;
    return double(lit) / double(picture.rgb.size() / 3);
}

// A third-party map: the tour lies outside it, so the camera stands at its middle.
// An editor's map from the public domain, with one light and no player start: the first
// picture is from that light, lit by it; with no path of its own a tour is made, which --key
// and --sheet take.
TEST(Capture, AnotherMapFromItsStartAndItsTour) {
    const std::string map = testing_paths::testdata("t3d/nist_worldgen_hallway.t3d");
    const std::string out = picturePath("level-hallway");
    const ToolRun run = ppltool("", "capture --level '" + map + "' --time 1 --size 160x120 '" + out + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("ppltool capture: the camera starts at the map's first light\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("camera 0,128,-0,0,0,0"), std::string::npos) << "the light's place: " << run.output;
    EXPECT_NE(run.output.find("ppltool capture: 3 textures found nowhere, drawn as a grid: M_Tiles_55, M_Slate_57, "
                              "MAT_Metal_12\n"),
              std::string::npos)
        << run.output;
    const golden::Picture picture = golden::readPicture(out);
    ASSERT_FALSE(picture.empty());
    EXPECT_GT(litShare(picture), 0.3) << "the hall's walls, lit by its light";

    const ToolRun keyed = ppltool("", "capture --level '" + map + "' --key 3 --size 16x16 '" + out + "'");
    EXPECT_EQ(keyed.status, 0) << keyed.output;
    const size_t keys = run.output.find("a tour of ");
    ASSERT_NE(keys, std::string::npos) << run.output;
    const int tourKeys = std::atoi(run.output.c_str() + keys + 10);
    ASSERT_GT(tourKeys, 3);

    const std::string sheet = picturePath("level-hallway-sheet");
    const ToolRun sheeted = ppltool("", "capture --level '" + map + "' --size 40x30 --sheet '" + sheet + "'");
    ASSERT_EQ(sheeted.status, 0) << sheeted.output;
    EXPECT_NE(sheeted.output.find("capture: " + sheet + ", " + std::to_string(tourKeys) + " keys, 320 x " +
                                  std::to_string((tourKeys + 7) / 8 * 30)),
              std::string::npos)
        << sheeted.output;
    const golden::Picture tiles = golden::readPicture(sheet);
    ASSERT_FALSE(tiles.empty());
    EXPECT_GT(litShare(tiles), 0.1) << "the tour's keys, lit";

    const ToolRun stray = ppltool("", "capture --textures /tmp '" + out + "'");
    EXPECT_EQ(stray.status, 2);
    EXPECT_NE(stray.output.find("--textures is for another map's textures: give --level too"), std::string::npos)
        << stray.output;
}

// Width = Height = 16384 asked for a frame of gigabytes: the size is cut to the largest a
// side may have, and the warning names the setting. Files the scene cannot use are named.
TEST(Capture, SettingsBroughtWithinBoundsAndMissingFilesAreNamed) {
    RunDirectory files("Width = 16384\nHeight = 16384\n");
    ASSERT_TRUE(files.ok()) << files.error();
    files.remove("Textures/metalBump.png");
    const std::string out = files.file("small.png");
    const ToolRun run = ppltool("", "capture --run-dir '" + files.run() + "' --size 16x16 '" + out + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    for (const std::string& line :
         {std::string("ppltool capture: demo.ini: Width = 16384 is more than the 8192 pixels a side may have: using 8192\n"),
          std::string("ppltool capture: demo.ini: Height = 16384 is more than the 8192 pixels a side may have: using 8192\n"),
          "ppltool capture: cannot use the texture " + files.run() +
              "/../Textures/metalBump.png: No such file or directory\n"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "missing from:\n" << run.output;
}

// A limit on file sizes (ulimit -f) would end the program by SIGXFSZ in the middle of the
// save: it is a write error like any other, the old file kept and no temporary left.
TEST(Capture, AFileSizeLimitIsAClearErrorThatKeepsTheOldFile) {
    const std::string dir = testing_paths::makeTempDir();
    const std::string out = dir + "/out.png";
    std::ofstream(out) << "the old picture";
    std::string output;
    // 8 blocks of 512 bytes: less than any picture of the scene.
    const int status = testing_paths::runCommand("/bin/sh -c 'ulimit -f 8 && exec \"$0\" \"$@\"' '" +
                                                     testing_paths::program("ppltool") + "' capture --size 160x120 '" +
                                                     out + "' 2>&1",
                                                 &output);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("ppltool capture: cannot write " + out + ": File too large"), std::string::npos) << output;
    EXPECT_EQ(bytesOf(out), "the old picture");
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"out.png"}) << "no temporary file left";
    fs::remove_all(dir);
}

// A path the driver cannot do fails before the long work: a run directory without textures or
// level, which a load would name file by file (as the run with a path that can run shows),
// gives only the refusal.
TEST(CaptureLighting, APathTheDriverCannotDoFailsBeforeReadingTexturesOrLevel) {
    RunDirectory files;
    ASSERT_TRUE(files.ok()) << files.error();
    files.remove("run/testbana2.t3d");
    for (const auto& entry : fs::directory_iterator(files.file("Textures"))) fs::remove(entry.path());
    const std::string out = picturePath("refused-path");
    fs::remove(out);
    const std::string arguments = "capture --run-dir '" + files.run() + "' --size 16x16 --lighting ";

    const ToolRun loaded = ppltool("", arguments + "texture_env '" + out + "'");
    EXPECT_EQ(loaded.status, 0) << loaded.output;
    EXPECT_NE(loaded.output.find("cannot use the texture"), std::string::npos) << loaded.output;
    EXPECT_NE(loaded.output.find("the level "), std::string::npos) << loaded.output;
    fs::remove(out);

    const ToolRun refused = ppltool("", arguments + "register_combiners '" + out + "'");
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("register_combiners cannot run: GL_NV_register_combiners not offered"),
              std::string::npos)
        << refused.output;
    EXPECT_EQ(refused.output.find("texture"), std::string::npos) << refused.output;
    EXPECT_EQ(refused.output.find("level"), std::string::npos) << refused.output;
    EXPECT_FALSE(fs::exists(out));
}

struct UsageCase {
    const char* name;
    std::string arguments;
    int status;
    std::string message;
};

class CaptureUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(CaptureUsage, BadCommandLinesAndMissingFilesGiveTheirStatus) {
    const UsageCase& c = GetParam();
    const ToolRun run = ppltool("", "capture " + c.arguments);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureUsage,
    testing::Values(UsageCase{"help", "--help", 0, "usage: ppltool capture"},
                    UsageCase{"noOutput", "--key 1", 2, "no output file given"},
                    UsageCase{"twoOutputs", "a.png b.png", 2, "one output file only"},
                    UsageCase{"keyAndPose", "--key 1 --pose 1,2,3,4,5,6 a.png", 2, "--key and --pose both given"},
                    UsageCase{"sheetAndKey", "--key 1 --sheet a.png", 2, "--sheet shows every key at its own time"},
                    UsageCase{"sheetAndTime", "--sheet a.png --time 3", 2, "--sheet shows every key at its own time"},
                    UsageCase{"sheetAndOutput", "b.png --sheet a.png", 2, "one output file only"},
                    UsageCase{"shortPose", "--pose 1,2,3,4,5 a.png", 2, "six numbers"},
                    UsageCase{"badPose", "--pose 1,2,3,4,5,nan a.png", 2, "six numbers"},
                    UsageCase{"negativeTime", "--time -1 a.png", 2, "--time takes seconds"},
                    UsageCase{"badSize", "--size 0x10 a.png", 2, "--size takes WxH"},
                    UsageCase{"hugeSize", "--size 20000x10 a.png", 2, "--size takes WxH"},
                    UsageCase{"badKey", "--key -3 a.png", 2, "--key takes a key number"},
                    UsageCase{"unknownOption", "--frames 3 a.png", 2, "unknown option '--frames'"},
                    UsageCase{"badLighting", "--lighting shiny a.png", 2,
                              "--lighting takes auto|glsl|fragment_shader|register_combiners|texture_env|glsl_full"},
                    UsageCase{"badShadows", "--shadows on a.png", 2, "--shadows takes off|hard|soft"},
                    UsageCase{"shadowsSaid", "--lighting glsl --shadows hard --size 16x16 /nonexistent/dir/a.png", 1,
                              "shadows none: the glsl path draws none (hard asked for; glsl_full draws them)"},
                    UsageCase{"lightingTheDriverCannotDo",
                              "--lighting register_combiners --size 16x16 /tmp/ppl-never-written.png", 1,
                              "register_combiners cannot run: GL_NV_register_combiners not offered"},
                    UsageCase{"missingValue", "a.png --time", 2, "--time needs a value"},
                    UsageCase{"noRunDirectory", "--run-dir /nonexistent/run a.png", 1,
                              "no run directory /nonexistent/run"},
                    UsageCase{"keyBeyondThePath", "--key 40 --size 16x16 /tmp/ppl-never-written.png", 1,
                              "no key 40: the path has 40 keys"},
                    UsageCase{"unwritableOutput", "--size 16x16 /nonexistent/dir/a.png", 1, "cannot create"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
