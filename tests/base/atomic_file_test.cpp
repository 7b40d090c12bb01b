// Saving through a temporary file: replacing a file whole, and creating one under the next
// free numbered name without ever overwriting another, also while others race for names.

#include "base/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an exception.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Sorted because a directory is listed in no fixed order. Every entry is included, so a temporary
// file left behind shows up as an extra name.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets a new folder, removed with its contents afterwards. Forked children must leave
// through _exit: returning into the test runner would run TearDown in the child and delete the
// folder while the parent still uses it.
class AtomicFile : public testing::Test {
protected:
    void TearDown() override { fs::remove_all(dir); }
    // Pads the number to four digits: 3 gives "/shot-0003.png" below the test's folder.
    std::string numbered(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "/shot-%04d.png", n);
        return dir + name;
    }
    std::string dir = testing_paths::makeTempDir();
};

mode_t modeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A save under a umask of the test's choosing; the umask as it was afterwards.
bool replaceUnderUmask(mode_t mask, const std::string& path, const std::string& text, std::string& error) {
    const mode_t oldMask = ::umask(mask);
    const bool replaced = replaceFileAtomically(path, bytesOf(text), error);
    ::umask(oldMask);
    return replaced;
}

TEST_F(AtomicFile, ReplaceWritesTheWholeFileWithTheUsualPermissions) {
    const std::string target = dir + "/file.bin";
    std::string error;
    // A new file: 0666 less the umask.
    ASSERT_TRUE(replaceUnderUmask(027, target, "old contents, longer than the new", error)) << error;
    EXPECT_EQ(modeOf(target), 0640u);
    // An existing file keeps its permissions, whatever the umask, and none of its old bytes.
    ASSERT_TRUE(replaceUnderUmask(0, target, "new", error)) << error;
    EXPECT_EQ(readText(target), "new");
    EXPECT_EQ(modeOf(target), 0640u);
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    ASSERT_TRUE(replaceUnderUmask(077, target, "newer", error)) << error;
    EXPECT_EQ(readText(target), "newer");
    EXPECT_EQ(modeOf(target), 0604u);
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"file.bin"}) << "no temporary file left";
}

