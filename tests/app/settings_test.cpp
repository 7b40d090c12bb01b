/*
 * Checks how text of key and value pairs becomes a Settings value, and what is said about values
 * that cannot be used as written. Text goes into a TextTokenizer, readSettings takes the keys from
 * it and fills the struct, and describeSettings turns the struct back into text for the defaults.
 * The parameterised tests are tables: a struct holds the text and the expected outcome, a test
 * body runs the text through, and a list supplies the cases, so a new case is one more entry.
 * Tests that look at warnings pass readSettings a list to collect them; the others leave it out.
 * Each test builds its own tokenizer, so order does not matter.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_tokenizer.h"

namespace {

// Reads without a warnings list, so tests that go through here also check that unusable values are
// handled when nobody collects the messages.
Settings settingsOf(const std::string& text) {
    TextTokenizer tokenizer;
    tokenizer.loadText(text);
    return readSettings(tokenizer);
}

// Compared as a whole string, so a line added, dropped or moved in describeSettings has to be
// changed here too. Lighting and Shadows are unnamed by default and appear as what they resolve
// to, auto and soft.
const std::string defaultsDescription =
    "Width = 1024\nHeight = 768\nBpp = 32\nRefresh = 85\nStartupFullscreen = true\n"
    "MouseSensibility = 0.1\nInvertMouse = true\nDemoMode = true\nShowFPS = true\n"
    "ShowInfo = false\nShowLights = false\nCoronas = true\nPlayMusic = true\nBrightness = 1\nVSync = true\nLighting = auto\n"
    "Shadows = soft\nContext = compatibility\n";

TEST(Settings, NoTextOrOnlyCommentsGiveTheDefaults) {
    // No text is ever loaded into this one, which is a different case from loaded text that names
    // no key, tried next with a section header and a note.
    TextTokenizer none;
    EXPECT_EQ(describeSettings(readSettings(none)), defaultsDescription);
    EXPECT_EQ(describeSettings(settingsOf("[Display]\n; nothing to see here\n")), defaultsDescription);
}

TEST(Settings, EveryKeyIsRead) {
    // Each value differs from its default, so a key that was skipped would show. The pairs stand
    // on one line with only spaces between them, and the switches are spelled in several ways: 0
    // and 1, True and False in mixed case, and no. Brightness, VSync, Lighting, Shadows and
    // Context have tests of their own below.
    const Settings s = settingsOf(
        "Width=800 Height=600 Bpp=16 Refresh=60 StartupFullscreen=False MouseSensibility=0.25 "
        "InvertMouse=0 DemoMode=false ShowFPS=0 ShowInfo=1 ShowLights=True Coronas=no PlayMusic=FALSE");
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    EXPECT_EQ(s.bitsPerPixel, 16);
    EXPECT_EQ(s.refreshRate, 60);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_FLOAT_EQ(s.mouseSensitivity, 0.25f);
    EXPECT_FALSE(s.invertMouse);
    EXPECT_FALSE(s.demoMode);
    EXPECT_FALSE(s.showFps);
    EXPECT_TRUE(s.showInfo);
    EXPECT_TRUE(s.showLights);
    EXPECT_FALSE(s.coronas);
    EXPECT_FALSE(s.playMusic);
}

// The expected values of four settings, though a case's text sets one at most: the others must
// come out at their defaults, which shows that a bad value does not spill into its neighbours.
struct ValueCase {
    const char* text;
    int32_t width;
    int32_t refresh;
    float sensitivity;
    bool invertMouse;
};

class SettingValues : public testing::TestWithParam<ValueCase> {};

TEST_P(SettingValues, ConvertLikeTheStandardConversions) {
    const Settings s = settingsOf(GetParam().text);
    EXPECT_EQ(s.width, GetParam().width);
    EXPECT_EQ(s.refreshRate, GetParam().refresh);
    EXPECT_FLOAT_EQ(s.mouseSensitivity, GetParam().sensitivity);
    EXPECT_EQ(s.invertMouse, GetParam().invertMouse);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingValues,
    testing::Values(ValueCase{"Width = big", 1024, 85, 0.1f, true},
                    ValueCase{"Refresh = -1", 1024, 0, 0.1f, true},
                    ValueCase{"InvertMouse = -1", 1024, 85, 0.1f, false},
                    ValueCase{"MouseSensibility = .5", 1024, 85, 0.0f, true},
                    ValueCase{"MouseSensibility = 0.5", 1024, 85, 0.5f, true},
                    ValueCase{"Width = 12.9", 12, 85, 0.1f, true},
                    ValueCase{"; Width = screen width\nWidth = 800", 1024, 85, 0.1f, true},
                    ValueCase{"width = 640", 640, 85, 0.1f, true},
                    ValueCase{"Width 640", 1024, 85, 0.1f, true},
                    // Past the 32-bit range the value saturates instead of being undefined,
                    // and then to the largest side a window may have.
                    ValueCase{"Width = 99999999999999999999", MaxWindowSide, 85, 0.1f, true},
                    // A sensitivity that is not a finite number keeps the default.
                    ValueCase{"MouseSensibility = inf", 1024, 85, 0.1f, true},
                    ValueCase{"MouseSensibility = NaN", 1024, 85, 0.1f, true},
                    ValueCase{"MouseSensibility = 1000000000000000000000000000000000000000000", 1024, 85, 0.1f,
                              true},
                    // A finite one beyond what the view's angles can take (3e38, written out:
                    // "3e38" reads as 3) is cut down.
                    ValueCase{"MouseSensibility = 300000000000000000000000000000000000000", 1024, 85,
                              MaxMouseSensitivity, true},
                    ValueCase{"MouseSensibility = 10", 1024, 85, 10.0f, true}));

struct LightingCase {
    const char* text;
    // Holds nullopt for auto, both when it was asked for and when it was fallen back on; only the
    // warning tells the two apart.
    LightingRequest expected;
    bool warned;
};

class LightingSetting : public testing::TestWithParam<LightingCase> {};

// Underscores, since the tokenizer ends a word at a hyphen; anything else warns, naming the
// accepted values, and leaves auto.
TEST_P(LightingSetting, TakesAPathNameOrAutoAndWarnsOtherwise) {
    TextTokenizer tokenizer;
    tokenizer.loadText(GetParam().text);
    std::vector<std::string> warnings;
    const Settings s = readSettings(tokenizer, &warnings);
    EXPECT_EQ(s.lighting, GetParam().expected);
    // An ASSERT and not an EXPECT: it leaves the test when the count is wrong, so warnings[0]
    // below is never read from an empty list.
    ASSERT_EQ(warnings.size(), GetParam().warned ? 1u : 0u);
    if (GetParam().warned) {
        EXPECT_NE(warnings[0].find("Lighting"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("auto|glsl|fragment_shader|register_combiners|texture_env|glsl_full"),
                  std::string::npos);
    }
}

// With texture-env the word ends at the hyphen, leaving texture, which names no path. The two
// cases without a value differ: text that ends after the equals sign counts as not set and says
// nothing, while a note in the value's place brings a warning.
INSTANTIATE_TEST_SUITE_P(
    Cases, LightingSetting,
    testing::Values(LightingCase{"", std::nullopt, false}, LightingCase{"Lighting = auto", std::nullopt, false},
                    LightingCase{"Lighting = texture_env", LightingPath::TextureEnv, false},
                    LightingCase{"lighting = FRAGMENT_SHADER", LightingPath::FragmentShader, false},
                    LightingCase{"Lighting = register_combiners", LightingPath::RegisterCombiners, false},
                    LightingCase{"Lighting = glsl", LightingPath::Glsl, false},
                    LightingCase{"Lighting = glsl_full", LightingPath::GlslFull, false},
                    LightingCase{"Lighting = texture-env", std::nullopt, true},
                    LightingCase{"Lighting = shiny", std::nullopt, true},
                    LightingCase{"Lighting = ; no value", std::nullopt, true},
                    LightingCase{"Lighting =", std::nullopt, false}));

struct ShadowsCase {
    const char* text;
    // Holds nullopt when no mode was named, which is not equal to ShadowMode::Soft even though
    // both are described as soft. The cases therefore tell a soft that was asked for from one that
    // was fallen back on.
    ShadowRequest expected;
    bool warned;
};

class ShadowsSetting : public testing::TestWithParam<ShadowsCase> {};

// A mode named in any case; anything else warns, naming the modes, and leaves the mode unnamed
// (soft, said of by no path).
TEST_P(ShadowsSetting, TakesAModeNameAndWarnsOtherwise) {
    TextTokenizer tokenizer;
    tokenizer.loadText(GetParam().text);
    std::vector<std::string> warnings;
    const Settings s = readSettings(tokenizer, &warnings);
    EXPECT_EQ(s.shadows, GetParam().expected);
    ASSERT_EQ(warnings.size(), GetParam().warned ? 1u : 0u);
    if (GetParam().warned) {
        EXPECT_NE(warnings[0].find("is not one of off|hard|soft: using soft"), std::string::npos) << warnings[0];
    }
}

// The switch spellings do not carry over to this key: 1 turns ShowInfo on, but here both 1 and on
// are refused with a warning.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShadowsSetting,
    testing::Values(ShadowsCase{"", std::nullopt, false}, ShadowsCase{"Shadows = off", ShadowMode::Off, false},
                    ShadowsCase{"Shadows = hard", ShadowMode::Hard, false},
                    ShadowsCase{"shadows = SOFT ; four taps", ShadowMode::Soft, false},
                    ShadowsCase{"Shadows = on", std::nullopt, true},
                    ShadowsCase{"Shadows = 1", std::nullopt, true}, ShadowsCase{"Shadows =", std::nullopt, false}));

TEST(Settings, TheShadowsModeIsDescribedAsItResolves) {
    // The newline in the searched text pins the end of the line, so a longer value starting with
    // the same word would not pass. The unnamed mode is covered by the defaults text above.
    EXPECT_NE(describeSettings(settingsOf("Shadows = hard")).find("Shadows = hard\n"), std::string::npos);
    EXPECT_NE(describeSettings(settingsOf("Shadows = off")).find("Shadows = off\n"), std::string::npos);
}

struct ContextCase {
    const char* text;
    // A plain kind with no unnamed state, unlike the lighting and shadows requests: text without
    // the key and text with a wrong kind both give Compatibility, and only the warning differs.
    platform::ContextKind expected;
    bool warned;
};

class ContextSetting : public testing::TestWithParam<ContextCase> {};

// A kind's name in any case; anything else warns, naming the kinds, and leaves compatibility,
// where every path runs.
TEST_P(ContextSetting, TakesAKindAndWarnsOtherwise) {
    TextTokenizer tokenizer;
    tokenizer.loadText(GetParam().text);
    std::vector<std::string> warnings;
    const Settings s = readSettings(tokenizer, &warnings);
    EXPECT_EQ(s.context, GetParam().expected);
    ASSERT_EQ(warnings.size(), GetParam().warned ? 1u : 0u);
    if (GetParam().warned) {
        // Searching backwards from position 0 can match only at the very start, so this requires
        // the message to begin with the setting's name.
        EXPECT_EQ(warnings[0].rfind("Context = ", 0), 0u) << warnings[0];
        EXPECT_NE(warnings[0].find("is not one of compatibility|core|es: using compatibility"), std::string::npos)
            << warnings[0];
    }
}

// A version number such as 3.3 is not a kind and is refused like any other unknown word.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContextSetting,
    testing::Values(ContextCase{"", platform::ContextKind::Compatibility, false},
                    ContextCase{"Context = core", platform::ContextKind::Core, false},
                    ContextCase{"Context = ES", platform::ContextKind::Es, false},
                    ContextCase{"context = Compatibility", platform::ContextKind::Compatibility, false},
                    ContextCase{"Context = core ; the GLSL paths only", platform::ContextKind::Core, false},
                    ContextCase{"Context = gles", platform::ContextKind::Compatibility, true},
                    ContextCase{"Context = 3.3", platform::ContextKind::Compatibility, true},
                    ContextCase{"Context = ; no value", platform::ContextKind::Compatibility, true}));

struct BrightnessCase {
    const char* text;
    float brightness;
    // True when exactly one warning is expected, false when none is.
    bool warned;
};

class BrightnessSetting : public testing::TestWithParam<BrightnessCase> {};

// 0.5 to 3.0; beyond, the nearest of the two, and what is no number 1.0, with a warning
// naming the setting.
TEST_P(BrightnessSetting, TakesHalfToThreeTimesAndWarnsOtherwise) {
    TextTokenizer tokenizer;
    tokenizer.loadText(GetParam().text);
    std::vector<std::string> warnings;
    const Settings s = readSettings(tokenizer, &warnings);
    EXPECT_FLOAT_EQ(s.brightness, GetParam().brightness);
    ASSERT_EQ(warnings.size(), GetParam().warned ? 1u : 0u);
    if (GetParam().warned) {
        EXPECT_EQ(warnings[0].rfind("Brightness = ", 0), 0u) << warnings[0];
    }
}

// Both bounds are allowed values and pass without a warning. Brightness = 0 goes to the nearest
// bound, 0.5, where a width of 0 would take its default. Infinity counts as no number and gives
// 1.0, not the upper bound of 3.0.
INSTANTIATE_TEST_SUITE_P(Cases, BrightnessSetting,
                         testing::Values(BrightnessCase{"", 1.0f, false}, BrightnessCase{"Brightness = 0.5", 0.5f, false},
                                         BrightnessCase{"Brightness = 3.0", 3.0f, false},
                                         BrightnessCase{"Brightness = 1.75", 1.75f, false},
                                         BrightnessCase{"Brightness = 0.4", 0.5f, true},
                                         BrightnessCase{"Brightness = 3.01", 3.0f, true},
                                         BrightnessCase{"Brightness = 7", 3.0f, true},
                                         BrightnessCase{"Brightness = 0", 0.5f, true},
                                         BrightnessCase{"Brightness = inf", 1.0f, true},
                                         BrightnessCase{"Brightness = nan", 1.0f, true},
                                         BrightnessCase{"Brightness = dark", 1.0f, true}));

TEST(Settings, VSyncIsOnUnlessTurnedOff) {
    // Covers the key being absent; the other two cover the value in mixed case and the key in
    // lower case.
    EXPECT_TRUE(settingsOf("").vsync);
    EXPECT_FALSE(settingsOf("VSync = False").vsync);
    EXPECT_TRUE(settingsOf("vsync = 1").vsync);
}

struct SizeCase {
    const char* text;
    int32_t width;
    int32_t height;
};

class WindowSizes : public testing::TestWithParam<SizeCase> {};

// The aspect ratio divides by the height: no size may be 0 or negative.
TEST_P(WindowSizes, ZeroOrLessTakesTheDefault) {
    const Settings s = settingsOf(GetParam().text);
    EXPECT_EQ(s.width, GetParam().width);
    EXPECT_EQ(s.height, GetParam().height);
}

// Each side is judged alone, so a width of -640 becomes 1024 while the 480 beside it stays. Too
// small and too large are treated differently: 0 or less takes the default, while 8193 is cut to
// 8192, the largest side allowed. The 20-digit height first saturates to the 32-bit range and is
// then cut to the same limit.
INSTANTIATE_TEST_SUITE_P(Cases, WindowSizes,
                         testing::Values(SizeCase{"Width = 0\nHeight = 0", 1024, 768},
                                         SizeCase{"Width = -640\nHeight = 480", 1024, 480},
                                         SizeCase{"Width = 640\nHeight = -1", 640, 768},
                                         SizeCase{"Width = 1\nHeight = 1", 1, 1},
                                         SizeCase{"Width = 8192\nHeight = 8193", 8192, 8192},
                                         SizeCase{"Width = 16384\nHeight = 16384", 8192, 8192},
                                         SizeCase{"Height = 99999999999999999999", 1024, MaxWindowSide}));

struct WarningCase {
    // A std::string, where the other case structs hold a const char*, because one case joins its
    // text together at run time and a pointer into that temporary would dangle.
    std::string text;
    std::vector<std::string> warnings;
};

class SettingWarnings : public testing::TestWithParam<WarningCase> {};

// Every value changed on reading is named, with what is used instead; good values say nothing.
TEST_P(SettingWarnings, NameTheSettingAndTheValueUsed) {
    TextTokenizer tokenizer;
    tokenizer.loadText(GetParam().text);
    std::vector<std::string> warnings;
    // The settings themselves are ignored here; the values that result are checked by the tests
    // above.
    readSettings(tokenizer, &warnings);
    // Compares the whole list, so the number of warnings, their order and their exact wording all
    // count.
    EXPECT_EQ(warnings, GetParam().warnings);
}

// Warnings come in the order the settings are read, not the order of the text: Brightness stands
// before Width in one case, yet Width is reported first. One value gives one warning even with two
// things wrong, as 99999px shows. In the last case the value is 5 and a hundred x: it is cut to 64
// characters, the 5 and 63 x, followed by three dots, and the quoted tail is the same 63 x.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingWarnings,
    testing::Values(WarningCase{"Width = 640\nHeight = 480\nMouseSensibility = 0.5\nRefresh = 60", {}},
                    WarningCase{"", {}},
                    WarningCase{"Width = 16384\nHeight = 16384",
                                {"Width = 16384 is more than the 8192 pixels a side may have: using 8192",
                                 "Height = 16384 is more than the 8192 pixels a side may have: using 8192"}},
                    WarningCase{"Width = 0\nHeight = big",
                                {"Width = 0 is not a size: using 1024", "Height = big is not a size: using 768"}},
                    WarningCase{"MouseSensibility = 300000000000000000000000000000000000000",
                                {"MouseSensibility = 300000000000000000000000000000000000000 is more than 10 "
                                 "degrees a pixel: using 10"}},
                    WarningCase{"MouseSensibility = nan",
                                {"MouseSensibility = nan is not a finite number: using 0.1"}},
                    // Out of range: the nearest bound, for the brightness as for the sizes.
                    WarningCase{"Brightness = 7\nWidth = 99999",
                                {"Width = 99999 is more than the 8192 pixels a side may have: using 8192",
                                 "Brightness = 7 is not between 0.5 and 3: using 3"}},
                    WarningCase{"Brightness = 0.2", {"Brightness = 0.2 is not between 0.5 and 3: using 0.5"}},
                    // A number ends at the first byte that is not part of it: what follows is named.
                    WarningCase{"MouseSensibility = 0,2",
                                {"MouseSensibility = 0,2 has \",2\" after its number: using 0"}},
                    WarningCase{"Brightness = 2,5", {"Brightness = 2,5 has \",5\" after its number: using 2"}},
                    WarningCase{"Width = 1.024", {"Width = 1.024 has \".024\" after its number: using 1"}},
                    WarningCase{"Width = 99999px",
                                {"Width = 99999px has \"px\" after its number and is more than the 8192 pixels a "
                                 "side may have: using 8192"}},
                    WarningCase{"Refresh = 85Hz", {"Refresh = 85Hz has \"Hz\" after its number: using 85"}},
                    // A sign is a token of its own: what was written is named, not the sign alone.
                    WarningCase{"Height = -5", {"Height = -5 is not a size: using 768"}},
                    WarningCase{"Refresh = -1", {"Refresh = -1 is not a number: using 0"}},
                    WarningCase{"MouseSensibility = .5", {"MouseSensibility = .5 is not a number: using 0"}},
                    WarningCase{"Brightness = dark", {"Brightness = dark is not a number: using 1"}},
                    // A note or a space ends the value; several settings may share a line.
                    WarningCase{"Width = 800; window size\nHeight=600 ; down\nRefresh=60 Bpp=16", {}},
                    // What is named is cut to a line, its control bytes shown as '?'.
                    WarningCase{"Width = 1\x1b[2J", {"Width = 1?[2J has \"?[2J\" after its number: using 1"}},
                    WarningCase{"Width = 5" + std::string(100, 'x'),
                                {"Width = 5" + std::string(63, 'x') + "... has \"" + std::string(63, 'x') +
                                 "...\" after its number: using 5"}}));

}  // namespace
