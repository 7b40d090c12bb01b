#pragma once
// The default sound output device, fed by a callback on the audio system's own thread.

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

class AudioOutput {
public:
    // Fills frameCount frames of interleaved 16-bit stereo. Runs on the audio thread.
    using Fill = std::function<void(int16_t* samples, int frameCount)>;

    AudioOutput() = default;
    ~AudioOutput() { close(); }
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the default output device for 16-bit stereo at sampleRate Hz, paused. False
    // (and nothing open) when there is no device; error, when given, then holds the audio
    // system's reason. The sound libraries below say nothing on standard error.
    bool open(int sampleRate, Fill fill, std::string* error = nullptr);
    // Starts or pauses the callbacks.
    void setPlaying(bool playing);
    // Closes the device; nothing happens when none is open.
    void close();
    bool isOpen() const { return device_ != 0; }
    int sampleRate() const { return sampleRate_; }

    // While held, the callback does not run: for changing what it reads.
    class Hold {
    public:
        explicit Hold(AudioOutput& output);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        AudioOutput& output_;
    };

private:
    static void callback(void* self, uint8_t* stream, int bytes);

    uint32_t device_ = 0;
    int sampleRate_ = 0;
    Fill fill_;
};

}  // namespace platform
