// The faithful GLSL path against the combiner paths it stands in for, captured on the same
// build and driver (not only against the golden pictures, so that this holds whatever the
// level): the golden views and keys of the tour, each within 2 levels of 255 per channel
// but for a handful of pixels. Those are seams where two polygons meet at the same depth,
// which take the colour of the one drawn last (the GLSL path draws batch after batch, not
// in the walk's order), and rare pixels where the combiner paths' colour buffer, rounded to
// 8 bits after every pass, lands one level further off than elsewhere. Everywhere else the
// two pictures are the same to the bit: the shader rounds the light sum after every light as
// that buffer does (without it a quarter of the lit pixels come out two levels off, inside
// the tolerance), and a level whose polygons share a colour map but not a normal map gets
// each polygon's own normal map.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/golden_pictures.h"
#include "tests/support/run_directory.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

constexpr int FaithfulTolerance = 2;
constexpr double MaxOtherPixelShare = 0.0001;  // 8 of 320 x 240
// Pixels that differ at all: the seams and rare roundings above, a few hundredths of a
// percent on llvmpipe.
constexpr double MaxDifferingShare = 0.01;

// Without GL_ATI_fragment_shader the combiner path auto would take is the texture
// environment's, and the faithful path draws its dot3 everywhere.
constexpr char WithoutProgram[] = "MESA_EXTENSION_OVERRIDE=-GL_ATI_fragment_shader";

golden::Picture capture(const std::string& environment, const std::string& arguments, const std::string& name,
                        const std::string& runDirectory = testing_paths::binaryDir() + "/out/run") {
    const std::string dir = testing_paths::binaryDir() + "/test-pictures";
    fs::create_directories(dir);
    const std::string out = dir + "/faithful-" + name + ".png";
    fs::remove(out);
    std::string output;
    const int status = testing_paths::runCommand((environment.empty() ? "" : "env " + environment + " ") + "'" +
                                                     testing_paths::program("ppltool") + "' capture --run-dir '" +
                                                     runDirectory + "' " + arguments + " '" + out + "' 2>&1",
                                                 &output);
    EXPECT_EQ(status, 0) << output;
    return golden::readPicture(out);
}

struct Closeness {
    int largest = 255;
    double beyondShare = 1;     // share of the pixels off by more than FaithfulTolerance
    double differingShare = 1;  // share of the pixels off at all
};

Closeness closeness(const golden::Picture& a, const golden::Picture& b) {
    Closeness c;
    if (a.empty() || a.width != b.width || a.height != b.height) return c;
    size_t beyond = 0, differing = 0;
    c.largest = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        int worst = 0;
        for (size_t k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(a.rgb[i + k]) - int(b.rgb[i + k])));
        c.largest = std::max(c.largest, worst);
        beyond += worst > FaithfulTolerance;
        differing += worst > 0;
    }
    c.beyondShare = double(beyond) / double(a.rgb.size() / 3);
    c.differingShare = double(differing) / double(a.rgb.size() / 3);
    return c;
}

struct FaithfulCase {
    std::string name;
    std::string combinerPath;  // fragment_shader or texture_env
    std::string view;          // capture arguments without --lighting
};

void expectFaithful(const golden::Picture& glsl, const golden::Picture& combiner) {
    ASSERT_FALSE(combiner.empty());
    const Closeness d = closeness(glsl, combiner);
    EXPECT_LE(d.beyondShare, MaxOtherPixelShare)
        << d.beyondShare * 100 << " % of the pixels off by more than " << FaithfulTolerance << ", largest " << d.largest;
    EXPECT_LE(d.differingShare, MaxDifferingShare) << d.differingShare * 100 << " % of the pixels differ";
    // Rounding never adds up to a visible change.
    const golden::Difference g = golden::compare(glsl, combiner);
    EXPECT_TRUE(golden::matches(g)) << golden::describe(g);
}

class FaithfulGlsl : public testing::TestWithParam<FaithfulCase> {};

TEST_P(FaithfulGlsl, DrawsTheCombinerPathsPicture) {
    const FaithfulCase& c = GetParam();
    const std::string environment = c.combinerPath == "texture_env" ? WithoutProgram : "";
    const golden::Picture combiner = capture("", c.view + " --lighting " + c.combinerPath, c.name + "-combiner");
    const golden::Picture glsl = capture(environment, c.view + " --lighting glsl", c.name + "-glsl");
    expectFaithful(glsl, combiner);
}

// Without the wood's and the brick floor's colour maps both materials take the same white
// stand-in, while their normal maps stay apart: walls and floors lit by the same lights,
// drawn with one formula (no fragment program), each with its own normal map.
TEST(FaithfulGlslMaterials, PolygonsSharingAColourMapKeepTheirOwnNormalMaps) {
    RunDirectory files;
    ASSERT_TRUE(files.ok()) << files.error();
    files.remove("Textures/wood.dds");
    files.remove("Textures/brickfloor.dds");
    for (const int key : {5, 23}) {
        SCOPED_TRACE(key);
        const std::string view = "--key " + std::to_string(key) + " --time " + std::to_string(2 * key) +
                                 " --size 320x240 --lighting ";
        const std::string name = "shared-colour-map-key" + std::to_string(key);
        const golden::Picture combiner = capture(WithoutProgram, view + "texture_env", name + "-combiner", files.run());
        const golden::Picture glsl = capture(WithoutProgram, view + "glsl", name + "-glsl", files.run());
        expectFaithful(glsl, combiner);
    }
}

// The golden views with their own paths, then keys along the tour on both combiner paths.
std::vector<FaithfulCase> cases() {
    std::vector<FaithfulCase> list;
    for (const golden::View& view : golden::views()) {
        const std::string option = "--lighting ";
        const size_t at = view.arguments.find(option);
        if (at == std::string::npos || !view.environment.empty()) continue;
        const size_t end = view.arguments.find(' ', at + option.size());
        const std::string path = view.arguments.substr(at + option.size(), end - at - option.size());
        if (path != "fragment_shader" && path != "texture_env") continue;
        std::string arguments = view.arguments;
        arguments.erase(at, end == std::string::npos ? std::string::npos : end - at);
        std::string name = view.name;
        std::replace(name.begin(), name.end(), '-', '_');
        list.push_back({name, path, arguments});
    }
    for (const int key : {0, 7, 14, 23, 31})
        for (const char* path : {"fragment_shader", "texture_env"})
            list.push_back({"key" + std::to_string(key) + "_" + path, path,
                            "--key " + std::to_string(key) + " --time 2 --size 320x240"});
    return list;
}

INSTANTIATE_TEST_SUITE_P(Views, FaithfulGlsl, testing::ValuesIn(cases()),
                         [](const auto& row) { return row.param.name; });

}  // namespace
