#pragma once
// Four-channel tracker modules in the classic 31-sample "M.K." layout.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace module {

constexpr int kChannels = 4;
constexpr int kRows = 64;
constexpr int kMaxSamples = 31;
constexpr int kMaxOrders = 128;

// 8-bit signed sound; lengths and loop points in bytes, even, at most 131070 bytes.
// A loop length of 0 plays the sample once.
struct Sample {
    std::string name;  // up to 22 characters
    std::vector<int8_t> data;
    int volume = 64;  // 0 to 64
    uint32_t loopStart = 0;
    uint32_t loopLength = 0;
};

// One cell of a pattern. period 0: no new note; sample 0: keep the channel's sample.
struct Note {
    uint16_t period = 0;
    uint8_t sample = 0;  // 1 to 31
    uint8_t effect = 0;  // 0x0 to 0xF
    uint8_t param = 0;
};

using Pattern = std::array<std::array<Note, kChannels>, kRows>;

struct Song {
    std::string title;  // up to 20 characters
    std::vector<Sample> samples;
    std::vector<Pattern> patterns;
    std::vector<uint8_t> order;  // pattern numbers, played in this order, then from the start
};

// The Amiga period of a note, octave 1 to 3 and semitone 0 (C) to 11 (B), no finetune;
// 0 outside that range.
uint16_t periodOf(int octave, int semitone);

// The file's bytes, or an empty vector when the song does not fit the format (too many samples
// or orders, an order naming a missing pattern, an odd or oversized sample, a loop past the end).
std::vector<uint8_t> encodeModule(const Song& song);

}  // namespace module
