#include "platform/audio_output.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <cstring>

namespace platform {

namespace {
constexpr int Channels = 2;
constexpr int BytesPerFrame = Channels * int(sizeof(int16_t));

// The ALSA library writes every failure of its own to standard error, eight lines where
// there is no sound card; the caller says in one line what failed.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

bool AudioOutput::open(int sampleRate, Fill fill, std::string* error) {
    close();
    // The library SDL loads for its ALSA driver is this one: the handler holds for it too.
    snd_lib_error_set_handler(ignoreAlsaError);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    fill_ = std::move(fill);
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = Channels;
    wanted.samples = 2048;  // about 46 ms at 44100 Hz: no gaps on a busy machine
    wanted.callback = &AudioOutput::callback;
    wanted.userdata = this;
    // No allowed changes: SDL converts when the device itself runs another format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) {
        if (error) *error = SDL_GetError();
        fill_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    sampleRate_ = sampleRate;
    return true;
}

void AudioOutput::setPlaying(bool playing) {
    if (device_) SDL_PauseAudioDevice(device_, playing ? 0 : 1);
}

void AudioOutput::close() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);  // waits for a running callback to return
    device_ = 0;
    sampleRate_ = 0;
    // Cleared after the device is closed, when no callback can still be calling it.
    fill_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::callback(void* self, uint8_t* stream, int bytes) {
    auto* output = static_cast<AudioOutput*>(self);
    const int frames = bytes / BytesPerFrame;
    // Zero is silence for signed samples, so frames left unwritten by the fill function are
    // silent.
    std::memset(stream, 0, size_t(bytes));
    if (output->fill_) output->fill_(reinterpret_cast<int16_t*>(stream), frames);
}

AudioOutput::Hold::Hold(AudioOutput& output) : output_(output) {
    if (output_.device_) SDL_LockAudioDevice(output_.device_);
}

AudioOutput::Hold::~Hold() {
    if (output_.device_) SDL_UnlockAudioDevice(output_.device_);
}

}  // namespace platform
