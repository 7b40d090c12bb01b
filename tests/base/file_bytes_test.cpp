/*
 * Checks readWholeFile against real files made in a fresh temporary folder, looking at both the
 * result code and what the FileBytes holds afterwards. The reading tests share one order: make the
 * folder, put something in it, make the call, remove the folder. Removal is the last statement, so
 * a failed ASSERT returns before it and leaves the folder on disk. The phrases for the failure
 * results are tested at the end without touching the disk.
 */
#include "base/file_bytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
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

TEST(ReadWholeFile, AnUnreadableFileCannotBeOpened) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads files whatever their mode";
    const std::string dir = testing_paths::makeTempDir();
    const std::string path = writeFile(dir + "/secret", "x");
    // Mode 0 stops the open but not the clean-up, since removing a file needs write permission on
    // its folder only.
    chmod(path.c_str(), 0);
    FileBytes bytes;
    EXPECT_EQ(readWholeFile(path.c_str(), 10, bytes), FileReadResult::CannotOpen);
    std::filesystem::remove_all(dir);
}

TEST(ReadWholeFile, EveryResultHasAPhrase) {
    for (const FileReadResult r : {FileReadResult::CannotOpen, FileReadResult::NotRegular, FileReadResult::TooLarge,
                                   FileReadResult::OutOfMemory})
        EXPECT_GT(std::strlen(describeFileRead(r)), 5u);
    EXPECT_STREQ(describeFileRead(FileReadResult::NotRegular), "is not a regular file");
}

}  // namespace
