// The real ppldemo's music through SDL's disk audio driver, which writes what the sound
// device would play to a file.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/e2e/demo_support.h"
#include "tests/support/disk_audio.h"

namespace {

using namespace demo_e2e;
using disk_audio::findOpening;
using disk_audio::readSamples;

double rms(const std::vector<int16_t>& samples, size_t from) {
    double sum = 0;
    for (size_t i = from; i < samples.size(); ++i) sum += double(samples[i]) * samples[i];
    return samples.size() > from ? std::sqrt(sum / double(samples.size() - from)) : 0;
}

class DemoMusic : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display.ok()) << display.error(); }
    void TearDown() override { std::filesystem::remove_all(scratch); }

    // Runs the demo for a while with its sound going to a file; returns the file's name.
    std::string runWithDiskAudio(const std::string& demoIni) {
        const std::string audio = scratch + "/audio.raw";
        DemoRun demo(display, demoIni, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", audio}});
        EXPECT_FALSE(display.waitForWindow("OpenGL", 30000).empty()) << demo.errors();
        std::this_thread::sleep_for(2s);
        display.run("xdotool key Escape");
        std::this_thread::sleep_for(300ms);
        display.run("xdotool key Escape");
        EXPECT_EQ(demo.process().waitFor(20s), std::optional<int>(0)) << demo.errors();
        moduleFile = demo.files().file("run/Raza.mod");
        opening = disk_audio::moduleOpening(moduleFile, 44100, 44100 / 4);
        return audio;
    }

    XDisplay display;
    const std::string scratch = testing_paths::makeTempDir();
    std::string moduleFile;
    std::vector<int16_t> opening;
};

TEST_F(DemoMusic, PlaysTheModuleWhileItRuns) {
    const std::string audio = runWithDiskAudio(smallWindow + "PlayMusic = True\n");
    const std::vector<int16_t> written = readSamples(audio);
    ASSERT_GT(written.size(), size_t(44100)) << "half a second of sound or more";
    const long start = findOpening(written, opening);
    ASSERT_GE(start, 0) << "the file holds the module's opening";
    EXPECT_GT(rms(written, size_t(start)), 500.0) << "music, not near silence";
}

TEST_F(DemoMusic, PlayMusicFalseOpensNoSoundDevice) {
    const std::string audio = runWithDiskAudio(smallWindow + "PlayMusic = False\n");
    EXPECT_FALSE(std::filesystem::exists(audio));
}

}  // namespace
