#include <emscripten/emscripten.h>

#include <cstring>
#include <vector>

#include "platform/audio_output.h"

extern "C" {
// platform/web/platform.js: Web Audio on the page's main thread.
int ppl_audio_open(int sampleRate, int bufferFrames);
void ppl_audio_set_playing(int playing);
void ppl_audio_close();
}

namespace platform {

namespace {

constexpr int Channels = 2;
constexpr int BufferFrames = 2048;  // about 46 ms at 44100 Hz, as on the desktop

// The page has one output; Web Audio asks it for samples through ppl_audio_render.
std::function<void(uint8_t*, int)> render;
std::vector<int16_t> samples;

}  // namespace

bool AudioOutput::open(int sampleRate, Fill fill, std::string* error) {
    close();
    const int rate = ppl_audio_open(sampleRate, BufferFrames);
    if (rate <= 0) {
        if (error) *error = "the browser offers no Web Audio";
        return false;
    }
    fill_ = std::move(fill);
    device_ = 1;
    sampleRate_ = rate;
    render = [this](uint8_t* stream, int bytes) { callback(this, stream, bytes); };
    return true;
}

void AudioOutput::setPlaying(bool playing) {
    if (device_) ppl_audio_set_playing(playing ? 1 : 0);
}

void AudioOutput::close() {
    if (!device_) return;
    ppl_audio_close();
    render = nullptr;
    device_ = 0;
    sampleRate_ = 0;
    fill_ = nullptr;
}

void AudioOutput::callback(void* self, uint8_t* stream, int bytes) {
    auto* output = static_cast<AudioOutput*>(self);
    const int frames = bytes / (Channels * int(sizeof(int16_t)));
    std::memset(stream, 0, size_t(bytes));
    if (output->fill_) output->fill_(reinterpret_cast<int16_t*>(stream), frames);
}

// Web Audio's callbacks run on the page's one thread, between frames: nothing to hold off.
AudioOutput::Hold::Hold(AudioOutput& output) : output_(output) { (void)output_; }
AudioOutput::Hold::~Hold() = default;

}  // namespace platform

// Interleaved 16-bit stereo for the next frameCount frames, or null with no output open.
extern "C" EMSCRIPTEN_KEEPALIVE int16_t* ppl_audio_render(int frameCount) {
    using namespace platform;
    if (!render || frameCount <= 0 || frameCount > 16 * BufferFrames) return nullptr;
    samples.resize(size_t(frameCount) * Channels);
    render(reinterpret_cast<uint8_t*>(samples.data()), frameCount * Channels * int(sizeof(int16_t)));
    return samples.data();
}
