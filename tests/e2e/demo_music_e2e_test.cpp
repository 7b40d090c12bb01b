// The real ppldemo's music through SDL's disk audio driver, which writes what the sound
// device would play to a file.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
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

    // Starts the demo with its sound going to a file and waits for its first frame: the
    // music, if any, starts before it.
    void start(const std::string& demoIni) {
        const ChildProcess::Environment diskAudio = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", audio}};
        demo = std::make_unique<DemoRun>(display, demoIni, diskAudio);
        const std::string window = demo->window();
        ASSERT_FALSE(window.empty()) << demo->seen();
        ASSERT_TRUE(waitForFrames(display, window)) << demo->seen();
    }
    XDisplay display;
    const std::string scratch = testing_paths::makeTempDir();
    const std::string audio = scratch + "/audio.raw";
    std::unique_ptr<DemoRun> demo;
};

TEST_F(DemoMusic, PlaysTheModuleWhileItRuns) {
    start(smallWindow + "PlayMusic = True\n");
    // The device plays at its own pace, silence until the music starts: a second of sound.
    const auto soundSamples = [&] { return disk_audio::samplesFromFirstSound(readSamples(audio)); };
    EXPECT_TRUE(pollUntil([&] { return soundSamples() >= 44100 * 2; }, Patience, 50ms))
        << soundSamples() << " samples of sound; " << demo->seen();
    EXPECT_TRUE(demo->quit()) << demo->seen();
    const std::vector<int16_t> written = readSamples(audio);
    ASSERT_GT(written.size(), size_t(44100)) << "half a second of sound or more";
    const std::vector<int16_t> opening =
        disk_audio::moduleOpening(demo->files().file("run/Raza.mod"), 44100, 44100 / 4);
    const long start = findOpening(written, opening);
    ASSERT_GE(start, 0) << "the file holds the module's opening";
    EXPECT_GT(rms(written, size_t(start)), 500.0) << "music, not near silence";
}

TEST_F(DemoMusic, PlayMusicFalseOpensNoSoundDevice) {
    start(smallWindow + "PlayMusic = False\n");
    EXPECT_TRUE(demo->quit()) << demo->seen();
    EXPECT_FALSE(std::filesystem::exists(audio));
}

// Without a device the sound libraries stay quiet and the demo says so in one line; the
// device is one ALSA has no name for, which fails alike on machines with a sound card.
TEST(DemoSound, WithoutASoundDeviceSaysOnceThatMusicIsOff) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    DemoRun demo(display, smallWindow + "PlayMusic = True\n",
                 {{"SDL_AUDIODRIVER", "alsa"}, {"AUDIODEV", "ppl-no-such-device"}}, nullptr, stillScene);
    ASSERT_FALSE(demo.window().empty()) << demo.seen();
    EXPECT_TRUE(demo.quit()) << demo.seen();
    const std::string errors = demo.errors();
    const std::string line = "ppldemo: no sound device: music off";
    ASSERT_NE(errors.find(line), std::string::npos) << errors;
    EXPECT_EQ(errors.find(line, errors.find(line) + 1), std::string::npos) << "said once: " << errors;
    EXPECT_EQ(errors.find("ALSA lib"), std::string::npos) << errors;
}

TEST(DemoSound, AModuleThatCannotBeUsedIsNamedOnceWithTheReason) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    DemoRun demo(display, smallWindow + "PlayMusic = True\n", {}, [](const RunDirectory& files) {
        files.write("run/Raza.mod", std::string(5000, '\x5a'));
    }, stillScene);
    ASSERT_FALSE(demo.window().empty()) << demo.seen();
    EXPECT_TRUE(demo.quit()) << demo.seen();
    const std::string errors = demo.errors();
    const std::string line = "ppldemo: cannot use the music ./Raza.mod: it is not a tracker module the player can decode\n";
    ASSERT_NE(errors.find(line), std::string::npos) << errors;
    EXPECT_EQ(errors.find(line, errors.find(line) + 1), std::string::npos) << "said once: " << errors;
}

}  // namespace
