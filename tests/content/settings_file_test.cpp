// The shipped demo.ini as the settings reader takes it.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "content/settings_file.h"
#include "base/text_tokenizer.h"

namespace {

// Kept in the order and exact spelling of the file, because one test compares the whole sequence
// with it; a setting added to the file needs its name here at the same place.
const std::vector<std::string> KeyNames = {"Width",    "Height",      "Bpp",       "Refresh",    "StartupFullscreen",
                                           "MouseSensibility", "InvertMouse", "DemoMode", "ShowFPS", "ShowInfo",
                                           "ShowLights", "Coronas",   "PlayMusic", "Brightness", "VSync", "Lighting",
                                           "Shadows"};

std::string settingsText() {
    const std::vector<uint8_t> bytes = makeSettingsFile();
    return {bytes.begin(), bytes.end()};
}

std::string lowered(std::string text) {
    // tolower is undefined for negative values other than EOF, which a plain char above 127
    // becomes where char is signed, hence the cast.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(SettingsFile, ReadsAsTheDefaultsButWindowed) {
    TextTokenizer tokenizer;
    tokenizer.loadText(settingsText());
    const Settings read = readSettings(tokenizer);
    // Starts from the defaults and changes the one field that should differ; the comparison sees
    // only what describeSettings writes out.
    Settings expected;
    expected.fullscreen = false;
    EXPECT_EQ(describeSettings(read), describeSettings(expected));
}

TEST(SettingsFile, EveryKeyStandsOnItsOwnLineWithANote) {
    std::istringstream lines(settingsText());
    std::vector<std::string> keysInOrder;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == ';') continue;
        std::istringstream words(line);
        std::string key, equals, value, semicolon;
        // Extraction splits at white space alone: "Width = 640 ; note" fills all four words, while
        // "Width=640" lands whole in key and leaves equals empty, which fails below.
        words >> key >> equals >> value >> semicolon;
        EXPECT_EQ(equals, "=") << line;
        EXPECT_FALSE(value.empty()) << line;
        EXPECT_EQ(semicolon, ";") << line << " has no note";
        keysInOrder.push_back(key);
    }
    // Comparing whole sequences catches a missing, extra, repeated or moved key at once.
    EXPECT_EQ(keysInOrder, KeyNames);
}

TEST(SettingsFile, NotesNeverNameASettingNorHoldAnEqualsSign) {
    // The reader takes a key name followed by '=' anywhere as that setting, the first one
    // in the file winning; so each name occurs once, and every '=' follows a name.
    TextTokenizer tokenizer;
    tokenizer.loadText(settingsText());
    std::map<std::string, int> nameCount;
    char token[TextTokenizer::TokenBufferSize];
    std::string previous;
    while (tokenizer.nextToken(token)) {
        const std::string word = lowered(token);
        // Whole tokens are compared, regardless of case, so a token "shadows" from a note would
        // raise the count of Shadows to 2.
        for (const std::string& key : KeyNames)
            if (word == lowered(key)) ++nameCount[key];
        if (word == "=") {
            // For an '=' as the very first token previous is still empty, matches no name and
            // fails.
            bool afterName = false;
            for (const std::string& key : KeyNames) afterName = afterName || previous == lowered(key);
            EXPECT_TRUE(afterName) << "'=' after '" << previous << "'";
        }
        previous = word;
    }
    // Indexing the map gives 0 for a name never met, so an absent setting fails just as a repeated
    // one does.
    for (const std::string& key : KeyNames) EXPECT_EQ(nameCount[key], 1) << key;
}

}  // namespace
