// The music through SDL's disk audio driver, which writes what the device would play to a
// file: the file must hold the module as libopenmpt decodes it.

#include "app/music_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/disk_audio.h"
#include "tests/support/poll.h"
#include "tests/support/test_paths.h"

namespace {

using disk_audio::readSamples;

// Under the build's binary directory, not the source tree. The DiskAudio fixture asserts that it
// exists before each of its tests.
std::string moduleFile() { return testing_paths::binaryDir() + "/out/run/Raza.mod"; }

// Decoded at the player's own rate, so the result can be compared with the device's file sample by
// sample. The length is in frames of two samples: 4096 frames give 8192 samples.
std::vector<int16_t> referenceSamples(size_t frames) {
    return disk_audio::moduleOpening(moduleFile(), MusicPlayer::SampleRate, frames);
}

// Length of one pass through the module as libopenmpt reports it, read from a fresh stream
// independently of the player.
double moduleSeconds() {
    std::ifstream in(moduleFile(), std::ios::binary);
    return openmpt::module(in).get_duration_seconds();
}

// How many samples the device has written so far.
size_t samplesWritten(const std::string& file) {
    // The error_code overload does not throw: until the device creates its file, the size query
    // fails and the count is 0, so polling can begin at once.
    std::error_code error;
    const uintmax_t bytes = std::filesystem::file_size(file, error);
    return error ? 0 : size_t(bytes / 2);
}

// Waits until the device has written `samples` samples; whether it did in time.
bool waitForSamples(const std::string& file, size_t samples) {
    // Counts by file size alone, so silence counts as much as music.
    return polling::pollUntil([&] { return samplesWritten(file) >= samples; });
}

// Waits until the device has written `samples` samples from its first sound on.
bool waitForSound(const std::string& file, size_t samples) {
    // Each poll reads the whole file again, hence the 50 ms between polls. Leading silence does
    // not count towards the total.
    return polling::pollUntil([&] { return disk_audio::samplesFromFirstSound(readSamples(file)) >= samples; },
                              polling::Patience, std::chrono::milliseconds(50));
}

// Looks at the half-open range [from, to), cut off at the end of the vector. An empty or
// out-of-bounds range counts as silent, so callers check sizes or contents separately.
bool silent(const std::vector<int16_t>& samples, size_t from, size_t to) {
    for (size_t i = from; i < to && i < samples.size(); ++i)
        if (samples[i] != 0) return false;
    return true;
}

class DiskAudio : public testing::Test {
protected:
    // SDL takes its driver and output file from the environment, so these must be set before a
    // test calls init. The delay is unset so that an inherited value cannot change the device's
    // pace.
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(moduleFile())) << moduleFile();
        dir_ = testing_paths::makeTempDir();
        output = dir_ + "/out.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        unsetenv("SDL_DISKAUDIODELAY");
    }
    // The environment belongs to the whole process: left set, it would send the audio of later
    // tests to a file in a removed directory.
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
        std::filesystem::remove_all(dir_);
    }

    std::string output;

private:
    std::string dir_;
};

TEST_F(DiskAudio, PlaysTheModuleAsDecoded) {
    {
        // The player lives in an inner scope, so it is gone before the file is read back.
        MusicPlayer player;
        ASSERT_TRUE(player.init(MusicPlayer::SampleRate));
        player.setGlobalVolume(100);
        const MusicPlayer::Handle music = player.loadMusic(moduleFile(), true);
        ASSERT_NE(music, 0u);
        // Playing before the device starts, so the file begins with the module's first sample.
        EXPECT_TRUE(player.play(music));
        EXPECT_TRUE(player.start());
        // A quarter of a second of music, and a little more.
        EXPECT_TRUE(waitForSound(output, MusicPlayer::SampleRate / 2 + 256)) << samplesWritten(output);
        player.freeMusic(music);
        player.stop();
        player.free();
    }
    const std::vector<int16_t> written = readSamples(output);
    const std::vector<int16_t> expected = referenceSamples(MusicPlayer::SampleRate / 4);
    // A reference of pure zeros would match any silent output and prove nothing.
    ASSERT_FALSE(silent(expected, 0, expected.size()));
    EXPECT_GE(disk_audio::findOpening(written, expected), 0) << "a quarter of a second of music at real-time pace";
}

TEST_F(DiskAudio, VolumeScalesTheSamples) {
    {
        MusicPlayer player;
        ASSERT_TRUE(player.init(MusicPlayer::SampleRate));
        player.setGlobalVolume(50);
        player.play(player.loadMusic(moduleFile(), true));
        player.start();
        // 4096 stereo frames are 8192 samples; with the 256 extra the wait is for 8448, enough to
        // hold the whole reference.
        EXPECT_TRUE(waitForSound(output, 4096 * 2 + 256)) << samplesWritten(output);
    }
    const std::vector<int16_t> written = readSamples(output);
    const std::vector<int16_t> full = referenceSamples(4096);
    std::vector<int16_t> half;
    // The product is computed as int, so it cannot overflow 16 bits, and the division truncates
    // towards zero: 32767 becomes 16383 and -3 becomes -1.
    for (const int16_t sample : full) half.push_back(int16_t(sample * 50 / 100));
    EXPECT_GE(disk_audio::findOpening(written, half), 0);
}

