// ppltool timedemo and capture stopped in the middle of long work by Ctrl+C or kill, as a
// user or timeout stops them: they end at once, by that signal, and leave no file.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/poll.h"
#include "tests/support/run_directory.h"
#include "tests/support/test_paths.h"
#include "tests/support/x_display.h"
#include "tests/tools/repeated_tour.h"

namespace {

namespace fs = std::filesystem;

std::string textOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    return names;
}

struct StopCase {
    const char* name;
    // After ppltool; "@" stands for the output folder, "RUN" for the run directory.
    std::vector<std::string> arguments;
    int signal;
};

class ToolStop : public testing::TestWithParam<StopCase> {};

TEST_P(ToolStop, ASignalEndsTheRunAtOnceWithNoFileLeft) {
    const StopCase& c = GetParam();
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    RunDirectory files;
    ASSERT_TRUE(files.ok()) << files.error();
    // 16 x 12 tiles: 626 rows of 8, well within the sheet's limit, and minutes of work.
    ASSERT_TRUE(writeRepeatedTour(files, 5000));
    const std::string out = files.file("out");
    fs::create_directory(out);

    std::vector<std::string> argv = {testing_paths::program("ppltool")};
    for (std::string argument : c.arguments) {
        if (const size_t at = argument.find('@'); at != std::string::npos) argument.replace(at, 1, out);
        if (argument == "RUN") argument = files.run();
        argv.push_back(argument);
    }
    const std::string errors = files.file("stderr.txt");
    ChildProcess tool(argv, files.run(), {{"DISPLAY", display.name()}}, errors);
    // Working: the scene is loaded (the tool names its lighting path then) and the frames
    // or the keys are being drawn.
    ASSERT_TRUE(polling::pollUntil([&] {
        return textOf(errors).find("lighting path ") != std::string::npos || !tool.running();
    })) << textOf(errors);
    ASSERT_TRUE(tool.sendSignal(c.signal)) << "the tool " << tool.state() << ":\n" << textOf(errors);

    EXPECT_TRUE(polling::pollUntil([&] { return !tool.running(); }))
        << "the tool ran on after signal " << c.signal << ":\n" << textOf(errors);
    // Ended by the signal, as a shell or timeout expects of a program stopped that way.
    EXPECT_EQ(tool.endingSignal(), std::optional<int>(c.signal)) << "the tool " << tool.state();
    EXPECT_NE(textOf(errors).find(std::string("stopped by ") + (c.signal == SIGINT ? "SIGINT" : "SIGTERM")),
              std::string::npos)
        << textOf(errors);
    EXPECT_EQ(filesIn(out), std::vector<std::string>{}) << "no output file, no temporary file";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolStop,
    testing::Values(
        StopCase{"timedemoCtrlC",
                 {"timedemo", "--run-dir", "RUN", "--frames", "1000000", "--size", "64x48", "--csv", "@/frames.csv"},
                 SIGINT},
        StopCase{"timedemoKill",
                 {"timedemo", "--run-dir", "RUN", "--frames", "1000000", "--size", "64x48", "--csv", "@/frames.csv"},
                 SIGTERM},
        StopCase{"timedemoEveryPathKill",
                 {"timedemo", "--run-dir", "RUN", "--frames", "1000000", "--size", "64x48", "--lighting", "all"},
                 SIGTERM},
        StopCase{"sheetCtrlC", {"capture", "--run-dir", "RUN", "--size", "16x12", "--sheet", "@/sheet.png"}, SIGINT},
        StopCase{"sheetKill", {"capture", "--run-dir", "RUN", "--size", "16x12", "--sheet", "@/sheet.png"}, SIGTERM}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
