#include "app/camera_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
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
    std::vector<char> bytes(4 + keys.size() * sizeof(PathKey) + trailing, 7);
    std::memcpy(bytes.data(), &count, 4);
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
    path.addKey(1.5f, -2.25f, PathKeyReach, 370.0f, -720.5f, std::nextafter(0.0f, 1.0f));
    path.addKey(-0.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
    path.addKey(-PathKeyReach, 0, 0, 1e30f, -3e38f, 0);  // angles may be any finite number
    const std::string file = dir + "/path.pth";
    ASSERT_TRUE(path.save(file.c_str()));
    EXPECT_EQ(readBytes(file).size(), 4u + 3 * 24);

    CameraPath loaded;
    std::string note = "stale";
    ASSERT_TRUE(loaded.load(file.c_str(), &note));
    EXPECT_EQ(note, "") << "taken whole";
    ASSERT_EQ(loaded.count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(sameBits(loaded.key(i), path.key(i))) << i;
}

// Insert never makes a path its file cannot give back: at the limit the key is refused, and the
// full path saves to a file that loads whole.
TEST_F(CameraPathFiles, APathStopsGrowingAtTheMostItsFileCanHold) {
    EXPECT_EQ(MaxCameraPathKeys, 1048575);
    CameraPath path;
    for (int i = 0; i < MaxCameraPathKeys; ++i) ASSERT_EQ(path.addKey(float(i % 1000), 0, 0, 0, 0, 0), i);
    EXPECT_EQ(path.addKey(1, 2, 3, 4, 5, 6), -1);
    EXPECT_EQ(path.count(), MaxCameraPathKeys);
    const std::string file = dir + "/path.pth";
    ASSERT_TRUE(path.save(file.c_str()));
    EXPECT_LE(readBytes(file).size(), MaxCameraPathFileBytes);
    CameraPath loaded;
    std::string note;
    ASSERT_TRUE(loaded.load(file.c_str(), &note)) << note;
    EXPECT_EQ(note, "");
    EXPECT_EQ(loaded.count(), MaxCameraPathKeys);
    EXPECT_TRUE(sameBits(loaded.key(MaxCameraPathKeys - 1), path.key(MaxCameraPathKeys - 1)));
    // One key fewer, and Insert adds again.
    path.clear();
    EXPECT_EQ(path.addKey(1, 2, 3, 4, 5, 6), 0);
}

TEST_F(CameraPathFiles, EmptyPathIsFourZeroBytes) {
    CameraPath path;
    const std::string file = dir + "/path.pth";
    ASSERT_TRUE(path.save(file.c_str()));
    EXPECT_EQ(readBytes(file), (std::vector<char>{0, 0, 0, 0}));
    path.addKey(1, 2, 3, 4, 5, 6);
    EXPECT_TRUE(path.load(file.c_str())) << "a path saved empty loads empty";
    EXPECT_EQ(path.count(), 0);
}

struct LoadCase {
    const char* name;
    int32_t announced;
    int keysPresent;
    size_t trailingBytes;
    bool taken;
    int expectedCount;  // with the keys already held kept when the file is refused
    const char* note;   // what load says; "" when the file is taken whole
};

class LoadingCounts : public CameraPathFiles, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadingCounts, KeepOnlyCompleteAnnouncedKeys) {
    const LoadCase& c = GetParam();
    std::vector<PathKey> keys;
    for (int i = 0; i < c.keysPresent; ++i) keys.push_back({float(i), 0, 0, 0, 0, 0});
    const std::string file = writeFile(dir, fileBytes(c.announced, keys, c.trailingBytes));
    CameraPath path;
    path.addKey(9, 9, 9, 9, 9, 9);  // loading replaces whatever was there, or keeps it
    std::string note;
    ASSERT_EQ(path.load(file.c_str(), &note), c.taken);
    EXPECT_EQ(note.empty() ? "" : note.substr(file.size()), c.note);
    ASSERT_EQ(path.count(), c.expectedCount);
    for (int i = 0; i < c.expectedCount; ++i) EXPECT_EQ(path.key(i).x, c.taken ? float(i) : 9.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadingCounts,
    testing::Values(LoadCase{"exact", 3, 3, 0, true, 3, ""},
                    LoadCase{"truncatedRecord", 3, 2, 10, true, 2, ": left out an incomplete last key; 2 keys loaded"},
                    LoadCase{"countBeyondFile", 0x7fffffff, 2, 0, true, 2,
                             ": the file ends 2147483645 keys short of the 2147483647 it announces"},
                    LoadCase{"negative", -5, 2, 0, false, 1, " is not a camera path: it announces -5 keys"},
                    LoadCase{"zero", 0, 2, 0, true, 0, ""},
                    LoadCase{"keysAnnouncedNoneThere", 4, 0, 0, false, 1,
                             " has no usable key: the path was not loaded"},
                    LoadCase{"extraBytesIgnored", 1, 3, 0, true, 1, ""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(CameraPathFiles, AFileThatCannotBeReadKeepsTheKeysHeld) {
    CameraPath path;
    path.addKey(1, 1, 1, 1, 1, 1);
    std::string note;
    EXPECT_FALSE(path.load((dir + "/none.pth").c_str(), &note));
    EXPECT_EQ(note, "cannot read " + dir + "/none.pth: No such file or directory");
    EXPECT_EQ(path.count(), 1);
    const std::string file = writeFile(dir, {1, 0});  // not even a whole count
    EXPECT_FALSE(path.load(file.c_str(), &note));
    EXPECT_EQ(note, file + " is not a camera path: it is 2 bytes long");
    EXPECT_EQ(path.count(), 1);
    std::filesystem::create_directory(dir + "/folder.pth");
    EXPECT_FALSE(path.load((dir + "/folder.pth").c_str(), &note));
    EXPECT_EQ(note, "cannot read " + dir + "/folder.pth: it is a folder");
    EXPECT_EQ(path.count(), 1);
    // A pipe fed without end, or one nobody writes to, is neither read nor waited on.
    ASSERT_EQ(mkfifo((dir + "/fifo.pth").c_str(), 0600), 0);
    EXPECT_FALSE(path.load((dir + "/fifo.pth").c_str(), &note));
    EXPECT_EQ(note, "cannot read " + dir + "/fifo.pth: it is not a regular file");
    EXPECT_FALSE(path.load("/dev/zero", &note));
    EXPECT_EQ(path.count(), 1);
}

// Keys that would put the camera where no picture can be drawn (NaN, infinity, 1e27) are
// left out and named; a file with nothing else is refused.
struct HostileKeysCase {
    const char* name;
    std::vector<PathKey> keys;
    bool taken;
    std::vector<float> xsLoaded;
    const char* note;
};

class HostileKeys : public CameraPathFiles, public testing::WithParamInterface<HostileKeysCase> {};

TEST_P(HostileKeys, AreLeftOutAndSaidSo) {
    const HostileKeysCase& c = GetParam();
    const std::string file = writeFile(dir, fileBytes(int32_t(c.keys.size()), c.keys));
    CameraPath path;
    path.addKey(-1, -1, -1, 0, 0, 0);
    std::string note;
    EXPECT_EQ(path.load(file.c_str(), &note), c.taken);
    EXPECT_EQ(note.substr(std::min(note.size(), file.size())), c.note);
    std::vector<float> xs;
    for (int i = 0; i < path.count(); ++i) xs.push_back(path.key(i).x);
    EXPECT_EQ(xs, c.xsLoaded);
}

const float nan = std::nanf("");

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileKeys,
    testing::Values(
        HostileKeysCase{"nanPitch", {{1, 0, 0, 0, 0, 0}, {2, 0, 0, nan, 0, 0}, {3, 0, 0, 0, 0, 0}}, true, {1, 3},
                        ": left out 1 key with values that are not finite numbers; 2 keys loaded"},
        HostileKeysCase{"infinitePositionAndFarKeys",
                        {{1, 0, 0, 0, 0, 0}, {INFINITY, 0, 0, 0, 0, 0}, {2, 0, 1e27f, 0, 0, 0},
                         {3, -32001, 0, 0, 0, 0}},
                        true,
                        {1},
                        ": left out 1 key with values that are not finite numbers and 2 keys farther than 32000 "
                        "units from the origin; 1 keys loaded"},
        HostileKeysCase{"nothingUsable",
                        {{nan, 0, 0, 0, 0, 0}, {0, 0, 0, 0, -INFINITY, 0}, {0, 4e4f, 0, 0, 0, 0}},
                        false,
                        {-1},
                        " has no usable key (2 keys with values that are not finite numbers and 1 key farther than "
                        "32000 units from the origin): the path was not loaded"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(CameraPathFiles, RandomBytesNeverGiveAKeyOutOfReach) {
    uint32_t state = 12345;
    for (int file = 0; file < 200; ++file) {
        std::vector<char> bytes(4 + size_t(state % 700));
        for (char& b : bytes) b = char((state = state * 1664525u + 1013904223u) >> 24);
        const std::string name = writeFile(dir, bytes);
        CameraPath path;
        path.addKey(5, 5, 5, 5, 5, 5);
        std::string note;
        if (!path.load(name.c_str(), &note)) {
            EXPECT_FALSE(note.empty());
            ASSERT_EQ(path.count(), 1);
            EXPECT_EQ(path.key(0).x, 5.0f);
            continue;
        }
        for (int i = 0; i < path.count(); ++i) {
            const PathKey& k = path.key(i);
            for (const float v : {k.x, k.y, k.z, k.pitch, k.yaw, k.roll}) ASSERT_TRUE(std::isfinite(v)) << file;
            for (const float v : {k.x, k.y, k.z}) ASSERT_LE(std::fabs(v), PathKeyReach) << file;
        }
    }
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
    std::string error;
    const bool saved = path.save(file.c_str(), &error);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(error, "cannot write " + file + ": File too large (over the file-size limit, ulimit -f)");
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

// Four keys with uneven steps, sampled between keys: each value worked out by hand from
// p1 + (p2 - p0)e + (A - P)e^2 + Pe^3, A = p0 - p1, P = (p3 - p2) - A, with p0..p3 the keys
// around the segment (the loop wraps). A curve with another tangent scale (Catmull-Rom's
// half, say) misses every row; the fractions are exact in binary, so the sums are too.
struct CurveCase {
    float t;
    float x;      // keys 0, 10, 40, 20
    float pitch;  // keys -20, 30, 10, 90 (steps under 180 degrees: nothing to unwrap)
};

TEST(CameraPathSampling, FollowsTheCurveThroughTheFourKeysAround) {
    CameraPath path;
    path.addKey(0, 0, 0, -20, 0, 0);
    path.addKey(10, 0, 0, 30, 0, 0);
    path.addKey(40, 0, 0, 10, 0, 0);
    path.addKey(20, 0, 0, 90, 0, 0);
    const CurveCase cases[] = {
        // t = 1.25: p = (0, 10, 40, 20), e = 1/4: A = -10, P = -10: 10 + 40/4 + 0 - 10/64.
        //           pitch p = (-20, 30, 10, 90): A = -50, P = 130: 30 + 30/4 - 180/16 + 130/64.
        {1.25f, 19.84375f, 28.28125f},
        // t = 0.5, wrapping back: p = (20, 0, 10, 40): A = 20, P = 10: 0 - 10/2 + 10/4 + 10/8,
        //          below both keys of the segment. Pitch (90, -20, 30, 10): -20 - 60/2 + 240/4 - 130/8.
        {0.5f, -1.25f, -6.25f},
        // t = 2.75: p = (10, 40, 20, 0): A = -30, P = 10: 40 + 10(3/4) - 40(9/16) + 10(27/64).
        //           Pitch (30, 10, 90, -20): A = 20, P = -130: 10 + 60(3/4) + 150(9/16) - 130(27/64).
        {2.75f, 29.21875f, 84.53125f},
        // t = 3.5, wrapping forward: p = (40, 20, 0, 10): A = 20, P = -10: 20 - 40/2 + 30/4 - 10/8.
        //          Pitch (10, 90, -20, 30): A = -80, P = 130: 90 - 30/2 - 210/4 + 130/8.
        {3.5f, 6.25f, 38.75f},
    };
    for (const CurveCase& c : cases) {
        const PathKey k = path.sample(c.t);
        EXPECT_FLOAT_EQ(k.x, c.x) << "t = " << c.t;
        EXPECT_FLOAT_EQ(k.pitch, c.pitch) << "t = " << c.t;
    }
}

TEST(CameraPathSampling, HostileValuesNeitherHangNorCrash) {
    // Absurd angles beside ordinary positions: sampling ends, the positions come out as a
    // path with tame angles gives them, and no field leaks into another.
    CameraPath path, tame;
    const float xs[] = {1, 2, 4};
    path.addKey(xs[0], 0, 0, 0, 1e30f, 0);
    path.addKey(xs[1], 0, 0, 0, -1e30f, std::nanf(""));
    path.addKey(xs[2], 0, 0, 0, INFINITY, 0);
    for (const float x : xs) tame.addKey(x, 0, 0, 0, 0, 0);
    for (float t : {0.0f, 0.5f, 1.5f, 2.5f, 3e9f, 1e38f, -1.0f, std::nanf("")}) {
        const PathKey k = path.sample(t);
        EXPECT_EQ(k.x, tame.sample(t).x) << "t = " << t;
        EXPECT_EQ(k.y, 0) << "t = " << t;
        EXPECT_EQ(k.z, 0) << "t = " << t;
        EXPECT_EQ(k.pitch, 0) << "t = " << t;
    }
    // Far along the loop: 3e9 is a whole number of turns of three keys, so the first key.
    EXPECT_EQ(path.sample(3e9f).x, xs[0]);
    // A position before the start, or not a number, samples the start.
    EXPECT_TRUE(sameBits(path.sample(-1.0f), path.sample(0.0f)));
    EXPECT_TRUE(sameBits(path.sample(std::nanf("")), path.sample(0.0f)));
    CameraPath empty;
    EXPECT_TRUE(sameBits(empty.sample(3.5f), PathKey{}));
}

// Both found by the fuzzer: one input hung, the other took 22 million turns per angle.
TEST(CameraPathSampling, HugeAnglesEndTheirUnwrappingNextToTheirPredecessor) {
    // Near 1e10 one float step is 1024 degrees: taking a turn off a value rounds back to the
    // value itself, so unwrapping one turn at a time never ended.
    const float big = 1e10f, next = std::nextafter(big, INFINITY);
    CameraPath coarse;
    coarse.addKey(0, 0, 0, 0, big, 0);
    coarse.addKey(0, 0, 0, 0, next, 0);
    coarse.addKey(0, 0, 0, 0, big, 0);
    EXPECT_EQ(coarse.sample(0).yaw, big);
    EXPECT_EQ(coarse.sample(1).yaw, next);
    EXPECT_TRUE(std::isfinite(coarse.sample(1.5f).yaw));
    // A gap of 1e32 turns: cutting whole turns off by a product of 360 lost the result (it
    // came out as 0, and single turns then climbed to 2^33). Unwrapped against 2.5e17, the
    // second key must end within a turn of it.
    CameraPath far;
    far.addKey(0, 0, 0, 0, 2.5e17f, 0);
    far.addKey(0, 0, 0, 0, -4.5e34f, 0);
    EXPECT_LE(std::fabs(double(far.sample(1).yaw) - far.key(0).yaw), 360.0);
}

}  // namespace

// Found by fuzzing: near 1e10 a float's step is 1024, so turning by 360 changes nothing;
// keys a few steps apart there must still give a pose, not an endless unwrapping.
TEST(CameraPathSampling, AnglesWhereATurnIsBelowTheFloatStepStillSample) {
    CameraPath path;
    path.addKey(0, 0, 0, 1e10f, 1e10f, 0);
    path.addKey(0, 0, 0, 1e10f + 4096, -1e10f, 1e14f);
    path.addKey(0, 0, 0, -1e10f, 1e10f + 2048, -3e38f);
    for (float t : {0.0f, 0.5f, 1.25f, 2.75f}) {
        const PathKey k = path.sample(t);
        EXPECT_TRUE(std::isfinite(k.pitch) && std::isfinite(k.yaw) && std::isfinite(k.roll)) << t;
    }
    // Whole positions still hit the keys.
    EXPECT_EQ(path.sample(1.0f).pitch, 1e10f + 4096);
}
