#include "app/camera_path.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_paths.h"

namespace {

std::string writeFile(const std::string& dir, const std::vector<char>& bytes) {
    const std::string path = dir + "/path.pth";
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

std::vector<char> fileBytes(int32_t count, const std::vector<PathKey>& keys, size_t trailing = 0) {
    std::vector<char> bytes(4, 0);
    std::memcpy(&bytes[0], &count, 4);
    bytes.resize(4 + keys.size() * sizeof(PathKey) + trailing, 7);
    if (!keys.empty()) std::memcpy(bytes.data() + 4, keys.data(), keys.size() * sizeof(PathKey));
    return bytes;
}

std::vector<char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool sameBits(const PathKey& a, const PathKey& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class CameraPathFiles : public testing::Test {
protected:
    std::string dir = testing_paths::makeTempDir();
};

TEST_F(CameraPathFiles, SaveThenLoadIsBitForBit) {
    CameraPath path;
    path.addKey(1.5f, -2.25f, 1e30f, 370.0f, -720.5f, std::nextafter(0.0f, 1.0f));
    path.addKey(-0.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
    path.addKey(std::nanf(""), 0, 0, 0, 0, 0);
    const std::string file = dir + "/path.pth";
    ASSERT_TRUE(path.save(file.c_str()));
    EXPECT_EQ(readBytes(file).size(), 4u + 3 * 24);

    CameraPath loaded;
    ASSERT_TRUE(loaded.load(file.c_str()));
    ASSERT_EQ(loaded.count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(sameBits(loaded.key(i), path.key(i))) << i;
}

TEST_F(CameraPathFiles, EmptyPathIsFourZeroBytes) {
    CameraPath path;
    const std::string file = dir + "/path.pth";
    ASSERT_TRUE(path.save(file.c_str()));
    EXPECT_EQ(readBytes(file), (std::vector<char>{0, 0, 0, 0}));
    path.addKey(1, 2, 3, 4, 5, 6);
    path.load(file.c_str());
    EXPECT_EQ(path.count(), 0);
}

struct LoadCase {
    const char* name;
    int32_t announced;
    int keysPresent;
    size_t trailingBytes;
    int expectedCount;
};

class LoadingCounts : public CameraPathFiles, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadingCounts, KeepOnlyCompleteAnnouncedKeys) {
    const LoadCase& c = GetParam();
    std::vector<PathKey> keys;
    for (int i = 0; i < c.keysPresent; ++i) keys.push_back({float(i), 0, 0, 0, 0, 0});
    const std::string file = writeFile(dir, fileBytes(c.announced, keys, c.trailingBytes));
    CameraPath path;
    path.addKey(9, 9, 9, 9, 9, 9);  // loading replaces whatever was there
    ASSERT_TRUE(path.load(file.c_str()));
    ASSERT_EQ(path.count(), c.expectedCount);
    for (int i = 0; i < c.expectedCount; ++i) EXPECT_EQ(path.key(i).x, float(i));
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadingCounts,
                         testing::Values(LoadCase{"exact", 3, 3, 0, 3},
                                         LoadCase{"truncatedRecord", 3, 2, 10, 2},
                                         LoadCase{"countBeyondFile", 0x7fffffff, 2, 0, 2},
                                         LoadCase{"negative", -5, 2, 0, 0},
                                         LoadCase{"zero", 0, 2, 0, 0},
                                         LoadCase{"extraBytesIgnored", 1, 3, 0, 1}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(CameraPathFiles, ShortOrMissingFiles) {
    CameraPath path;
    path.addKey(1, 1, 1, 1, 1, 1);
    EXPECT_FALSE(path.load((dir + "/none.pth").c_str()));
    EXPECT_EQ(path.count(), 0);
    const std::string file = writeFile(dir, {1, 0});  // not even a whole count
    EXPECT_TRUE(path.load(file.c_str()));
    EXPECT_EQ(path.count(), 0);
}

TEST_F(CameraPathFiles, FailedWriteLeavesFileAndKeys) {
    const std::string file = writeFile(dir, fileBytes(1, {{1, 2, 3, 4, 5, 6}}));
    const auto before = readBytes(file);
    CameraPath path;
    for (int i = 0; i < 100; ++i) path.addKey(float(i), 7, 7, 7, 7, 7);
    // A file-size limit makes the write fail part-way, even for root.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    tiny.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const bool saved = path.save(file.c_str());
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(readBytes(file), before);
    EXPECT_EQ(path.count(), 100);
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) entries += entry.is_regular_file();
    EXPECT_EQ(entries, 1) << "the temporary file must be removed";
}

TEST_F(CameraPathFiles, SaveOverADirectoryFailsCleanly) {
    const std::string target = dir + "/path.pth";
    std::filesystem::create_directory(target);
    CameraPath path;
    path.addKey(1, 2, 3, 4, 5, 6);
    EXPECT_FALSE(path.save(target.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(target));
}

TEST_F(CameraPathFiles, SaveIntoMissingDirectoryFailsCleanly) {
    CameraPath path;
    path.addKey(1, 2, 3, 4, 5, 6);
    EXPECT_FALSE(path.save((dir + "/no/such/dir/path.pth").c_str()));
    EXPECT_EQ(path.count(), 1);
    // No temporary file is left behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(CameraPathFiles, SaveReplacesTheFileWithoutLeftovers) {
    const std::string file = writeFile(dir, fileBytes(2, {{1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2}}));
    CameraPath path;
    path.addKey(5, 5, 5, 5, 5, 5);
    ASSERT_TRUE(path.save(file.c_str()));
    EXPECT_EQ(readBytes(file).size(), 28u);
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) entries += entry.is_regular_file();
    EXPECT_EQ(entries, 1);
}

TEST(CameraPathSampling, OneKeyHoldsStill) {
    CameraPath path;
    path.addKey(10, 20, 30, 1, 2, 3);
    for (float t : {0.0f, 0.3f, 1.0f, 7.75f}) {
        const PathKey k = path.sample(t);
        EXPECT_FLOAT_EQ(k.x, 10);
        EXPECT_FLOAT_EQ(k.y, 20);
        EXPECT_FLOAT_EQ(k.z, 30);
        EXPECT_FLOAT_EQ(k.yaw, 2);
    }
}

TEST(CameraPathSampling, TwoKeysEaseWithoutOvershoot) {
    CameraPath path;
    path.addKey(0, 0, 0, 0, 0, 0);
    path.addKey(100, -50, 8, 0, 0, 0);
    EXPECT_FLOAT_EQ(path.sample(0.5f).x, 50);
    EXPECT_FLOAT_EQ(path.sample(0.5f).y, -25);
    // A + (B - A)(3e^2 - 2e^3)
    EXPECT_NEAR(path.sample(0.25f).x, 100 * (3 * 0.0625 - 2 * 0.015625), 1e-4);
    EXPECT_FLOAT_EQ(path.sample(1.5f).x, 50);  // and back the same way
    for (float t = 0; t < 2; t += 0.05f) {
        EXPECT_GE(path.sample(t).x, -1e-4);
        EXPECT_LE(path.sample(t).x, 100 + 1e-4);
    }
}

TEST(CameraPathSampling, AnglesTurnTheShortWay) {
    CameraPath path;
    for (float yaw : {340.0f, 350.0f, 10.0f, 20.0f}) path.addKey(0, 0, 0, 0, yaw, 0);
    // Between the second and third key, with the first and fourth around them.
    EXPECT_FLOAT_EQ(path.sample(1.5f).yaw, 360.0f);
    // The stored keys keep their recorded values.
    EXPECT_EQ(path.key(2).yaw, 10.0f);
}

TEST(CameraPathSampling, WholePositionsHitTheKeysExactly) {
    CameraPath path;
    path.addKey(1, 2, 3, 10, 20, 30);
    path.addKey(4.5f, 5, 6, 11, 21, 31);
    path.addKey(7, 8.25f, 9, 12, 22, 32);
    for (int t = 0; t < 7; ++t) {
        const PathKey k = path.sample(float(t));
        const PathKey& want = path.key(t % 3);
        EXPECT_EQ(k.x, want.x);
        EXPECT_EQ(k.y, want.y);
        EXPECT_EQ(k.z, want.z);
        EXPECT_EQ(k.pitch, want.pitch);
    }
}

TEST(CameraPathSampling, HostileValuesNeitherHangNorCrash) {
    CameraPath path;
    path.addKey(0, 0, 0, 0, 1e30f, 0);
    path.addKey(0, 0, 0, 0, -1e30f, std::nanf(""));
    path.addKey(0, 0, 0, 0, INFINITY, 0);
    for (float t : {0.0f, 0.5f, 1.5f, 2.5f, 3e9f, 1e38f, -1.0f, std::nanf("")}) path.sample(t);
    CameraPath empty;
    const PathKey k = empty.sample(3.5f);
    EXPECT_EQ(k.x, 0);
}

}  // namespace
