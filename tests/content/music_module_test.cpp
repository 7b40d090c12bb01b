// The module writer's byte layout, the arranger's reading of a score, and the finished "Raza.mod"
// as libopenmpt plays it.

#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.hpp>

#include <cmath>
#include <sstream>
#include <string>

#include "content/music_arranger.h"
#include "content/music_instruments.h"
#include "content/music_score.h"

namespace {

using module::Note;
using module::Pattern;
using module::Sample;
using module::Song;

// Checks the module format at three levels: single bytes from encodeModule(), pattern cells from
// arrange(), and the sound and metadata of razaModule() in libopenmpt. oneNoteSong() and
// minimalSection() are valid inputs; tests change a copy, and the refusal tests break one rule at
// a time. The writer reports refusal by an empty file and the arranger by returning false.
// Two-byte fields are read here with the high byte first, as the format stores them.
uint16_t u16At(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

Song oneNoteSong() {
    Song song;
    song.title = "Test";
    // The fields are name, data, volume, loop start and loop length; the last two count bytes,
    // while the file counts words.
    song.samples.push_back({"blip", {1, 2, 3, 4}, 40, 2, 2});
    // The braces zero the pattern, so the cells not set below are empty.
    Pattern pattern{};
    // A cell is period, sample number counted from 1, effect and parameter. Effect C sets the
    // volume, here to 0x20 = 32.
    pattern[0][0] = {428, 1, 0xC, 0x20};
    song.patterns.push_back(pattern);
    song.order = {0};
    return song;
}

// --- Writer ----------------------------------------------------------------------------------

TEST(ModuleWriter, PeriodsFollowTheTrackerTable) {
    // The arguments are octave and semitone, with C as 0. An octave up halves the period, 856 to
    // 428.
    EXPECT_EQ(module::periodOf(1, 0), 856);
    EXPECT_EQ(module::periodOf(2, 0), 428);
    EXPECT_EQ(module::periodOf(2, 9), 254);
    EXPECT_EQ(module::periodOf(3, 11), 113);
    // Zero is the answer for an octave outside 1 to 3 or a semitone above 11; in a cell it means
    // that no note starts.
    EXPECT_EQ(module::periodOf(0, 11), 0);
    EXPECT_EQ(module::periodOf(4, 0), 0);
    EXPECT_EQ(module::periodOf(2, 12), 0);
}

TEST(ModuleWriter, LaysOutHeaderPatternAndSampleData) {
    const std::vector<uint8_t> file = module::encodeModule(oneNoteSong());
    // The header is 20 title bytes, 31 sample entries of 30, song length and one more byte, 128
    // orders and a 4-byte mark: 1084. A pattern is 64 rows of 4 channels with 4 bytes each. The
    // offsets below depend on this size.
    ASSERT_EQ(file.size(), 1084u + 1024 + 4);
    // The length is passed because a string built from the literal alone would stop at the zero
    // byte.
    EXPECT_EQ(std::string(file.begin(), file.begin() + 5), std::string("Test\0", 5));
    EXPECT_EQ(file[19], 0);
    // Sample 1: name, length in words, finetune, volume, loop start and length in words.
    EXPECT_EQ(std::string(file.begin() + 20, file.begin() + 24), "blip");
    // The first sample entry starts at 20 and its name takes 22 bytes. Four bytes of data are two
    // words.
    EXPECT_EQ(u16At(file, 42), 2);
    EXPECT_EQ(file[44], 0);
    EXPECT_EQ(file[45], 40);
    EXPECT_EQ(u16At(file, 46), 1);
    EXPECT_EQ(u16At(file, 48), 1);
    // Unused samples: empty, with the one-word loop that means "no loop".
    EXPECT_EQ(u16At(file, 50 + 22), 0);
    // The second entry starts at 20 + 30 = 50.
    EXPECT_EQ(u16At(file, 50 + 28), 1);
    EXPECT_EQ(file[950], 1);  // song length
    EXPECT_EQ(file[951], 127);
    EXPECT_EQ(file[952], 0);
    EXPECT_EQ(std::string(file.begin() + 1080, file.begin() + 1084), "M.K.");
    // The note: sample high nibble and period, then sample low nibble, effect and parameter.
    EXPECT_EQ(file[1084], 0x01);
    // Period 428 is 0x1AC: its top digit shares the first byte with the sample's high nibble, and
    // 0xAC fills the second.
    EXPECT_EQ(file[1085], 0xAC);
    // Low nibble 1 of the sample number, then effect C.
    EXPECT_EQ(file[1086], 0x1C);
    EXPECT_EQ(file[1087], 0x20);
    EXPECT_EQ(file[1088], 0);
    EXPECT_EQ(std::vector<uint8_t>(file.end() - 4, file.end()), (std::vector<uint8_t>{1, 2, 3, 4}));
}

// A loop length of 0 in the song becomes one word in the file, not zero.
TEST(ModuleWriter, OneShotSamplesGetTheOneWordLoop) {
    Song song = oneNoteSong();
    song.samples[0].loopStart = 0;
    song.samples[0].loopLength = 0;
    const std::vector<uint8_t> file = module::encodeModule(song);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(u16At(file, 46), 0);
    EXPECT_EQ(u16At(file, 48), 1);
}

TEST(ModuleWriter, SampleNumbersAboveFifteenUseTheHighNibble) {
    Song song = oneNoteSong();
    // Sample 17 must exist, because a note naming a missing sample is refused.
    song.samples.resize(17, Sample{"", {0, 0}, 64, 0, 0});
    song.patterns[0][0][0] = {856, 17, 0, 0};
    const std::vector<uint8_t> file = module::encodeModule(song);
    ASSERT_FALSE(file.empty());
    // Sample 17 is 0x11 and period 856 is 0x358, so the sample number is split between the first
    // and third bytes.
    EXPECT_EQ(file[1084], 0x13);  // 0x10 | 856 >> 8
    EXPECT_EQ(file[1085], 0x58);
    EXPECT_EQ(file[1086], 0x10);
}

TEST(ModuleWriter, StoresOnlyThePatternsTheOrderReaches) {
    Song song = oneNoteSong();
    song.patterns.resize(3);
    // Pattern 2 is not in the order and is left out, while the repeated pattern 1 is stored once.
    // The song length still counts all three entries.
    song.order = {1, 0, 1};
    const std::vector<uint8_t> file = module::encodeModule(song);
    EXPECT_EQ(file.size(), 1084u + 2 * 1024 + 4);
    EXPECT_EQ(file[950], 3);
}

TEST(ModuleWriter, RefusesWhatTheFormatCannotHold) {
    struct Case {
        const char* what;
        void (*spoil)(Song&);
    };
    // Several cases sit just past a limit: 131072 bytes are 65536 words, one too many for 16 bits,
    // and period 0x1000 needs 13 bits where the cell has 12. The loop case starts at 2 and runs
    // for 4 in a sample of 4 bytes.
    const Case cases[] = {
        {"odd sample length", [](Song& s) { s.samples[0].data.push_back(5); }},
        {"sample too long", [](Song& s) { s.samples[0].data.resize(131072); }},
        {"loop past the end", [](Song& s) { s.samples[0].loopLength = 4; }},
        {"odd loop start", [](Song& s) { s.samples[0].loopStart = 1; }},
        {"volume above 64", [](Song& s) { s.samples[0].volume = 65; }},
        {"32 samples", [](Song& s) { s.samples.resize(32); }},
        {"order names a missing pattern", [](Song& s) { s.order = {1}; }},
        {"empty order", [](Song& s) { s.order.clear(); }},
        {"129 orders", [](Song& s) { s.order.assign(129, 0); }},
        {"note names a missing sample", [](Song& s) { s.patterns[0][5][1].sample = 2; }},
        {"period too large", [](Song& s) { s.patterns[0][5][1].period = 0x1000; }},
        {"effect above F", [](Song& s) { s.patterns[0][5][1].effect = 16; }},
        {"title too long", [](Song& s) { s.title = std::string(21, 'x'); }},
    };
    for (const Case& c : cases) {
        // A fresh song for each case keeps one fault from hiding the next.
        Song song = oneNoteSong();
        c.spoil(song);
        EXPECT_TRUE(module::encodeModule(song).empty()) << c.what;
    }
}

// --- Arranger --------------------------------------------------------------------------------

music::Section minimalSection() {
    music::Section section;
    // Each chord covers 16 of the pattern's 64 rows.
    section.chords = "Am F C G";
    // One character per row, so the string must have 64.
    section.drums = "K" + std::string(63, '.');
    // A figure of 16 steps that is played again under each chord, with R standing for the chord's
    // root.
    section.bass = "R...............";
    section.padVolume = 40;
    // A note and its length in rows; the lengths have to add up to 64.
    section.lead = "A4:64";
    section.leadVolume = 44;
    return section;
}

bool sameNote(const Note& a, const Note& b) {
    return a.period == b.period && a.sample == b.sample && a.effect == b.effect && a.param == b.param;
}

// Octaves in the score are not the tracker's: bass and pad come out one lower and the lead two
// lower. So the lead's A4 and the pad's A3 share period 254.
TEST(MusicArranger, PlacesEachPartOnItsChannel) {
    module::Song song;
    ASSERT_TRUE(music::arrange({"t", {minimalSection()}, {0}}, song));
    ASSERT_EQ(song.patterns.size(), 1u);
    EXPECT_EQ(song.samples.size(), 10u);
    const Pattern& p = song.patterns[0];
    EXPECT_TRUE(sameNote(p[0][0], {214, music::Kick, 0xC, 64}));              // drums at C-3
    // Without a volume effect the note plays at the volume stored with its sample.
    EXPECT_TRUE(sameNote(p[0][1], {508, music::Bass, 0, 0}));                  // A2: tracker A-1
    EXPECT_TRUE(sameNote(p[16][1], {640, music::Bass, 0, 0}));                 // F2: tracker F-1
    EXPECT_TRUE(sameNote(p[32][1], {428, music::Bass, 0, 0}));                 // C3: tracker C-2
    EXPECT_TRUE(sameNote(p[0][2], {254, music::Lead, 0xC, 44}));               // A4: tracker A-2
    // Effect 4 is vibrato, speed 5 and depth 2. It starts on the third row after the note, and the
    // rows between stay empty.
    EXPECT_TRUE(sameNote(p[3][2], {0, 0, 0x4, 0x52}));                         // vibrato once held
    EXPECT_TRUE(sameNote(p[2][2], {0, 0, 0, 0}));
    EXPECT_TRUE(sameNote(p[0][3], {254, music::PadMinor, 0xC, 40}));           // Am on A3
    EXPECT_TRUE(sameNote(p[16][3], {320, music::PadMajor, 0xC, 40}));          // F on F3
    EXPECT_TRUE(sameNote(p[32][3], {214, music::PadMajor, 0xC, 40}));          // C on C4: tracker C-3
    // Effect A with 0x02 slides the volume down; row 15 is the last before the chord on row 16.
    EXPECT_TRUE(sameNote(p[15][3], {0, 0, 0xA, 0x02}));                        // fade before the change
}

TEST(MusicArranger, ReadsRestsSharpsFlatsAndThePianoLine) {
    music::Section section = minimalSection();
    // Drums and piano share channel 0, so a section may use only one of them.
    section.drums.clear();
    // The bar line takes no rows: 8 + 8 + 48 = 64.
    section.lead = "C#5:8 | Bb4:8 r:48";
    section.piano = "E3:32 G#4:32";
    section.pianoVolume = 30;
    module::Song song;
    ASSERT_TRUE(music::arrange({"t", {section}, {0}}, song));
    const Pattern& p = song.patterns[0];
    EXPECT_TRUE(sameNote(p[0][2], {module::periodOf(3, 1), music::Lead, 0xC, 44}));
    EXPECT_TRUE(sameNote(p[8][2], {module::periodOf(2, 10), music::Lead, 0xC, 44}));
    // A rest sets the volume to 0, since a held note would otherwise sound on.
    EXPECT_TRUE(sameNote(p[16][2], {0, 0, 0xC, 0}));
    EXPECT_TRUE(sameNote(p[17][2], {0, 0, 0, 0}));  // no vibrato in a rest
    EXPECT_TRUE(sameNote(p[0][0], {module::periodOf(2, 4), music::Piano, 0xC, 30}));
    EXPECT_TRUE(sameNote(p[32][0], {module::periodOf(3, 8), music::Piano, 0xC, 30}));
    EXPECT_TRUE(sameNote(p[33][0], {0, 0, 0, 0}));  // the piano holds without vibrato
}

TEST(MusicArranger, RefusesMalformedScores) {
    struct Case {
        const char* what;
        void (*spoil)(music::Section&);
    };
    // The two range cases follow from the lead's shift of two octaves: C6 would be tracker octave
    // 4 and B2 octave 0, where periodOf() gives 0. The melody cases come to 60 and 68 rows instead
    // of 64.
    const Case cases[] = {
        {"three chords", [](music::Section& s) { s.chords = "Am F C"; }},
        {"unknown chord", [](music::Section& s) { s.chords = "Am F C H"; }},
        {"chord suffix", [](music::Section& s) { s.chords = "Am F C G7"; }},
        {"short groove", [](music::Section& s) { s.drums.pop_back(); }},
        {"unknown drum", [](music::Section& s) { s.drums[9] = 'Z'; }},
        {"bass of 15 rows", [](music::Section& s) { s.bass = "R.............."; }},
        {"unknown bass step", [](music::Section& s) { s.bass = "R......Q........"; }},
        {"melody too short", [](music::Section& s) { s.lead = "A4:60"; }},
        {"melody too long", [](music::Section& s) { s.lead = "A4:60 B4:8"; }},
        {"note without length", [](music::Section& s) { s.lead = "A4 A4:64"; }},
        {"note above the lead", [](music::Section& s) { s.lead = "C6:64"; }},
        {"note below the lead", [](music::Section& s) { s.lead = "B2:64"; }},
        {"drums and piano together", [](music::Section& s) { s.piano = "A3:64"; }},
    };
    for (const Case& c : cases) {
        music::Section section = minimalSection();
        c.spoil(section);
        module::Song song;
        EXPECT_FALSE(music::arrange({"t", {section}, {0}}, song)) << c.what;
    }
}

// --- The finished module ---------------------------------------------------------------------

double rms(openmpt::module& player, double seconds) {
    constexpr int kRate = 44100;
    std::vector<float> left(kRate), right(kRate);
    double sum = 0;
    size_t frames = 0;
    // Reads whole seconds, so a fraction is rounded up, and moves the player on by what it reads.
    for (int second = 0; second < seconds; ++second) {
        const size_t got = player.read(kRate, left.size(), left.data(), right.data());
        for (size_t i = 0; i < got; ++i) sum += left[i] * left[i] + right[i] * right[i];
        frames += got;
    }
    // Two channels were summed per frame, hence the factor 2. A player that has ended delivers no
    // frames and counts as silence.
    return frames ? std::sqrt(sum / (2.0 * frames)) : 0.0;
}

TEST(RazaModule, LoadsInLibopenmptWithoutWarnings) {
    const std::vector<uint8_t> file = music::razaModule();
    ASSERT_FALSE(file.empty());
    std::ostringstream log;
    // Loader messages go into the log, which must stay empty.
    openmpt::module player(file, log);
    EXPECT_EQ(log.str(), "");
    EXPECT_EQ(player.get_metadata("warnings"), "");
    EXPECT_EQ(player.get_metadata("type"), "mod");
    EXPECT_EQ(player.get_metadata("title"), "Raza");
    EXPECT_EQ(player.get_num_channels(), 4);
    const std::vector<std::string> names = player.get_sample_names();
    // Guards the index 9 below.
    ASSERT_GE(names.size(), 10u);
    EXPECT_EQ(names[0], "kick");
    EXPECT_EQ(names[9], "e-piano");
}

TEST(RazaModule, PlaysForOverAMinuteBeforeItLoops) {
    openmpt::module player(music::razaModule());
    EXPECT_GE(player.get_duration_seconds(), 60.0);
    EXPECT_LE(player.get_duration_seconds(), 300.0);
}

TEST(RazaModule, IsAudibleFromTheStartAndLoudLater) {
    openmpt::module player(music::razaModule());
    EXPECT_GT(rms(player, 4), 0.01);  // the intro's pad
    // Jumps ahead, so the second measurement covers seconds 20 to 30.
    player.set_position_seconds(20.0);
    EXPECT_GT(rms(player, 10), 0.05);  // the full band
}

TEST(RazaModule, StartsAgainAfterTheEnd) {
    openmpt::module player(music::razaModule());
    // -1 repeats without end; by default the player would stop after one pass and the last reading
    // would be silent.
    player.set_repeat_count(-1);
    player.set_position_seconds(player.get_duration_seconds() - 1.0);
    // Called only to play out the final second; the result is not needed.
    rms(player, 1);
    EXPECT_GT(rms(player, 3), 0.01);
}

}  // namespace
