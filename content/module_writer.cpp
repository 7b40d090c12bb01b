/*
 * Turns a Song into the bytes of a module in a single append-only pass: title, sample headers,
 * order table, tag, packed patterns, then raw sound data. encodeModule checks the song before
 * writing its first byte, so the put helpers and the bit packing can narrow values without checks
 * of their own. periodOf stands apart from that path: callers use it to get the periods they store
 * in notes.
 */
#include "content/module_writer.h"

#include <algorithm>

namespace module {

namespace {

// Going down a row halves the period, which raises the pitch an octave: C goes 856, 428, 214.
constexpr uint16_t kPeriods[3][12] = {
    {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453},
    {428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226},
    {214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113},
};
// Lengths are stored as 16-bit counts of two-byte words, hence 65535 * 2.
constexpr uint32_t kMaxSampleBytes = 0xFFFF * 2;

// Pads with zeros up to the field width. A text that fills the field gets no terminator.
void putText(std::vector<uint8_t>& out, const std::string& text, size_t field) {
    for (size_t i = 0; i < field; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// High byte first: 1000 bytes become 500 words, written as 0x01 0xF4.
void putWordCount(std::vector<uint8_t>& out, uint32_t bytes) {
    const uint32_t words = bytes / 2;
    out.push_back(static_cast<uint8_t>(words >> 8));
    out.push_back(static_cast<uint8_t>(words));
}

bool fits(const Sample& sample) {
    const auto length = static_cast<uint32_t>(sample.data.size());
    return length % 2 == 0 && length <= kMaxSampleBytes && sample.volume >= 0 && sample.volume <= 64 &&
           sample.loopStart % 2 == 0 && sample.loopLength % 2 == 0 && sample.loopStart + sample.loopLength <= length &&
           sample.name.size() <= 22;
}

// The period has 12 bits because its top nibble shares a byte with the sample number's high bits.
bool fits(const Note& note) { return note.period < 0x1000 && note.sample <= kMaxSamples && note.effect < 16; }

}  // namespace

uint16_t periodOf(int octave, int semitone) {
    if (octave < 1 || octave > 3 || semitone < 0 || semitone > 11) return 0;
    return kPeriods[octave - 1][semitone];
}

std::vector<uint8_t> encodeModule(const Song& song) {
    if (song.samples.size() > kMaxSamples || song.order.empty() || song.order.size() > kMaxOrders ||
        song.title.size() > 20)
        return {};
    // The pattern loop below indexes song.patterns by these numbers, so they must be in range
    // first.
    for (uint8_t entry : song.order)
        if (entry >= song.patterns.size()) return {};
    for (const Sample& sample : song.samples)
        if (!fits(sample)) return {};
    for (const Pattern& pattern : song.patterns)
        for (const auto& row : pattern)
            for (const Note& note : row)
                if (!fits(note) || note.sample > song.samples.size()) return {};

    std::vector<uint8_t> out;
    putText(out, song.title, 20);
    // The header table has a fixed size; unused slots are written from a default Sample with no
    // data.
    for (int i = 0; i < kMaxSamples; ++i) {
        const Sample empty;
        const Sample& sample = i < static_cast<int>(song.samples.size()) ? song.samples[i] : empty;
        putText(out, sample.name, 22);
        putWordCount(out, static_cast<uint32_t>(sample.data.size()));
        out.push_back(0);  // finetune
        out.push_back(static_cast<uint8_t>(sample.volume));
        // A one-shot sample has a loop of one word at the start, as trackers write it.
        putWordCount(out, sample.loopLength ? sample.loopStart : 0);
        putWordCount(out, sample.loopLength ? sample.loopLength : 2);
    }
    out.push_back(static_cast<uint8_t>(song.order.size()));
    out.push_back(127);  // the restart byte trackers of the format write; play resumes at order 0
    for (int i = 0; i < kMaxOrders; ++i) out.push_back(i < static_cast<int>(song.order.size()) ? song.order[i] : 0);
    for (char c : std::string("M.K.")) out.push_back(static_cast<uint8_t>(c));

    // Only the patterns the order list reaches are stored: pattern count = highest entry + 1.
    const int stored = *std::max_element(song.order.begin(), song.order.end()) + 1;
    // Unused patterns below the highest entry are kept, because a pattern's number is its
    // position: order {0, 2} stores three.
    for (int p = 0; p < stored; ++p)
        for (const auto& row : song.patterns[p])
            for (const Note& note : row) {
                // Period 428 (0x1AC), sample 17 (0x11), effect 0xC and param 64 pack to 0x11 0xAC
                // 0x1C 0x40.
                out.push_back(static_cast<uint8_t>((note.sample & 0xF0) | (note.period >> 8)));
                out.push_back(static_cast<uint8_t>(note.period));
                out.push_back(static_cast<uint8_t>(((note.sample & 0x0F) << 4) | note.effect));
                out.push_back(note.param);
            }
    // Nothing separates the sounds, so their order and lengths must match the headers above.
    for (const Sample& sample : song.samples)
        for (int8_t value : sample.data) out.push_back(static_cast<uint8_t>(value));
    return out;
}

}  // namespace module
