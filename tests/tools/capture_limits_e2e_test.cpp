// ppltool capture and ppltool level where memory, threads or a level's cost run out: the tree
// build's threads that cannot start, a level that does not fit in memory, a level too complex
// to build. Each run ends as usual, the level named with the reason, never in an abort.
//
// Mesa's software rasteriser maps much of its own and crashes when a mapping fails under a
// small address-space limit (with its threads, 650 MB and more); these runs draw on the calling
// thread alone (LP_NUM_THREADS=0, about 380 MB) and keep the limits well above that.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/generated_levels.h"
#include "tests/support/level_files.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1;
    std::string output;  // standard output and standard error
};

// ppltool with arguments, its environment and limits set by the shell first (ulimit's options,
// one limit each).
ToolRun ppltool(const std::string& environment, const std::vector<std::string>& limits, const std::string& arguments) {
    ToolRun run;
    std::string command = "env " + environment + " /bin/sh -c '";
    for (const std::string& limit : limits) command += "ulimit " + limit + " && ";
    command += "exec \"$0\" \"$@\"' '" + testing_paths::program("ppltool") + "' " + arguments + " 2>&1";
    run.status = testing_paths::runCommand(command, &run.output);
    return run;
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string generatedRun() { return testing_paths::binaryDir() + "/out/run"; }

// Every stack a thread asks for is 4 GB, more than the 2 GB of address space left it, so that
// none of the tree build's threads can start, while Mesa draws on the calling thread alone.
const std::vector<std::string> noThreadCanStart = {"-s 4194304", "-v 2000000"};

TEST(CaptureUnderLimits, ATreeBuildWhoseThreadsCannotStartDrawsTheSamePicture) {
    const std::string dir = testing_paths::makeTempDir();
    const std::string free = dir + "/free.png", limited = dir + "/limited.png";
    const std::string view = "capture --run-dir '" + generatedRun() + "' --key 19 --time 1 --size 160x120 ";
    const ToolRun reference = ppltool("LP_NUM_THREADS=0", {}, view + "'" + free + "'");
    ASSERT_EQ(reference.status, 0) << reference.output;
    const ToolRun run = ppltool("LP_NUM_THREADS=0", noThreadCanStart, view + "'" + limited + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("terminate called"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("cannot be used"), std::string::npos) << run.output;
    const std::string picture = bytesOf(limited);
    EXPECT_FALSE(picture.empty());
    EXPECT_TRUE(picture == bytesOf(free)) << "the pictures differ";
    fs::remove_all(dir);
}

// 1,000 large triangles crossing one another (216 KB): refused past their budget of a million
// pieces, in a few seconds and a few hundred megabytes rather than minutes and gigabytes.
TEST(CaptureUnderLimits, ATooComplexLevelIsNamedAndTheSceneRunsWithoutIt) {
    const std::string dir = testing_paths::makeTempDir();
    const std::string level = dir + "/crossing.t3d", out = dir + "/out.png";
    ASSERT_TRUE(level_files::write(level, generated_levels::crossingTriangles(1000, 11)));
    const ToolRun run = ppltool("", {}, "capture --level '" + level + "' --size 64x48 '" + out + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string said = "ppltool capture: the level " + level + " cannot be used: the level is too complex: ";
    const size_t at = run.output.find(said);
    ASSERT_NE(at, std::string::npos) << run.output;
    const std::string rest = run.output.substr(at + said.size(), run.output.find('\n', at) - at - said.size());
    EXPECT_NE(rest.find(" polygons made from it, past the budget of 1000000 for a level of 1000 (64 a polygon, at "
                        "least 1000000) (the scene runs without walls)"),
              std::string::npos)
        << rest;
    EXPECT_FALSE(bytesOf(out).empty());

    const ToolRun stats = ppltool("", {}, "level stats '" + level + "'");
    EXPECT_EQ(stats.status, 1) << stats.output;
    EXPECT_NE(stats.output.find("ppltool level: " + level + " cannot be used: the level is too complex: "),
              std::string::npos)
        << stats.output;
    fs::remove_all(dir);
}

// A legal level of 100 MB, 216,000 polygons, under address-space limits from a little more than
// the driver needs to enough for all: whichever step runs out (the file's bytes, its polygons,
// the tree and its threads), the level is named as not fitting and the picture is still made.
TEST(CaptureUnderLimits, ALevelThatDoesNotFitInMemoryIsNamedAndTheRunGoesOn) {
    const std::string dir = testing_paths::makeTempDir();
    const std::string level = dir + "/boxes.t3d", out = dir + "/out.png";
    ASSERT_TRUE(level_files::write(level, generated_levels::boxGrid(60, 60, 10), true));
    ASSERT_GT(fs::file_size(level), uint64_t(100) << 20);
    int notFitting = 0;
    for (const char* limit : {"600000", "1000000", "2000000", "4000000"}) {
        SCOPED_TRACE(std::string("ulimit -v ") + limit);
        fs::remove(out);
        const ToolRun run = ppltool("LP_NUM_THREADS=0", {std::string("-v ") + limit},
                                    "capture --level '" + level + "' --size 64x48 '" + out + "'");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(bytesOf(out).empty());
        const size_t named = run.output.find("the level " + level + " cannot be used: ");
        if (named == std::string::npos) continue;
        ++notFitting;
        EXPECT_NE(run.output.find("cannot be used: it does not fit in memory (the scene runs without walls)", named),
                  std::string::npos)
            << run.output;
    }
    // Under the first the driver (about 380 MB with its threads off) and the level (its 100 MB,
    // then 40 MB of polygons and as much again for the tree) do not fit together on any machine.
    EXPECT_GE(notFitting, 1);
    fs::remove_all(dir);
}

}  // namespace
