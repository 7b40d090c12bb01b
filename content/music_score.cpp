#include "content/music_score.h"

#include <string>

#include "content/music_arranger.h"

namespace music {

namespace {

// Grooves, a character per row (a sixteenth note at 125 beats a minute).
constexpr const char* kBeat = "K.h.S.h.K.h.S.hh";
constexpr const char* kBeatPush = "K.h.S.h.K.hKS.ho";
constexpr const char* kFill = "K.h.S.h.S.sSS.SS";
constexpr const char* kCrashBeat = "X.h.S.h.K.h.S.hh";
constexpr const char* kHats = "..h...h...h...h.";
constexpr const char* kPulse = "K...h...K...h...";
constexpr const char* kSilentBar = "................";

// Bass figures over each bar's root.
constexpr const char* kBassHold = "R...............";
constexpr const char* kBassHalves = "R.......R.......";
constexpr const char* kBassDrive = "R.R.O.R.R.R.O.R.";
constexpr const char* kBassSkip = "R..R..O.R..R.FO.";

// The tune: A minor, the verse over Am F C G, the chorus climbing over F G Em Am and turning
// through Dm G C E back home.
constexpr const char* kMotif = "A4:16 | C5:16 | E5:8 D5:8 | B4:16";
constexpr const char* kVerse =
    "E4:4 A4:4 C5:4 B4:2 A4:2 | C5:6 A4:2 F4:4 A4:4 | G4:4 E4:4 G4:2 C5:4 D5:2 | B4:8 D5:4 G4:4";
constexpr const char* kVerseAnswer =
    "E5:4 D5:2 C5:2 B4:4 A4:4 | C5:4 A4:4 F4:2 G4:2 A4:4 | G4:2 A4:2 G4:2 E4:2 C4:4 E4:4 | D4:4 G4:4 B4:4 D5:4";
constexpr const char* kChorus = "A4:4 C5:4 F5:6 E5:2 | D5:6 B4:2 G4:8 | B4:4 E5:4 G5:4 E5:4 | A5:12 r:4";
constexpr const char* kChorusTurn = "F5:4 E5:4 D5:4 A4:4 | B4:4 D5:4 G5:8 | E5:4 G5:4 C5:6 D5:2 | B4:8 G#4:4 E4:4";
constexpr const char* kArpeggios =
    "A3:2 C4:2 E4:2 A4:2 E4:2 C4:2 E4:2 C4:2 | "
    "F3:2 A3:2 C4:2 F4:2 C4:2 A3:2 C4:2 A3:2 | "
    "G3:2 C4:2 E4:2 G4:2 E4:2 C4:2 E4:2 C4:2 | "
    "G3:2 B3:2 D4:2 G4:2 D4:2 B3:2 D4:2 B3:2";

std::string bars(const char* first, const char* second, const char* third, const char* fourth) {
    return std::string(first) + second + third + fourth;
}

Score razaScore() {
    Score score;
    score.title = "Raza";
    score.sections = {
        // 0: intro, the pad alone over held bass notes, hats creeping in.
        {"Am F C G", bars(kSilentBar, kSilentBar, kHats, kHats), kBassHold, 38, "", 0, "", 0},
        // 1: the pulse starts; the motif, quietly.
        {"Am F C G", bars(kPulse, kPulse, kPulse, "K...h...K.h.S.SS"), kBassHalves, 40, kMotif, 28, "", 0},
        // 2, 3: verse and its answer.
        {"Am F C G", bars(kCrashBeat, kBeat, kBeat, kBeatPush), kBassDrive, 38, kVerse, 44, "", 0},
        {"Am F C G", bars(kBeat, kBeat, kBeat, kFill), kBassDrive, 38, kVerseAnswer, 44, "", 0},
        // 4, 5: chorus and its turn back to A minor.
        {"F G Em Am", bars(kCrashBeat, kBeat, kBeat, kBeatPush), kBassSkip, 42, kChorus, 46, "", 0},
        {"Dm G C E", bars(kBeat, kBeat, kBeat, kFill), kBassSkip, 42, kChorusTurn, 46, "", 0},
        // 6: break, no drums: electric-piano arpeggios under the motif.
        {"Am F C G", "", kBassHold, 34, kMotif, 34, kArpeggios, 36},
        // 7: build, the kick doubling up into a snare roll.
        {"Am F C G", bars("K...K...K...K...", "K...K...K...K.K.", "K.K.K.K.K.K.K.K.", "S.S.S.S.SSSSSSSS"),
         kBassDrive, 38, kMotif, 40, "", 0},
    };
    // About 92 seconds, then the intro again.
    score.order = {0, 1, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5};
    return score;
}

}  // namespace

std::vector<uint8_t> razaModule() {
    module::Song song;
    if (!arrange(razaScore(), song)) return {};
    return module::encodeModule(song);
}

}  // namespace music
