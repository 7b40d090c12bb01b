// Free names on a file system without hard links (FAT, a browser's in-memory one): the link
// this test binary puts in place of the C library's fails as such file systems fail it,
// while a test asks it to.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "tests/support/test_paths.h"

namespace {

std::atomic<int> linkFailure{0};  // the errno link gives while a test sets it; 0: the real link

}  // namespace

// A definition in the executable comes before the C library's when the dynamic linker resolves the
// name, so the saving code's calls land here too. It needs C linkage to have the same symbol name.
extern "C" int link(const char* from, const char* to) {
    if (const int failure = linkFailure.load()) {
        errno = failure;
        return -1;
    }
    using Link = int (*)(const char*, const char*);
    // RTLD_NEXT looks past this binary for the next "link"; calling link by name here would
    // recurse without end. The lookup runs once, at the first call that is not made to fail.
    static const Link real = reinterpret_cast<Link>(::dlsym(RTLD_NEXT, "link"));
    return real(from, to);
}

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file fails the comparison
// with its expected text.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Sorted because directory_iterator gives no fixed order.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs each test once per errno, in a new folder of its own.
class NoLinks : public testing::TestWithParam<int> {
protected:
    void SetUp() override { linkFailure = GetParam(); }
    void TearDown() override {
        // The variable outlives the fixture, so it is reset here to give later tests in this
        // process the real link.
        linkFailure = 0;
        fs::remove_all(dir);
    }
    std::string numbered(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "/shot-%04d.png", n);
        return dir + name;
    }
    std::string dir = testing_paths::makeTempDir();
};

TEST_P(NoLinks, FreeNamesAreClaimedByCreatingThemAndNothingIsOverwritten) {
    std::ofstream(numbered(1)) << "first";
    std::ofstream(numbered(3)) << "third";
    std::string error;
    const auto nameFor = [&](int n) { return numbered(n); };
    const std::vector<uint8_t> bytes{'n', 'e', 'w'};
    // Both searches start at 1. The first passes 1 and takes 2; the second passes 1, 2 and 3, and
    // takes 4.
    EXPECT_EQ(createFileUnderFreeName(nameFor, 1, bytes, error), numbered(2)) << error;
    EXPECT_EQ(createFileUnderFreeName(nameFor, 1, bytes, error), numbered(4)) << error;
    EXPECT_EQ(readText(numbered(1)), "first");
    EXPECT_EQ(readText(numbered(2)), "new");
    EXPECT_EQ(readText(numbered(3)), "third");
    EXPECT_EQ(readText(numbered(4)), "new");
    // No temporary file stays behind.
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"shot-0001.png", "shot-0002.png", "shot-0003.png",
                                                      "shot-0004.png"}));
}

TEST_P(NoLinks, AFolderThatCannotBeWrittenStillGivesNoNameAndNoLeftovers) {
    std::string error;
    // The missing parent folder makes every number fail, and not because the name is taken, so the
    // search must stop with an error instead of trying the next number.
    EXPECT_EQ(createFileUnderFreeName([&](int n) { return dir + "/missing/" + std::to_string(n); }, 1,
                                      std::vector<uint8_t>{'x'}, error),
              "");
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_empty(dir));
}

// The names replace the default index in the test's name, so that a failure shows which errno was
// set.
INSTANTIATE_TEST_SUITE_P(Errors, NoLinks, testing::Values(EPERM, EMLINK, EOPNOTSUPP),
                         [](const auto& row) { return std::string(row.param == EPERM    ? "EPERM"
                                                                  : row.param == EMLINK ? "EMLINK"
                                                                                        : "EOPNOTSUPP"); });

}  // namespace
