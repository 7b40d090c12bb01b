// ppltool make-assets: the written tree, its reproducibility, --only and the errors.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "content/assets.h"
#include "content/tour.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder, removed with everything in it at the end of the test.
struct ScratchDir {
    std::string path = testing_paths::makeTempDir();
    // Also runs when a failed ASSERT returns early. Tests hold references to path, so the
    // ScratchDir must be a named local that outlives them.
    ~ScratchDir() { fs::remove_all(path); }
};

// The tool's path is quoted here, but the arguments go to the shell as they are, so callers quote
// their folders themselves. Standard error is merged into standard output so that captured text
// includes error messages.
std::string makeAssetsCommand(const std::string& arguments) {
    const std::string tool = testing_paths::program("ppltool");
    return "'" + tool + "' make-assets " + arguments + " 2>&1";
}

int makeAssets(const std::string& arguments, std::string* output = nullptr) {
    return testing_paths::runCommand(makeAssetsCommand(arguments), output);
}

// Keys are relative to root, so trees written to different folders can be compared with ==.
// Folders are left out, and an empty one would go unnoticed.
std::map<std::string, std::string> filesBelow(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The empty braces are the end-of-stream iterator, so the string takes the whole file,
        // zero bytes included.
        files[fs::relative(entry.path(), root).string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return files;
}

// The shell line starts the first run in the background and keeps its process id in $first. The
// second run's status is saved before wait, which would overwrite $?. The line gives 0 only if
// both succeed: a failed first run ends it with wait's status, otherwise the second's status is
// returned.
TEST(MakeAssets, WritesEveryFileAndTheSameBytesOnEveryRun) {
    const ScratchDir firstDir, secondDir;
    const std::string& first = firstDir.path;
    const std::string& second = secondDir.path;
    // Both runs at once: they share nothing but the program.
    ASSERT_EQ(testing_paths::runCommand(makeAssetsCommand("'" + first + "'") + " & first=$!; " +
                                        makeAssetsCommand("'" + second + "'") +
                                        "; second=$?; wait $first && exit $second"),
              0);
    const std::map<std::string, std::string> written = filesBelow(first);
    // Together with the lookup of each path below, equal counts mean that nothing outside the
    // table was written.
    EXPECT_EQ(written.size(), allAssets().size()) << "no temporary files are left behind";
    for (const AssetFile& asset : allAssets()) {
        ASSERT_EQ(written.count(asset.relativePath), 1u) << asset.relativePath;
        EXPECT_FALSE(written.at(asset.relativePath).empty()) << asset.name;
    }
    EXPECT_EQ(written, filesBelow(second));
}

TEST(MakeAssets, OnlyWritesTheOneFileNamed) {
    const ScratchDir scratch;
    const std::string& dir = scratch.path;
    // --only takes the bare name, while the file still lands in its usual subfolder.
    ASSERT_EQ(makeAssets("'" + dir + "' --only path.pth"), 0);
    const std::map<std::string, std::string> written = filesBelow(dir);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written.begin()->first, "run/path.pth");
    const std::vector<uint8_t> expected = makeTourFile();
    // The bytes are turned into a string because filesBelow returns contents that way.
    EXPECT_EQ(written.begin()->second, std::string(expected.begin(), expected.end()));
}

TEST(MakeAssets, ReplacesAnExistingFile) {
    const ScratchDir scratch;
    const std::string& dir = scratch.path;
    fs::create_directories(dir + "/run");
    std::ofstream(dir + "/run/demo.ini") << "stale";
    // The option comes before the folder here and after it in the test above, so both orders are
    // covered.
    ASSERT_EQ(makeAssets("--only demo.ini '" + dir + "'"), 0);
    EXPECT_NE(filesBelow(dir).at("run/demo.ini"), "stale");
}

TEST(MakeAssets, RejectsBadCommandLinesAndReportsWriteFailures) {
    const ScratchDir scratch;
    const std::string& dir = scratch.path;
    std::ofstream(dir + "/file") << "in the way";
    // Status 2 stands for a command line that cannot be used and 1 for a failure while writing.
    // The last case names a plain file as the output folder, so no folder can be created below it.
    // Messages are matched in part, which leaves their wording free to grow.
    const struct {
        std::string arguments;
        int status;
        std::string message;
    } cases[] = {
        {"", 2, "no output folder"},
        {"'" + dir + "' --only", 2, "--only needs"},
        {"'" + dir + "' --only nosuch.dds", 2, "no file is called 'nosuch.dds'"},
        {"'" + dir + "' --fast", 2, "unknown option '--fast'"},
        {"'" + dir + "' other", 2, "one output folder only"},
        {"'" + dir + "/file' --only demo.ini", 1, "cannot create"},
    };
    for (const auto& c : cases) {
        std::string output;
        EXPECT_EQ(makeAssets(c.arguments, &output), c.status) << c.arguments;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.arguments << ": " << output;
    }
}

TEST(MakeAssets, HelpListsEveryFile) {
    std::string output;
    ASSERT_EQ(makeAssets("--help", &output), 0);
    EXPECT_NE(output.find("usage: ppltool make-assets OUTDIR"), std::string::npos);
    // Searches for the path with its folder, so a help text that listed bare names would fail.
    for (const AssetFile& asset : allAssets()) EXPECT_NE(output.find(asset.relativePath), std::string::npos) << asset.name;
}

}  // namespace