// Every name below dir, links as links: "name" for a file, "name -> text" for a link, "name/"
// for a folder.
std::vector<std::string> treeOf(const std::string& dir, const std::string& prefix = {}) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = prefix + entry.path().filename().string();
        const fs::file_type type = entry.symlink_status().type();
        if (type == fs::file_type::symlink) {
            names.push_back(name + " -> " + fs::read_symlink(entry.path()).string());
        } else if (type == fs::file_type::directory) {
            names.push_back(name + "/");
            const std::vector<std::string> inside = treeOf(entry.path().string(), name + "/");
            names.insert(names.end(), inside.begin(), inside.end());
        } else {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct LinkCase {
    const char* name;
    // Folders and links made in the test's folder (each link: its name and its text; "@"
    // in a text stands for the test's folder), then the file the save must replace, with
    // its old permissions (0: no file there yet).
    std::vector<std::string> folders;
    std::vector<std::pair<std::string, std::string>> links;
    std::string saved;  // relative to the test's folder
    mode_t oldMode;
};

class AtomicFileLinks : public AtomicFile, public testing::WithParamInterface<LinkCase> {};

// A save through a link replaces the file the link names and leaves the link a link: the
// program's path.pth may be a link into a folder of tours.
TEST_P(AtomicFileLinks, ASaveThroughLinksReplacesTheFileTheyNameAndKeepsItsMode) {
    const LinkCase& c = GetParam();
    for (const std::string& folder : c.folders) fs::create_directories(dir + "/" + folder);
    for (auto [name, text] : c.links) {
        if (const size_t at = text.find('@'); at != std::string::npos) text.replace(at, 1, dir);
        fs::create_symlink(text, dir + "/" + name);
    }
    const std::string saved = dir + "/" + c.saved;
    if (c.oldMode) {
        std::ofstream(saved) << "the old file, longer than the new";
        ASSERT_EQ(::chmod(saved.c_str(), c.oldMode), 0);
    }
    const std::vector<std::string> before = treeOf(dir);

    // From another working directory, so that a relative link read from there would miss.
    const fs::path workingDirectory = fs::current_path();
    fs::current_path("/");
    std::string error;
    const bool replaced = replaceUnderUmask(077, dir + "/" + c.links.front().first, "new", error);
    fs::current_path(workingDirectory);

    ASSERT_TRUE(replaced) << error;
    EXPECT_EQ(readText(saved), "new");
    EXPECT_EQ(modeOf(saved), c.oldMode ? c.oldMode : 0600u) << "an old file's mode, a new one's from the umask";
    std::vector<std::string> after = before;
    if (!c.oldMode) {
        after.push_back(c.saved);
        std::sort(after.begin(), after.end());
    }
    EXPECT_EQ(treeOf(dir), after) << "the links as they were, no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AtomicFileLinks,
    testing::Values(LinkCase{"link", {"tours"}, {{"path.pth", "@/tours/hall.pth"}}, "tours/hall.pth", 0640},
                    LinkCase{"chainOfLinks",
                             {"tours", "old"},
                             {{"path.pth", "@/old/path.pth"}, {"old/path.pth", "@/tours/hall.pth"}},
                             "tours/hall.pth",
                             0604},
                    LinkCase{"danglingLink", {"tours"}, {{"path.pth", "@/tours/new.pth"}}, "tours/new.pth", 0},
                    // Each relative link from its own folder: run/path.pth to ../tours/a,
                    // a link to hall.pth beside it.
                    LinkCase{"relativeLinks",
                             {"run", "tours"},
                             {{"run/path.pth", "../tours/a"}, {"tours/a", "hall.pth"}},
                             "tours/hall.pth",
                             0640}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(AtomicFile, ALoopOfLinksIsAnErrorThatChangesNothing) {
    fs::create_symlink(dir + "/b", dir + "/a");
    fs::create_symlink(dir + "/a", dir + "/b");
    std::string error;
    EXPECT_FALSE(replaceFileAtomically(dir + "/a", bytesOf("x"), error));
    EXPECT_NE(error.find("cannot write " + dir + "/a: Too many levels of symbolic links"), std::string::npos)
        << error;
    EXPECT_FALSE(checkFileReplaceable(dir + "/a", error));
    EXPECT_EQ(treeOf(dir), (std::vector<std::string>{"a -> " + dir + "/b", "b -> " + dir + "/a"}));
}

// The temporary file goes beside the file the link names, not beside the link: a rename
// cannot cross from one file system to another.
TEST_F(AtomicFile, ALinkToAnotherFileSystemIsSavedThere) {
    struct stat shm {}, here {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(dir.c_str(), &here) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no /dev/shm on another file system than " << dir;
    std::string linkFolder = "/dev/shm/ppl-test-XXXXXX";
    ASSERT_TRUE(::mkdtemp(linkFolder.data()));
    const std::string link = linkFolder + "/path.pth", target = dir + "/hall.pth";
    std::ofstream(target) << "old";
    fs::create_symlink(target, link);
    std::string error;
    EXPECT_TRUE(checkFileReplaceable(link, error)) << error;
    EXPECT_TRUE(replaceFileAtomically(link, bytesOf("new"), error)) << error;
    EXPECT_EQ(readText(target), "new");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(filesIn(linkFolder), std::vector<std::string>{"path.pth"});
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"hall.pth"});
    fs::remove_all(linkFolder);
}

// When the last step fails, the complete temporary file must not stay behind.
TEST_F(AtomicFile, AFailedRenameOrLinkLeavesNoTemporaryFile) {
    // A folder of that name, not empty: rename(2) refuses to put a file in its place.
    const std::string folder = dir + "/path.pth";
    fs::create_directory(folder);
    std::ofstream(folder + "/inside") << "kept";
    std::string error;
    EXPECT_FALSE(replaceFileAtomically(folder, bytesOf("new"), error));
    EXPECT_NE(error.find("cannot write " + folder + ": Is a directory"), std::string::npos) << error;
    EXPECT_EQ(treeOf(dir), (std::vector<std::string>{"path.pth/", "path.pth/inside"}));

    // The first name is taken; the next one cannot be linked (its folder is missing), which
    // is no "exists" to go on from.
    std::ofstream(numbered(1)) << "first";
    const auto nameFor = [&](int n) { return n == 1 ? numbered(1) : dir + "/missing/shot-" + std::to_string(n); };
    EXPECT_EQ(createFileUnderFreeName(nameFor, 1, bytesOf("second"), error), "");
    EXPECT_NE(error.find("cannot write " + dir + "/missing/shot-2: No such file or directory"), std::string::npos)
        << error;
    EXPECT_EQ(treeOf(dir), (std::vector<std::string>{"path.pth/", "path.pth/inside", "shot-0001.png"}));
    EXPECT_EQ(readText(numbered(1)), "first");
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
    // The arguments are a function from number to path, the first number to try and the contents.
    // The path taken comes back, or an empty string on failure.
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
    // The function can supply numbers without end, so the search must stop at an error other than
    // "exists"; a missing folder would otherwise be tried for ever.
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

// What a save under a file-size limit did, in a child process of its own (the limit and the
// signal are the process's): the child's exit status, and the error texts it sent back.
struct LimitedRun {
    bool exited = false;  // false: killed by a signal (SIGXFSZ: the fault)
    // The exit code when exited is true, otherwise the signal's number; -1 when the child could
    // not be started or waited for.
    int status = -1;
    std::string errors;
};

// Runs save in a forked child and sends its error text back through a pipe. The child exits with 0
// when save succeeded, 1 when it failed, 3 when the limit could not be set and 4 when the text
// could not be sent, so a broken setup is not mistaken for a failed save.
LimitedRun underFileSizeLimit(rlim_t limit, const std::function<bool(std::string& error)>& save) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::signal(SIGXFSZ, SIG_DFL);  // as a program that never heard of it has it
        rlimit tiny{};
        ::getrlimit(RLIMIT_FSIZE, &tiny);
        // Only the soft limit changes; the hard one keeps the value getrlimit gave.
        tiny.rlim_cur = limit;
        if (::setrlimit(RLIMIT_FSIZE, &tiny) != 0) ::_exit(3);
        std::string error;
        const bool saved = save(error);
        // The limit applies to files and not to pipes, so the text gets through even when the
        // limit is 0.
        if (::write(fds[1], error.data(), error.size()) < 0) ::_exit(4);
        ::_exit(saved ? 0 : 1);
    }
    ::close(fds[1]);
    LimitedRun run;
    char buffer[512];
    // Reads to the end before waiting for the child, which could otherwise block on a full pipe
    // while the parent waits for it. The end is seen only because the parent has closed its own
    // writing side above.
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;) run.errors.append(buffer, size_t(got));
    ::close(fds[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return run;
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return run;
}

TEST_F(AtomicFile, AFileSizeLimitIsAWriteErrorNotTheEndOfTheProcess) {
    const std::string target = dir + "/file.bin";
    std::ofstream(target) << "the old file";
    // Five times the limit of 1000 bytes used below. Going past the limit raises SIGXFSZ, which by
    // default kills the process; only when the signal is held off does the write fail with "File
    // too large".
    const std::vector<uint8_t> big(5000, 'x');

    const LimitedRun replace = underFileSizeLimit(1000, [&](std::string& error) {
        return replaceFileAtomically(target, big, error);
    });
    EXPECT_TRUE(replace.exited) << "killed by signal " << replace.status;
    EXPECT_EQ(replace.status, 1);
    EXPECT_NE(replace.errors.find("cannot write " + target + ": File too large"), std::string::npos)
        << replace.errors;
    EXPECT_EQ(readText(target), "the old file");

    const LimitedRun numberedFile = underFileSizeLimit(1000, [&](std::string& error) {
        return !createFileUnderFreeName([&](int n) { return numbered(n); }, 1, big, error).empty();
    });
    EXPECT_TRUE(numberedFile.exited) << "killed by signal " << numberedFile.status;
    EXPECT_EQ(numberedFile.status, 1);
    EXPECT_NE(numberedFile.errors.find("File too large"), std::string::npos) << numberedFile.errors;

    // The check before long work finds a limit of nothing at all.
    const LimitedRun check =
        underFileSizeLimit(0, [&](std::string& error) { return checkFileReplaceable(target, error); });
    EXPECT_TRUE(check.exited) << "killed by signal " << check.status;
    EXPECT_EQ(check.status, 1);
    // An empty file can still be created under a limit of 0, so creating one would not be enough
    // to notice it.
    EXPECT_NE(check.errors.find("File too large"), std::string::npos) << check.errors;

    // Within the limit the same save goes through, and the signal mask is as it was.
    const LimitedRun small = underFileSizeLimit(1000, [&](std::string& error) {
        sigset_t before, after;
        // With no new set given, the call changes nothing and only reports the current mask.
        pthread_sigmask(SIG_BLOCK, nullptr, &before);
        const bool saved = replaceFileAtomically(target, bytesOf("new"), error);
        pthread_sigmask(SIG_BLOCK, nullptr, &after);
        // The child cannot use the parent's test checks, so a changed mask is reported as an error
        // text, which also makes the save count as failed.
        if (sigismember(&before, SIGXFSZ) != sigismember(&after, SIGXFSZ)) error = "the mask changed";
        return saved && error.empty();
    });
    EXPECT_EQ(small.status, 0) << small.errors;
    EXPECT_EQ(readText(target), "new");
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"file.bin"}) << "no temporary file left";
}

