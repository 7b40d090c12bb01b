#pragma once
// The module's instruments, synthesized: drums from shaped noise and swept sines, and tonal
// samples (bass, pads, lead, electric piano) whose loops hold whole numbers of cycles.

#include <cstdint>
#include <vector>

#include "content/module_writer.h"

namespace music {

// Sample numbers in the module (1-based, as the patterns name them).
enum Instrument : uint8_t {
    Kick = 1,
    Snare,
    ClosedHat,
    OpenHat,
    KickCrash,  // kick and crash cymbal in one, for the first beat of a section
    Bass,
    PadMinor,  // a whole minor chord on one key
    PadMajor,  // a whole major chord on one key
    Lead,
    Piano,
};

// Tonal instruments sound this many octaves above the tracker octave their notes are written
// in: a lead note written in tracker octave 2 sounds in octave 4 (C4 = 262 Hz, give or take
// the tracker's tuning). Drums are played at tracker C-3, where they sound as made.
int octaveShift(Instrument instrument);

// All instruments, in enum order.
std::vector<module::Sample> synthesizeInstruments();

}  // namespace music
