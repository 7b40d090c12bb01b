/*
 * Compiles the text of a score into note cells, one pattern per section. arrange sets up the song
 * and hands each section to arrangeSection, which parses the chords first because the bass and pad
 * are built on them, then lets one placer per part write into its own channel. Pitches go through
 * periodFor, which turns a sounding octave into the tracker octave of the instrument. Any parser
 * or placer that returns false ends the whole arrangement.
 */
#include "content/music_arranger.h"

#include <cstdlib>
#include <sstream>

#include "content/music_instruments.h"

namespace music {

namespace {

constexpr int kBarRows = 16;
constexpr int kBars = module::kRows / kBarRows;
enum Channel { DrumChannel, BassChannel, LeadChannel, PadChannel };
constexpr uint8_t kSetVolume = 0xC, kVibrato = 0x4, kVolumeSlide = 0xA;
constexpr uint8_t kLeadVibrato = 0x52;  // speed 5, depth 2: a gentle waver of about 4 Hz
constexpr int kVibratoDelay = 3;        // rows into a long note before the waver starts
constexpr uint8_t kPadFade = 0x02;      // slide down by 2 a tick just before the next chord

struct Chord {
    int root;  // semitone, 0 = C
    bool minor;
};

// Semitone of a note letter, with an optional sharp or flat after it; -1 when not a note.
int semitoneOf(const std::string& text, size_t& at) {
    static constexpr int kLetters[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (at >= text.size() || text[at] < 'A' || text[at] > 'G') return -1;
    // On success `at` moves past the letter and its accidental, so the caller can go on parsing
    // from there.
    int semitone = kLetters[text[at++] - 'A'];
    if (at < text.size() && text[at] == '#') ++semitone, ++at;
    else if (at < text.size() && text[at] == 'b') --semitone, ++at;
    // Wraps at the ends of the octave: Cb gives -1 and becomes 11, B# gives 12 and becomes 0.
    return (semitone + 12) % 12;
}

bool parseChords(const std::string& text, std::vector<Chord>& chords) {
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        size_t at = 0;
        const int root = semitoneOf(word, at);
        const bool minor = at < word.size() && word[at] == 'm';
        // The word must be used up entirely, so "Am" passes and "Am7" fails.
        if (root < 0 || at + (minor ? 1 : 0) != word.size()) return false;
        chords.push_back({root, minor});
    }
    return chords.size() == kBars;
}

// Sounding octave and semitone to a period for the instrument; 0 when out of its range.
uint16_t periodFor(Instrument instrument, int octave, int semitone) {
    // A lead C5 has a shift of 2, so it is looked up as tracker octave 3 and gets period 214.
    return module::periodOf(octave - octaveShift(instrument), semitone);
}

module::Note note(uint16_t period, Instrument instrument, uint8_t effect = 0, uint8_t param = 0) {
    return {period, instrument, effect, param};
}

// An effect alone, on the note the channel is playing.
module::Note effect(uint8_t code, uint8_t param) { return {0, 0, code, param}; }

bool placeDrums(const std::string& groove, module::Pattern& pattern) {
    if (groove.empty()) return true;
    if (groove.size() != module::kRows) return false;
    const uint16_t asMade = module::periodOf(3, 0);
    for (int row = 0; row < module::kRows; ++row) {
        Instrument instrument;
        int volume;
        switch (groove[row]) {
            // This continues the row loop, leaving the cell empty so that the previous hit rings
            // on.
            case '.': continue;
            case 'K': instrument = Kick, volume = 64; break;
            case 'k': instrument = Kick, volume = 40; break;
            case 'S': instrument = Snare, volume = 58; break;
            case 's': instrument = Snare, volume = 26; break;
            case 'h': instrument = ClosedHat, volume = 30; break;
            case 'H': instrument = ClosedHat, volume = 46; break;
            case 'o': instrument = OpenHat, volume = 36; break;
            case 'X': instrument = KickCrash, volume = 64; break;
            default: return false;
        }
        // The volume command overrides the sample's own volume, which lets one kick sample serve
        // both 'K' and 'k'.
        pattern[row][DrumChannel] = note(asMade, instrument, kSetVolume, static_cast<uint8_t>(volume));
    }
    return true;
}

bool placeBass(const std::string& figure, const std::vector<Chord>& chords, module::Pattern& pattern) {
    if (figure.empty()) return true;
    if (figure.size() != kBarRows && figure.size() != module::kRows) return false;
    for (int row = 0; row < module::kRows; ++row) {
        const Chord& chord = chords[row / kBarRows];
        // Splitting at E keeps the roots within one octave, and even 'O' on D#3 lands on D#4, the
        // tracker's third octave for the bass.
        const int rootOctave = chord.root >= 4 ? 2 : 3;  // roots from E2 up to D#3
        int offset;
        // A 16-character figure starts over in each bar, while a 64-character one runs through the
        // pattern once.
        switch (figure[row % figure.size()]) {
            case '.': continue;
            // Silence is volume 0 on the sounding note. The next bass note names its sample again,
            // which brings back the sample's default volume.
            case '-': pattern[row][BassChannel] = effect(kSetVolume, 0); continue;
            case 'R': offset = 0; break;
            case 'O': offset = 12; break;
            case 'F': offset = 7; break;
            default: return false;
        }
        // Counting in semitones lets an offset carry into the next octave: root A (9) in octave 2
        // with 'O' is 24 + 9 + 12 = 45, octave 3 semitone 9, written in tracker octave 2 as period
        // 254.
        const int pitch = rootOctave * 12 + chord.root + offset;
        const uint16_t period = periodFor(Bass, pitch / 12, pitch % 12);
        if (!period) return false;
        pattern[row][BassChannel] = note(period, Bass);
    }
    return true;
}

bool placePad(int volume, const std::vector<Chord>& chords, module::Pattern& pattern) {
    if (volume == 0) return true;
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = chords[bar];
        // With the pad's shift of one, these roots fall in tracker octaves 2 and 3.
        const int octave = chord.root >= 5 ? 3 : 4;  // roots from F3 up to E4
        const uint16_t period = periodFor(chord.minor ? PadMinor : PadMajor, octave, chord.root);
        if (!period) return false;
        // The sample already contains the full chord, so a single cell on the bar's first row is
        // enough.
        pattern[bar * kBarRows][PadChannel] =
            note(period, chord.minor ? PadMinor : PadMajor, kSetVolume, static_cast<uint8_t>(volume));
        // The fade sits on the bar's last row: 15, 31, 47 and 63.
        pattern[bar * kBarRows + kBarRows - 1][PadChannel] = effect(kVolumeSlide, kPadFade);
    }
    return true;
}

bool placeMelody(const std::string& melody, Instrument instrument, int channel, int volume, bool vibrato,
                 module::Pattern& pattern) {
    if (melody.empty()) return true;
    std::istringstream words(melody);
    int row = 0;
    for (std::string word; words >> word;) {
        // Bar marks are only for the reader; they take no rows and their position is not checked.
        if (word == "|") continue;
        const size_t colon = word.find(':');
        if (colon == std::string::npos) return false;
        // atoi gives 0 when no number follows the colon, which the next check rejects.
        const int length = std::atoi(word.c_str() + colon + 1);
        // Checking the end of the note before writing also keeps the vibrato rows below inside the
        // pattern.
        if (length <= 0 || row + length > module::kRows) return false;
        if (word.compare(0, colon, "r") == 0) {
            // A rest has to mute the channel, since the note before it would otherwise keep
            // sounding.
            pattern[row][channel] = effect(kSetVolume, 0);
        } else {
            size_t at = 0;
            const int semitone = semitoneOf(word, at);
            // Exactly one octave digit must stand between the note name and the colon. In "C#5:2"
            // parsing stops at index 2, and the colon is at 3.
            if (semitone < 0 || at + 1 != colon || word[at] < '0' || word[at] > '9') return false;
            const uint16_t period = periodFor(instrument, word[at] - '0', semitone);
            if (!period) return false;
            pattern[row][channel] = note(period, instrument, kSetVolume, static_cast<uint8_t>(volume));
            // A cell holds one effect and the first row uses it for the volume, so the waver needs
            // later rows. A note of 4 rows gets it on its last row only; one of 3 or fewer gets
            // none.
            if (vibrato)
                for (int held = kVibratoDelay; held < length; ++held)
                    pattern[row + held][channel] = effect(kVibrato, kLeadVibrato);
        }
        row += length;
    }
    // A melody that falls short of the pattern's end is rejected, just like one that overruns it.
    return row == module::kRows;
}

bool arrangeSection(const Section& section, module::Pattern& pattern) {
    std::vector<Chord> chords;
    if (!parseChords(section.chords, chords)) return false;
    if (!section.drums.empty() && !section.piano.empty()) return false;  // they share a channel
    // The placers touch different channels, so their order does not affect the result. A failure
    // can leave the pattern half filled, but arrange then drops it.
    return placeDrums(section.drums, pattern) && placeBass(section.bass, chords, pattern) &&
           placePad(section.padVolume, chords, pattern) &&
           placeMelody(section.lead, Lead, LeadChannel, section.leadVolume, true, pattern) &&
           placeMelody(section.piano, Piano, DrumChannel, section.pianoVolume, false, pattern);
}

}  // namespace

// The old contents of song are discarded at once. After a false return it holds the title, the
// samples and the sections finished so far, so use it only on true.
bool arrange(const Score& score, module::Song& song) {
    song = {};
    song.title = score.title;
    song.samples = synthesizeInstruments();
    for (const Section& section : score.sections) {
        // Starts with all cells zero, because the placers skip the rows where nothing happens.
        module::Pattern pattern{};
        if (!arrangeSection(section, pattern)) return false;
        song.patterns.push_back(pattern);
    }
    // Section numbers serve as pattern numbers because sections are appended in sequence. Their
    // range is not checked here; encodeModule does that.
    song.order = score.order;
    return true;
}

}  // namespace music
