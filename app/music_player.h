#pragma once
// The sound library behind the demo's music: one tracker module at a time, decoded by
// libopenmpt on the audio device's thread. Its operations are the demo's five start-up
// steps (init, volume, start, load, play) and three shutdown steps (free the music, stop,
// free). Every step is harmless when an earlier one failed: no device or no module simply
// gives silence.

#include <cstdint>
#include <string>

#include "platform/audio_output.h"

struct openmpt_module;

class MusicPlayer {
public:
    using Handle = uint32_t;  // 0: no music
    static constexpr int SampleRate = 44100;

    MusicPlayer() = default;
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Opens the default output device (paused); false when there is none, with the audio
    // system's reason in error when given.
    bool init(int sampleRate, std::string* error = nullptr);
    // Music volume in percent, 0 to 100 (clamped).
    void setGlobalVolume(int percent);
    // Lets the device run; it plays silence until a module plays.
    bool start();
    // Reads and decodes the module file; looping repeats it for ever. Replaces any module
    // loaded before. 0 when the file cannot be read or is no module, with the reason in
    // problem when given ("No such file or directory", "it is a folder", "it is larger than
    // the 128 MB a module may have", "it is not a tracker module the player can decode").
    Handle loadMusic(const std::string& path, bool loop, std::string* problem = nullptr);
    bool play(Handle music);

    void freeMusic(Handle music);
    void stop();
    // Closes the device.
    void free();

    bool deviceOpen() const { return output_.isOpen(); }
    bool playing() const { return playing_; }

private:
    void render(int16_t* samples, int frameCount);

    platform::AudioOutput output_;
    // Read by the audio thread; changed only while the output is held.
    openmpt_module* module_ = nullptr;
    bool playing_ = false;
    int volume_ = 100;
};
