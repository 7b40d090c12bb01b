// ppltool settings and path, run as a user would run them.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "render/lighting_path.h"
#include "tests/support/test_paths.h"

namespace {

// Runs ppltool's settings and path commands through a shell and pins their exit statuses and the
// text they print. Tests that need input write a small demo.ini or path.pth into a temporary
// directory first, then compare the output with literal strings, so a change of wording or number
// format in the tool shows up here. This helper discards standard error and leaves the output
// pointer optional; tests that check a message call runCommand themselves with 2>&1, which puts
// both streams into one string.
int ppltool(const std::string& arguments, std::string* output = nullptr) {
    return testing_paths::runCommand(testing_paths::program("ppltool") + " " + arguments + " 2>/dev/null", output);
}

TEST(SettingsTool, PrintsResolvedSettings) {
    const std::string dir = testing_paths::makeTempDir();
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the tool opens it. The text varies the spelling on purpose: a lower-case key, a
    // capitalised False, and two settings on one line.
    std::ofstream(dir + "/demo.ini") << "[Display]\nwidth = 800\nStartupFullscreen = False ShowInfo=1\n";
    std::string out;
    ASSERT_EQ(ppltool("settings " + dir + "/demo.ini", &out), 0);
    EXPECT_EQ(out,
              "Width = 800\nHeight = 768\nBpp = 32\nRefresh = 85\nStartupFullscreen = false\n"
              "MouseSensibility = 0.1\nInvertMouse = true\nDemoMode = true\nShowFPS = true\n"
              "ShowInfo = true\nShowLights = false\nCoronas = true\nPlayMusic = true\nBrightness = 1\nVSync = true\nLighting = auto\n"
              "Shadows = soft\nContext = compatibility\n");
    // Without an argument it reads demo.ini of the working directory.
    std::string fromCwd;
    // The && makes a failed cd fail the assertion instead of running the tool in the wrong
    // directory.
    ASSERT_EQ(testing_paths::runCommand("cd " + dir + " && " + testing_paths::program("ppltool") + " settings",
                                        &fromCwd),
              0);
    EXPECT_EQ(fromCwd, out);
}

TEST(SettingsTool, ValuesBroughtWithinBoundsAreNamedOnStandardError) {
    const std::string dir = testing_paths::makeTempDir();
    std::ofstream(dir + "/demo.ini") << "Width = 16384\nHeight = 16384\nMouseSensibility = "
                                        "300000000000000000000000000000000000000\n";
    std::string out;
    ASSERT_EQ(testing_paths::runCommand(testing_paths::program("ppltool") + " settings " + dir + "/demo.ini 2>&1",
                                        &out),
              0);
    const std::string file = dir + "/demo.ini";
    const std::string prefix = "ppltool settings: " + file + ": ";
    // The cut falls where the listing begins: a message ends in "using 8192", so "Width = 8192"
    // first occurs in the settings themselves. Were it not found, substr would take the whole
    // output and the comparison would fail showing all of it.
    EXPECT_EQ(out.substr(0, out.find("Width = 8192\n")),
              prefix + "Width = 16384 is more than the 8192 pixels a side may have: using 8192\n" + prefix +
                  "Height = 16384 is more than the 8192 pixels a side may have: using 8192\n" + prefix +
                  "MouseSensibility = 300000000000000000000000000000000000000 is more than 10 degrees a pixel: "
                  "using 10\n");
    EXPECT_NE(out.find("Width = 8192\nHeight = 8192\n"), std::string::npos) << out;
    EXPECT_NE(out.find("MouseSensibility = 10\n"), std::string::npos) << out;
}

TEST(SettingsTool, AFileNamedThatCannotBeReadIsNamedWithTheReason) {
    std::string out;
    EXPECT_EQ(testing_paths::runCommand(testing_paths::program("ppltool") + " settings /nonexistent/demo.ini 2>&1", &out),
              1);
    // Comparing the whole output also proves that no settings are listed after the failure.
    EXPECT_EQ(out, "ppltool settings: cannot read /nonexistent/demo.ini: No such file or directory\n");
}

// Every path the demo takes for Lighting is among the values the help gives for it.
TEST(SettingsTool, HelpNamesEveryLightingValue) {
    std::string help;
    ASSERT_EQ(ppltool("settings --help", &help), 0);
    const size_t lighting = help.find("  Lighting ");
    ASSERT_NE(lighting, std::string::npos) << help;
    const std::string values = help.substr(lighting);
    // Looks for the name as a whole word. An underscore counts as part of a word, so glsl is not
    // found inside glsl_full; the search then goes on one character further.
    const auto named = [&](const std::string& name) {
        for (size_t at = values.find(name); at != std::string::npos; at = values.find(name, at + 1)) {
            // isalnum is undefined for negative values, which a plain char may hold.
            const auto boundary = [](char c) { return !(std::isalnum(static_cast<unsigned char>(c)) || c == '_'); };
            // The tests for the start and end of the text come first, so no character outside it
            // is read.
            if ((at == 0 || boundary(values[at - 1])) && (at + name.size() == values.size() || boundary(values[at + name.size()])))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(named("auto")) << values;
    for (const LightingPath path : allLightingPaths) {
        LightingRequest request;
        // The name must also be accepted by the parser, or the help would be checked for a value
        // the setting refuses.
        ASSERT_TRUE(parseLightingRequest(lightingPathName(path), request));
        EXPECT_TRUE(named(lightingPathName(path))) << lightingPathName(path) << " in " << values;
    }
}

// A number ends at the first byte that is not part of it; what follows, and a value out of
// its range, are said naming what was written and what is used.
TEST(SettingsTool, ValuesReadInPartOrOutOfRangeAreNamedWithWhatIsUsed) {
    const std::string dir = testing_paths::makeTempDir();
    std::ofstream(dir + "/demo.ini") << "MouseSensibility = 0,2\nBrightness = 7 ; too bright\nWidth = 1.024\n"
                                        "Height = -5\n";
    std::string out;
    ASSERT_EQ(testing_paths::runCommand(testing_paths::program("ppltool") + " settings " + dir + "/demo.ini 2>&1",
                                        &out),
              0);
    const std::string prefix = "ppltool settings: " + dir + "/demo.ini: ";
    // Messages come in the order of the settings listing, not of the file, where MouseSensibility
    // stands first. The newline in the search text matters: without it the cut would fall inside
    // the message about "Width = 1.024".
    EXPECT_EQ(out.substr(0, out.find("Width = 1\n")),
              prefix + "Width = 1.024 has \".024\" after its number: using 1\n" + prefix +
                  "Height = -5 is not a size: using 768\n" + prefix +
                  "MouseSensibility = 0,2 has \",2\" after its number: using 0\n" + prefix +
                  "Brightness = 7 is not between 0.5 and 3: using 3\n");
    EXPECT_NE(out.find("\nBrightness = 3\n"), std::string::npos) << out;
}

TEST(PathTool, InfoAndDump) {
    const std::string dir = testing_paths::makeTempDir();
    const std::string file = dir + "/path.pth";
    {
        // The inner block closes the stream, so the keys are on disk before the tool reads them.
        std::ofstream out(file, std::ios::binary);
        // The file is a 4-byte count followed by six floats a key: here 4 + 2 * 24 = 52 bytes.
        const int32_t count = 2;
        const float keys[12] = {1, 2, 3, 4, 5, 6, -0.5f, 1e-3f, 1234.5f, 370, -90, 0.1f};
        out.write(reinterpret_cast<const char*>(&count), 4);
        out.write(reinterpret_cast<const char*>(keys), sizeof keys);
    }
    std::string out;
    ASSERT_EQ(ppltool("path info " + file, &out), 0);
    EXPECT_EQ(out, "keys: 2\n");
    out.clear();
    ASSERT_EQ(ppltool("path dump " + file, &out), 0);
    // Floats are printed with up to nine significant digits, enough to get the same float back,
    // hence 0.100000001 for 0.1f. The angle 370 is not wrapped.
    EXPECT_EQ(out, "keys: 2\n0 1 2 3 4 5 6\n1 -0.5 0.00100000005 1234.5 370 -90 0.100000001\n");
}

TEST(PathTool, KeysTheDemoCannotUseAreLeftOutAndNamed) {
    const std::string dir = testing_paths::makeTempDir();
    const std::string file = dir + "/path.pth";
    const auto writeKeys = [&](const std::vector<float>& values) {
        std::ofstream out(file, std::ios::binary);
        // The values must come in sixes; a remainder would be written but not counted.
        const int32_t count = int32_t(values.size() / 6);
        out.write(reinterpret_cast<const char*>(&count), 4);
        out.write(reinterpret_cast<const char*>(values.data()), std::streamsize(values.size() * sizeof(float)));
    };
    // One good key, one with a NaN and one at x = 1e27, beyond the 32000 limit. The good key alone
    // remains, and the status stays 0.
    writeKeys({1, 2, 3, 4, 5, 6, std::nanf(""), 0, 0, 0, 0, 0, 0, 0, 1e27f, 0, 0, 0});
    std::string out;
    ASSERT_EQ(testing_paths::runCommand(testing_paths::program("ppltool") + " path dump " + file + " 2>&1", &out), 0);
    EXPECT_EQ(out, "ppltool path: " + file +
                       ": left out 1 key with values that are not finite numbers and 1 key farther than 32000 units "
                       "from the origin; 1 keys loaded\nkeys: 1\n0 1 2 3 4 5 6\n");
    // The only key has an infinite fourth value, so nothing is left to load and the status becomes
    // 1.
    writeKeys({0, 0, 0, INFINITY, 0, 0});
    out.clear();
    EXPECT_EQ(testing_paths::runCommand(testing_paths::program("ppltool") + " path info " + file + " 2>&1", &out), 1);
    EXPECT_EQ(out, "ppltool path: " + file +
                       " has no usable key (1 key with values that are not finite numbers): the path was not loaded\n");
}

struct BadCall {
    const char* arguments;
    // 0 for a help request, 1 when the named file cannot be used, 2 when the arguments themselves
    // are wrong.
    int status;
};

class ToolErrors : public testing::TestWithParam<BadCall> {};

TEST_P(ToolErrors, FailWithStatus) { EXPECT_EQ(ppltool(GetParam().arguments), GetParam().status); }

// The /tmp row names something that exists but is a directory, so it fails with 1 like a missing
// file.
INSTANTIATE_TEST_SUITE_P(Cases, ToolErrors,
                         testing::Values(BadCall{"", 2}, BadCall{"frobnicate", 2}, BadCall{"--help", 0},
                                         BadCall{"settings --help", 0}, BadCall{"settings a b", 2},
                                         BadCall{"settings /nonexistent/demo.ini", 1},
                                         BadCall{"path --help", 0}, BadCall{"path", 2},
                                         BadCall{"path list /tmp/x", 2}, BadCall{"path info", 2},
                                         BadCall{"path info /nonexistent.pth", 1},
                                         BadCall{"path info /tmp", 1}));

}  // namespace