TEST_F(DiskAudio, LoopsPastTheEndOfTheModule) {
    // Overrides what SetUp left, before init; at real-time pace the test would last as long as the
    // module. TearDown clears it again.
    setenv("SDL_DISKAUDIODELAY", "0", 1);  // as fast as the decoder goes
    const double seconds = moduleSeconds();
    ASSERT_GT(seconds, 1.0);
    // Seconds to interleaved stereo samples. For example, 10 s at 44100 Hz end at sample 882000;
    // two more seconds make wanted 1058400, and the silence check below covers 970200 up to there.
    const size_t endSample = size_t(seconds * MusicPlayer::SampleRate) * 2;
    const size_t wanted = endSample + 2 * MusicPlayer::SampleRate * 2;
    {
        MusicPlayer player;
        ASSERT_TRUE(player.init(MusicPlayer::SampleRate));
        player.play(player.loadMusic(moduleFile(), true));
        player.start();
        EXPECT_TRUE(waitForSamples(output, wanted)) << samplesWritten(output);
    }
    const std::vector<int16_t> written = readSamples(output);
    // Must stop the test here: silent() clips its range to the vector, so a short file would leave
    // less than the intended second to look at.
    ASSERT_GE(written.size(), wanted);
    // The second after the module's end is the start again, not silence.
    EXPECT_FALSE(silent(written, endSample + MusicPlayer::SampleRate * 2, wanted));
}

TEST_F(DiskAudio, MissingModuleGivesSilence) {
    {
        MusicPlayer player;
        ASSERT_TRUE(player.init(MusicPlayer::SampleRate));
        player.setGlobalVolume(100);
        player.start();
        // A path inside the test's own temporary directory, where nothing creates such a file.
        const MusicPlayer::Handle music = player.loadMusic(output + ".missing.mod", true);
        EXPECT_EQ(music, 0u);
        EXPECT_FALSE(player.play(music));
        // The device runs: what it writes is what was played.
        EXPECT_TRUE(waitForSamples(output, 4096)) << samplesWritten(output);
        player.freeMusic(music);
        player.stop();
        player.free();
    }
    const std::vector<int16_t> written = readSamples(output);
    // silent() is true of an empty vector, so the next check needs this one.
    EXPECT_FALSE(written.empty());
    EXPECT_TRUE(silent(written, 0, written.size()));
}

TEST_F(DiskAudio, NotAModuleGivesNone) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before loadMusic opens it.
    std::ofstream(output + ".mod") << "this is text, not a tracker module";
    MusicPlayer player;
    ASSERT_TRUE(player.init(MusicPlayer::SampleRate));
    EXPECT_EQ(player.loadMusic(output + ".mod", true), 0u);
}

// Outside the fixture, so it sets and clears the driver variable itself. The checks are EXPECTs,
// which let a failing run still reach the unsetenv at the end.
TEST(MusicPlayer, WithoutADeviceEveryStepIsHarmless) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    MusicPlayer player;
    std::string why;
    EXPECT_FALSE(player.init(MusicPlayer::SampleRate, &why));
    EXPECT_FALSE(why.empty()) << "the audio system's reason";
    player.setGlobalVolume(100);
    EXPECT_FALSE(player.start());
    const MusicPlayer::Handle music = player.loadMusic(moduleFile(), true);
    EXPECT_FALSE(player.play(music));
    EXPECT_FALSE(player.deviceOpen());
    player.freeMusic(music);
    player.stop();
    player.free();
    unsetenv("SDL_AUDIODRIVER");
}

// One way a module file can be unusable: make puts the file, or nothing, at the given path, and
// reason is the exact text loadMusic must report.
struct UnusableModule {
    const char* name;
    std::function<void(const std::string& file)> make;
    std::string reason;
};

class UnusableModules : public testing::TestWithParam<UnusableModule> {};

// What the demo says of a Raza.mod it cannot play: no device is needed to read one.
TEST_P(UnusableModules, AreRefusedWithTheirReason) {
    const std::string dir = testing_paths::makeTempDir();
    const std::string file = dir + "/Raza.mod";
    GetParam().make(file);
    // init is never called on this player, so the refusal has to come from reading the file.
    MusicPlayer player;
    std::string why;
    EXPECT_EQ(player.loadMusic(file, true, &why), 0u);
    EXPECT_EQ(why, GetParam().reason);
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableModules,
    testing::Values(
        UnusableModule{"Missing", [](const std::string&) {}, "No such file or directory"},
        UnusableModule{"Folder", [](const std::string& f) { std::filesystem::create_directory(f); }, "it is a folder"},
        UnusableModule{"Empty", [](const std::string& f) { std::ofstream{f}; }, "the file is empty"},
        UnusableModule{"RandomBytes",
                       [](const std::string& f) {
                           std::ofstream out(f, std::ios::binary);
                           // A fixed non-zero seed gives the same bytes on every run; xorshift
                           // started from zero would yield nothing but zeros.
                           uint32_t x = 2463534242u;
                           for (int i = 0; i < 4096; ++i) {
                               x ^= x << 13, x ^= x >> 17, x ^= x << 5;
                               out.put(char(x));
                           }
                       },
                       "it is not a tracker module the player can decode"},
        // Sparse: no disk space taken.
        UnusableModule{"OverItsLimit",
                       [](const std::string& f) {
                           // resize_file needs an existing file, so an empty one is created first.
                           // The new size is 134217729 bytes, one more than 128 MB.
                           std::ofstream{f};
                           std::filesystem::resize_file(f, (uint64_t(128) << 20) + 1);
                       },
                       "it is larger than the 128 MB a module may have"}),
    [](const testing::TestParamInfo<UnusableModule>& module) { return std::string(module.param.name); });

TEST(MusicPlayer, ShutdownWithoutStartIsHarmless) {
    MusicPlayer player;
    player.freeMusic(0);
    // A handle this player never gave out, since nothing was loaded.
    player.freeMusic(1);
    player.stop();
    player.free();
    // A repeated free must be as harmless as the first.
    player.free();
    EXPECT_FALSE(player.deviceOpen());
}

}  // namespace
