#include "base/file_bytes.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/test_paths.h"

namespace {

// The stream is a temporary, so it is flushed and closed when its statement ends, before the path
// is returned. A caller can therefore nest this call inside the read it is testing.
std::string writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(ReadWholeFile, ReadsARegularFileExactly) {
    const std::string dir = testing_paths::makeTempDir();
    std::string text(70000, '\0');
    // 31 is odd, so the low byte runs through all 256 values before repeating: 0, 31, 62, and 23
    // at i = 9 (279 - 256). Zero bytes and line ends are thus part of the data.
    for (size_t i = 0; i < text.size(); ++i) text[i] = char(i * 31);
    FileBytes bytes;
    ASSERT_EQ(readWholeFile(writeFile(dir + "/a.bin", text).c_str(), 1 << 20, bytes), FileReadResult::Ok);
    ASSERT_EQ(bytes.size(), text.size());
    EXPECT_EQ(0, std::memcmp(bytes.data(), text.data(), text.size()));
    std::filesystem::remove_all(dir);
}

TEST(ReadWholeFile, AnEmptyFileIsReadAsNoBytes) {
    const std::string dir = testing_paths::makeTempDir();
    FileBytes bytes;
    EXPECT_EQ(readWholeFile(writeFile(dir + "/empty", "").c_str(), 10, bytes), FileReadResult::Ok);
    EXPECT_EQ(bytes.size(), 0u);
    std::filesystem::remove_all(dir);
}

TEST(ReadWholeFile, TheLimitIsInclusive) {
    const std::string dir = testing_paths::makeTempDir();
    const std::string path = writeFile(dir + "/ten", "0123456789");
    FileBytes bytes;
    EXPECT_EQ(readWholeFile(path.c_str(), 10, bytes), FileReadResult::Ok);
    EXPECT_EQ(bytes.size(), 10u);
    // The same FileBytes still holds ten bytes from the read above, so this also proves that a
    // refusal empties it.
    EXPECT_EQ(readWholeFile(path.c_str(), 9, bytes), FileReadResult::TooLarge);
    EXPECT_EQ(bytes.data(), nullptr);
    EXPECT_EQ(bytes.size(), 0u);
    std::filesystem::remove_all(dir);
}

// Devices, pipes and directories are refused before any read: /dev/zero never ends, and a
// FIFO without a writer would block the opening call for ever.
TEST(ReadWholeFile, OnlyRegularFilesAreRead) {
    const std::string dir = testing_paths::makeTempDir();
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir + "/folder");
    symlink("/dev/zero", (dir + "/zero.ini").c_str());
    const struct {
        std::string path;
        FileReadResult result;
    } cases[] = {
        {fifo, FileReadResult::NotRegular},
        {dir + "/folder", FileReadResult::NotRegular},
        {dir + "/zero.ini", FileReadResult::NotRegular},
        {"/dev/null", FileReadResult::NotRegular},
        {dir + "/missing", FileReadResult::CannotOpen},
    };
    for (const auto& c : cases) {
        FileBytes bytes;
        // The limit of 2^40 bytes rules out size as the reason for a refusal.
        EXPECT_EQ(readWholeFile(c.path.c_str(), uint64_t(1) << 40, bytes), c.result) << c.path;
        EXPECT_EQ(bytes.size(), 0u) << c.path;
    }
    std::filesystem::remove_all(dir);
}

// Root reads files whatever their mode: the reads run in a child that is an ordinary user
// (nobody) when the tests run as root, as CI does. A readable file beside the secret one shows
// that the folder lets the child in, so that only the file's mode stops it.
TEST(ReadWholeFile, AnUnreadableFileCannotBeOpened) {
    const std::string dir = testing_paths::makeTempDir();
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    const std::string secret = writeFile(dir + "/secret", "x");
    const std::string open = writeFile(dir + "/open", "y");
    ASSERT_EQ(chmod(secret.c_str(), 0), 0);
    ASSERT_EQ(chmod(open.c_str(), 0644), 0);
    const pid_t child = fork();
    if (child == 0) {
        constexpr uid_t Nobody = 65534;
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0)) _exit(10);
        if (geteuid() == 0) _exit(11);
        FileBytes bytes;
        if (readWholeFile(open.c_str(), 10, bytes) != FileReadResult::Ok || bytes.size() != 1) _exit(12);
        const FileReadResult result = readWholeFile(secret.c_str(), 10, bytes);
        _exit(result == FileReadResult::CannotOpen && bytes.size() == 0 ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 10, 11: could not become another user; 12: the open file was not read; 13: the secret was.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::filesystem::remove_all(dir);
}

// A file that yields fewer bytes than its size said: sysfs gives every attribute a size of a
// page and reads back a few bytes. Exactly the bytes read come back, not the size said with an
// uninitialised tail.
TEST(ReadWholeFile, AFileShorterThanItsSizeGivesTheBytesItHolds) {
    const std::string path = "/sys/devices/system/cpu/possible";
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0) << path;
    ASSERT_FALSE(text.empty()) << path;
    ASSERT_GT(uint64_t(info.st_size), text.size()) << path << " no longer says it is larger than it is";
    FileBytes bytes;
    ASSERT_EQ(readWholeFile(path.c_str(), 1 << 20, bytes), FileReadResult::Ok);
    ASSERT_EQ(bytes.size(), text.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), text);
}

TEST(ReadWholeFile, EveryResultHasAPhrase) {
    for (const FileReadResult r : {FileReadResult::CannotOpen, FileReadResult::NotRegular, FileReadResult::TooLarge,
                                   FileReadResult::OutOfMemory})
        EXPECT_GT(std::strlen(describeFileRead(r)), 5u);
    EXPECT_STREQ(describeFileRead(FileReadResult::NotRegular), "is not a regular file");
}

}  // namespace
