#pragma once
// Turns a score written as text (chords, drum grooves, bass figures, melodies) into the
// patterns of a four-channel module. Channels: 1 drums (or a piano line), 2 bass, 3 lead, 4 pad.

#include <cstdint>
#include <string>
#include <vector>

#include "content/module_writer.h"

namespace music {

// One section fills one pattern: four bars of 16 rows (a row is a sixteenth note).
struct Section {
    // One chord per bar: a root A to G, optionally # or b, then "m" for minor: "Am F C G".
    std::string chords;
    // A character per row, 64 in all, or empty: K kick, k soft kick, S snare, s ghost snare,
    // h closed hat, H accented hat, o open hat, X kick with crash, . nothing.
    std::string drums;
    // A character per row over each bar's root, 16 (repeated every bar) or 64, or empty:
    // R root, O the octave above, F the fifth above, - silence, . let ring.
    std::string bass;
    int padVolume = 0;  // 0 to 64; 0 leaves the pad out
    // Space-separated notes with lengths in rows, "E4:4", "C#5:2", "Bb3:8", rests "r:4";
    // "|" may separate bars. 64 rows in all, or empty.
    std::string lead;
    int leadVolume = 0;
    // A second melody, on the drum channel in place of the drums; same notation.
    std::string piano;
    int pianoVolume = 0;
};

struct Score {
    std::string title;
    std::vector<Section> sections;
    std::vector<uint8_t> order;  // section numbers
};

// The song, with the synthesized instruments. False when the score is malformed: a line of the
// wrong length, an unknown character or chord, a note outside an instrument's range.
bool arrange(const Score& score, module::Song& song);

}  // namespace music
