// ppltool settings and path, run as a user would run them.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "tests/support/test_paths.h"

namespace {

int ppltool(const std::string& arguments, std::string* output = nullptr) {
    return testing_paths::runCommand(testing_paths::program("ppltool") + " " + arguments + " 2>/dev/null", output);
}

TEST(SettingsTool, PrintsResolvedSettings) {
    const std::string dir = testing_paths::makeTempDir();
    std::ofstream(dir + "/demo.ini") << "[Display]\nwidth = 800\nStartupFullscreen = False ShowInfo=1\n";
    std::string out;
    ASSERT_EQ(ppltool("settings " + dir + "/demo.ini", &out), 0);
    EXPECT_EQ(out,
              "Width = 800\nHeight = 768\nBpp = 32\nRefresh = 85\nStartupFullscreen = false\n"
              "MouseSensibility = 0.1\nInvertMouse = true\nDemoMode = true\nShowFPS = true\n"
              "ShowInfo = true\nShowLights = false\nCoronas = true\nPlayMusic = true\nLighting = auto\n");
    // Without an argument it reads demo.ini of the working directory.
    std::string fromCwd;
    ASSERT_EQ(testing_paths::runCommand("cd " + dir + " && " + testing_paths::program("ppltool") + " settings",
                                        &fromCwd),
              0);
    EXPECT_EQ(fromCwd, out);
}

TEST(PathTool, InfoAndDump) {
    const std::string dir = testing_paths::makeTempDir();
    const std::string file = dir + "/path.pth";
    {
        std::ofstream out(file, std::ios::binary);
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
    EXPECT_EQ(out, "keys: 2\n0 1 2 3 4 5 6\n1 -0.5 0.00100000005 1234.5 370 -90 0.100000001\n");
}

struct BadCall {
    const char* arguments;
    int status;
};

class ToolErrors : public testing::TestWithParam<BadCall> {};

TEST_P(ToolErrors, FailWithStatus) { EXPECT_EQ(ppltool(GetParam().arguments), GetParam().status); }

INSTANTIATE_TEST_SUITE_P(Cases, ToolErrors,
                         testing::Values(BadCall{"", 2}, BadCall{"frobnicate", 2}, BadCall{"--help", 0},
                                         BadCall{"settings --help", 0}, BadCall{"settings a b", 2},
                                         BadCall{"settings /nonexistent/demo.ini", 1},
                                         BadCall{"path --help", 0}, BadCall{"path", 2},
                                         BadCall{"path list /tmp/x", 2}, BadCall{"path info", 2},
                                         BadCall{"path info /nonexistent.pth", 1},
                                         BadCall{"path info /tmp", 1}));

}  // namespace
