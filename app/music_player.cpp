/*
 * Plays one tracker module by decoding it on demand inside the audio device's callback. init()
 * gives the output a callback into render(), loadMusic() installs a module, play() marks it as
 * playing and start() lets the device run. The module pointer, playing flag and volume are shared
 * with that callback, so each change is made under a Hold, while file reading, decoder creation
 * and destruction stay outside it.
 */
#include "app/music_player.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <vector>

#include "base/file_bytes.h"
#include "base/file_problem.h"

namespace {

// Tracker modules run to a few megabytes; the largest hold long samples, not hundreds of MB.
constexpr uint64_t MaxModuleFileBytes = uint64_t(128) << 20;
constexpr MusicPlayer::Handle TheModule = 1;
}

MusicPlayer::~MusicPlayer() {
    freeMusic(TheModule);
    free();
}

bool MusicPlayer::init(int sampleRate, std::string* error) {
    return output_.open(
        sampleRate, [this](int16_t* samples, int frameCount) { render(samples, frameCount); }, error);
}

void MusicPlayer::setGlobalVolume(int percent) {
    platform::AudioOutput::Hold hold(output_);
    volume_ = std::clamp(percent, 0, 100);
}

bool MusicPlayer::start() {
    if (!output_.isOpen()) return false;
    output_.setPlaying(true);
    return true;
}

MusicPlayer::Handle MusicPlayer::loadMusic(const std::string& path, bool loop, std::string* problem) {
    // The old module goes first, so a failed load leaves no music rather than the previous piece.
    freeMusic(TheModule);
    const auto refuse = [&](std::string why) {
        if (problem) *problem = std::move(why);
        return Handle(0);
    };
    FileBytes bytes;
    const FileReadResult read = readWholeFile(path.c_str(), MaxModuleFileBytes, bytes);
    if (read != FileReadResult::Ok || bytes.size() == 0) {
        const std::string why = fileProblem(path);
        if (!why.empty()) return refuse(why);
        if (read == FileReadResult::TooLarge)
            return refuse("it is larger than the " + std::to_string(MaxModuleFileBytes >> 20) + " MB a module may have");
        return refuse(std::string("it ") + describeFileRead(read));
    }
    openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
                                                                nullptr, openmpt_error_func_ignore, nullptr, nullptr,
                                                                nullptr, nullptr);
    if (!module) return refuse("it is not a tracker module the player can decode");
    // -1 repeats endlessly; 0 plays the module once.
    openmpt_module_set_repeat_count(module, loop ? -1 : 0);
    platform::AudioOutput::Hold hold(output_);
    module_ = module;
    return TheModule;
}

bool MusicPlayer::play(Handle music) {
    if (music != TheModule || !module_) return false;
    platform::AudioOutput::Hold hold(output_);
    // Set even when the device is closed; only the result tells the caller that nothing will be
    // heard.
    playing_ = true;
    return output_.isOpen();
}

void MusicPlayer::freeMusic(Handle music) {
    if (music != TheModule || !module_) return;
    openmpt_module* module = nullptr;
    {
        platform::AudioOutput::Hold hold(output_);
        module = module_;
        module_ = nullptr;
        playing_ = false;
    }
    // Once the hold has ended with module_ null, render() can no longer reach this module.
    openmpt_module_destroy(module);
}

void MusicPlayer::stop() { output_.setPlaying(false); }

void MusicPlayer::free() { output_.close(); }

void MusicPlayer::render(int16_t* samples, int frameCount) {
    if (!playing_ || !module_) return;  // the buffer is already silent
    int done = 0;
    while (done < frameCount) {
        // A read may give fewer frames than asked: with 200 of 512 done, the next asks for 312 and
        // writes at samples + 400, two samples per frame.
        const size_t got = openmpt_module_read_interleaved_stereo(module_, output_.sampleRate(),
                                                                 size_t(frameCount - done), samples + 2 * done);
        if (got == 0) break;  // a module that does not loop has ended
        done += int(got);
    }
    if (volume_ == 100) return;
    // The product is computed as int, so it cannot overflow: at 50 percent, -32768 becomes -16384.
    for (int i = 0; i < 2 * done; ++i) samples[i] = int16_t(samples[i] * volume_ / 100);
}
