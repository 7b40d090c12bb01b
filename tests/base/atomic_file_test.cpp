// Saving through a temporary file: replacing a file whole, and creating one under the next
// free numbered name without ever overwriting another, also while others race for names.

#include "base/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class AtomicFile : public testing::Test {
protected:
    void TearDown() override { fs::remove_all(dir); }
    std::string numbered(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "/shot-%04d.png", n);
        return dir + name;
    }
    std::string dir = testing_paths::makeTempDir();
};

TEST_F(AtomicFile, ReplaceWritesTheWholeFileWithTheUsualPermissions) {
    const std::string target = dir + "/file.bin";
    std::ofstream(target) << "old contents, longer than the new";
    const mode_t oldMask = ::umask(027);
    std::string error;
    const bool replaced = replaceFileAtomically(target, bytesOf("new"), error);
    ::umask(oldMask);
    ASSERT_TRUE(replaced) << error;
    EXPECT_EQ(readText(target), "new");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"file.bin"}) << "no temporary file left";
}

TEST_F(AtomicFile, ReplaceInAMissingFolderFailsAndSaysWhere) {
    std::string error;
    EXPECT_FALSE(replaceFileAtomically(dir + "/no/such/file", bytesOf("x"), error));
    EXPECT_NE(error.find(dir + "/no/such"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(AtomicFile, FreeNamesSkipExistingFilesAndLeaveThemAlone) {
    std::ofstream(numbered(1)) << "first";
    std::ofstream(numbered(2)) << "second";
    std::string error;
    const std::string taken = createFileUnderFreeName([&](int n) { return numbered(n); }, 1,
                                                                bytesOf("third"), error);
    EXPECT_EQ(taken, numbered(3)) << error;
    EXPECT_EQ(readText(numbered(1)), "first");
    EXPECT_EQ(readText(numbered(2)), "second");
    EXPECT_EQ(readText(numbered(3)), "third");
    // A gap is filled: the first free name wins.
    fs::remove(numbered(1));
    EXPECT_EQ(createFileUnderFreeName([&](int n) { return numbered(n); }, 1, bytesOf("again"), error),
              numbered(1));
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"shot-0001.png", "shot-0002.png", "shot-0003.png"}));
}

TEST_F(AtomicFile, AFolderThatCannotBeWrittenGivesNoNameAndNoLeftovers) {
    std::string error;
    EXPECT_EQ(createFileUnderFreeName([&](int n) { return dir + "/missing/" + std::to_string(n); }, 1,
                                                bytesOf("x"), error),
              "");
    EXPECT_FALSE(error.empty());
    // A name taken by a directory is skipped like a file (link answers "exists").
    fs::create_directory(numbered(1));
    EXPECT_EQ(createFileUnderFreeName([&](int n) { return numbered(n); }, 1, bytesOf("y"), error),
              numbered(2));
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"shot-0001.png", "shot-0002.png"}));
}

TEST_F(AtomicFile, ProcessesRacingForNamesEachGetTheirOwnFile) {
    // Several processes, each with a few threads, all saving at once into one folder.
    constexpr int Processes = 4, Threads = 4, FilesEach = 8;
    std::vector<pid_t> children;
    for (int p = 0; p < Processes; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            std::vector<std::thread> threads;
            std::vector<char> results(Threads, 1);
            for (int t = 0; t < Threads; ++t)
                threads.emplace_back([&, t] {
                    for (int i = 0; i < FilesEach; ++i) {
                        const std::string text = "writer " + std::to_string(p) + "." + std::to_string(t) + "." +
                                                 std::to_string(i) + std::string(4096, '#');
                        std::string error;
                        if (createFileUnderFreeName([&](int n) { return numbered(n); }, 1, bytesOf(text),
                                                              error)
                                .empty())
                            results[size_t(t)] = 0;
                    }
                });
            for (auto& thread : threads) thread.join();
            for (char r : results) ok = ok && r;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Every save has a file of its own with its whole text: none overwrote another.
    constexpr int Total = Processes * Threads * FilesEach;
    std::set<std::string> texts;
    for (int n = 1; n <= Total; ++n) {
        const std::string text = readText(numbered(n));
        EXPECT_EQ(text.size() > 4096 ? text.substr(text.size() - 4096) : "", std::string(4096, '#')) << n;
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), size_t(Total));
    EXPECT_EQ(filesIn(dir).size(), size_t(Total)) << "no temporary file left";
}

}  // namespace
