// The faithful GLSL path against the combiner paths it stands in for, captured on the same
// build and driver (not only against the golden pictures, so that this holds whatever the
// level): the golden views and keys of the tour, each within 2 levels of 255 per channel
// but for a handful of pixels. Those are seams where two polygons meet at the same depth,
// which take the colour of the one drawn last (the GLSL path draws batch after batch, not
// in the walk's order), and rare pixels where the combiner paths' colour buffer, rounded to
// 8 bits after every pass, lands one level further off than elsewhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/golden_pictures.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

constexpr int FaithfulTolerance = 2;
constexpr double MaxOtherPixelShare = 0.0001;  // 8 of 320 x 240

// Without GL_ATI_fragment_shader the combiner path auto would take is the texture
// environment's, and the faithful path draws its dot3 everywhere.
constexpr char WithoutProgram[] = "MESA_EXTENSION_OVERRIDE=-GL_ATI_fragment_shader";

golden::Picture capture(const std::string& environment, const std::string& arguments, const std::string& name) {
    const std::string dir = testing_paths::binaryDir() + "/test-pictures";
    fs::create_directories(dir);
    const std::string out = dir + "/faithful-" + name + ".png";
    fs::remove(out);
    std::string output;
    const int status = testing_paths::runCommand((environment.empty() ? "" : "env " + environment + " ") + "'" +
                                                     testing_paths::program("ppltool") + "' capture --run-dir '" +
                                                     testing_paths::binaryDir() + "/out/run' " + arguments + " '" +
                                                     out + "' 2>&1",
                                                 &output);
    EXPECT_EQ(status, 0) << output;
    return golden::readPicture(out);
}

struct Closeness {
    int largest = 255;
    double beyondShare = 1;  // share of the pixels off by more than FaithfulTolerance
};

Closeness closeness(const golden::Picture& a, const golden::Picture& b) {
    Closeness c;
    if (a.empty() || a.width != b.width || a.height != b.height) return c;
    size_t beyond = 0;
    c.largest = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        int worst = 0;
        for (size_t k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(a.rgb[i + k]) - int(b.rgb[i + k])));
        c.largest = std::max(c.largest, worst);
        beyond += worst > FaithfulTolerance;
    }
    c.beyondShare = double(beyond) / double(a.rgb.size() / 3);
    return c;
}

struct FaithfulCase {
    std::string name;
    std::string combinerPath;  // fragment_shader or texture_env
    std::string view;          // capture arguments without --lighting
};

class FaithfulGlsl : public testing::TestWithParam<FaithfulCase> {};

TEST_P(FaithfulGlsl, DrawsTheCombinerPathsPicture) {
    const FaithfulCase& c = GetParam();
    const std::string environment = c.combinerPath == "texture_env" ? WithoutProgram : "";
    const golden::Picture combiner = capture("", c.view + " --lighting " + c.combinerPath, c.name + "-combiner");
    const golden::Picture glsl = capture(environment, c.view + " --lighting glsl", c.name + "-glsl");
    ASSERT_FALSE(combiner.empty());
    const Closeness d = closeness(glsl, combiner);
    EXPECT_LE(d.beyondShare, MaxOtherPixelShare)
        << d.beyondShare * 100 << " % of the pixels off by more than " << FaithfulTolerance << ", largest " << d.largest;
    // Rounding never adds up to a visible change.
    const golden::Difference g = golden::compare(glsl, combiner);
    EXPECT_TRUE(golden::matches(g)) << golden::describe(g);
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
