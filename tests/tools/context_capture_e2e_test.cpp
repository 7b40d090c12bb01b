// Both GLSL paths draw on a core-profile (OpenGL 3.3) and an ES (3.0) context the pictures
// they draw on a compatibility context, captured by the same build on the same driver: the
// golden views' cameras and keys along the tour, each within 2 levels of 255 on 99.99 % of
// the pixels (on Mesa they are the same to the bit: the same programs behind another
// prelude, the same texels in the formats each context takes, and on ES, whose cube maps are
// filtered across their faces, the normaliser's faces as layers; glsl_full's shadows compare
// depth cube maps in the shadow sampler there, distances by hand on compatibility). The
// combiner paths say they cannot run there.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/golden_pictures.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

constexpr int Tolerance = 2;
constexpr double MaxBeyondShare = 0.0001;

struct ContextCase {
    std::string name;
    std::string view;  // capture arguments without --lighting
};

golden::Picture capture(const std::string& arguments, const std::string& name, std::string* output = nullptr) {
    const std::string dir = testing_paths::binaryDir() + "/test-pictures";
    fs::create_directories(dir);
    const std::string out = dir + "/context-" + name + ".png";
    fs::remove(out);
    std::string said;
    const int status = testing_paths::runCommand("'" + testing_paths::program("ppltool") + "' capture " + arguments +
                                                     " '" + out + "' 2>&1",
                                                 &said);
    EXPECT_EQ(status, 0) << said;
    if (output) *output = said;
    return golden::readPicture(out);
}

class GlslOnEveryContext : public testing::TestWithParam<ContextCase> {};

TEST_P(GlslOnEveryContext, DrawsTheCompatibilityContextsPicture) {
    const ContextCase& c = GetParam();
    for (const char* path : {"glsl", "glsl_full"}) {
        SCOPED_TRACE(path);
        const std::string view = c.view + " --lighting " + path;
        const golden::Picture compatibility = capture(view, c.name + "-" + path + "-compatibility");
        ASSERT_FALSE(compatibility.empty());
        for (const char* context : {"core", "es"}) {
            SCOPED_TRACE(context);
            std::string said;
            const golden::Picture other =
                capture(view + " --context " + context, c.name + "-" + path + "-" + context, &said);
            // The context asked for is the one that drew.
            EXPECT_NE(said.find(std::string(context) == "core" ? "core-profile context" : "OpenGL ES "),
                      std::string::npos)
                << said;
            // glsl_full's shadows (soft unless the view turns them off) through the shadow
            // sampler: a context that fell back to none would pass on a view with no shadow in it.
            if (std::string(path) == "glsl_full" && view.find("--shadows off") == std::string::npos) {
                EXPECT_NE(said.find("shadows soft: 37 cube maps of 256 texels a face (depth 16)"), std::string::npos)
                    << said;
            }
            ASSERT_EQ(other.width, compatibility.width);
            ASSERT_EQ(other.height, compatibility.height);
            size_t beyond = 0;
            int largest = 0;
            for (size_t i = 0; i < other.rgb.size(); i += 3) {
                int worst = 0;
                for (size_t k = 0; k < 3; ++k)
                    worst = std::max(worst, std::abs(int(other.rgb[i + k]) - int(compatibility.rgb[i + k])));
                largest = std::max(largest, worst);
                beyond += worst > Tolerance;
            }
            const double share = double(beyond) / double(other.rgb.size() / 3);
            EXPECT_LE(share, MaxBeyondShare) << share * 100 << " % of the pixels off by more than " << Tolerance
                                             << ", largest " << largest;
        }
    }
}

// The golden views' cameras (whatever path each names), then keys along the tour.
std::vector<ContextCase> cases() {
    std::vector<ContextCase> list;
    for (const golden::View& view : golden::views()) {
        if (!view.environment.empty()) continue;
        std::string arguments = view.arguments;
        const std::string option = "--lighting ";
        if (const size_t at = arguments.find(option); at != std::string::npos) {
            const size_t end = arguments.find(' ', at + option.size());
            arguments.erase(at, end == std::string::npos ? std::string::npos : end - at);
        }
        std::string name = view.name;
        std::replace(name.begin(), name.end(), '-', '_');
        list.push_back({name, arguments});
    }
    for (const int key : {1, 9, 18, 27, 36})
        list.push_back({"key" + std::to_string(key),
                        "--key " + std::to_string(key) + " --time " + std::to_string(2 * key) + " --size 320x240"});
    return list;
}

INSTANTIATE_TEST_SUITE_P(Views, GlslOnEveryContext, testing::ValuesIn(cases()),
                         [](const auto& row) { return row.param.name; });

// What a combiner path says where it cannot draw, and what a tool does that asks for one.
TEST(CombinerPathsOnEveryContext, SayTheyNeedACompatibilityContext) {
    for (const char* context : {"core", "es"}) {
        SCOPED_TRACE(context);
        std::string info;
        EXPECT_EQ(testing_paths::runCommand("'" + testing_paths::program("ppltool") + "' gl-info --context " + context +
                                                " 2>/dev/null",
                                            &info),
                  0);
        for (const char* path : {"fragment_shader", "register_combiners", "texture_env"})
            EXPECT_NE(info.find(std::string("  ") + path), std::string::npos) << path;
        EXPECT_NE(info.find("  texture_env         cannot run: the combiner paths need the fixed-function stages of "
                            "a compatibility context\n"),
                  std::string::npos)
            << info;
        EXPECT_NE(info.find("* glsl                can run: "), std::string::npos) << info;
        std::string said;
        const std::string out = testing_paths::makeTempDir() + "/refused.png";
        EXPECT_EQ(testing_paths::runCommand("'" + testing_paths::program("ppltool") + "' capture --context " + context +
                                                " --lighting texture_env --size 64x48 '" + out + "' 2>&1",
                                            &said),
                  1);
        EXPECT_NE(said.find("texture_env cannot run: the combiner paths need the fixed-function stages"),
                  std::string::npos)
            << said;
        EXPECT_FALSE(fs::exists(out));
        fs::remove_all(fs::path(out).parent_path());
    }
}

}  // namespace