TEST_F(AtomicFile, TheCheckBeforeLongWorkLeavesNothingBehind) {
    std::string error;
    EXPECT_TRUE(checkFileReplaceable(dir + "/new.csv", error)) << error;
    std::ofstream(dir + "/old.csv") << "kept";
    EXPECT_TRUE(checkFileReplaceable(dir + "/old.csv", error)) << error;
    EXPECT_EQ(readText(dir + "/old.csv"), "kept");
    // new.csv was checked first but is not in the list: the check must not create its target.
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"old.csv"});

    EXPECT_FALSE(checkFileReplaceable(dir + "/no/such/folder/x.csv", error));
    EXPECT_NE(error.find(dir + "/no/such/folder"), std::string::npos) << error;
    fs::create_directory(dir + "/folder");
    // A file cannot be renamed over a directory, so the check has to refuse it before the work is
    // done.
    EXPECT_FALSE(checkFileReplaceable(dir + "/folder", error));
    EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;
}

TEST_F(AtomicFile, ProcessesRacingForNamesEachGetTheirOwnFile) {
    // Several processes, each with a few threads, all saving at once into one folder.
    constexpr int Processes = 4, Threads = 4, FilesEach = 8;
    // All children are started before any is waited for, so that their saves overlap.
    std::vector<pid_t> children;
    for (int p = 0; p < Processes; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            std::vector<std::thread> threads;
            // char and not bool: vector<bool> packs several flags into a byte, and threads writing
            // neighbouring ones would race.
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
        // Each text ends in 4096 marks after its writer's label, so a file cut short fails here.
        EXPECT_EQ(text.size() > 4096 ? text.substr(text.size() - 4096) : "", std::string(4096, '#')) << n;
        texts.insert(text);
    }
    // The labels are all different, so a text stored twice or lost to another writer makes the set
    // smaller than 128.
    EXPECT_EQ(texts.size(), size_t(Total));
    EXPECT_EQ(filesIn(dir).size(), size_t(Total)) << "no temporary file left";
}

}  // namespace
