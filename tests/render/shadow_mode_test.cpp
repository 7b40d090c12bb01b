// The shadow modes' names, as Shadows =, --shadows and the H key take them.

#include "render/shadow_mode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes each mode through its name and back, then feeds the parser text it must refuse, and walks
// the cycle of modes, all by plain calls with no GL context.
TEST(ShadowModes, NamesReadBackAndAnythingElseIsRefused) {
    for (const ShadowMode mode : {ShadowMode::Off, ShadowMode::Hard, ShadowMode::Soft}) {
        // Starts at a mode other than the expected one (Soft for Off, Off for the rest), so a
        // parse that succeeds without writing its result fails.
        ShadowMode read = ShadowMode::Off == mode ? ShadowMode::Soft : ShadowMode::Off;
        ASSERT_TRUE(parseShadowMode(shadowModeName(mode), read)) << shadowModeName(mode);
        EXPECT_EQ(read, mode);
    }
    ShadowMode mode = ShadowMode::Hard;
    EXPECT_TRUE(parseShadowMode("SOFT", mode));
    EXPECT_EQ(mode, ShadowMode::Soft);
    // Words too long, too short or with a trailing space; mode still holds Soft from the parse
    // above.
    for (const char* text : {"", "on", "softer", "sof", "hard ", "1"}) {
        EXPECT_FALSE(parseShadowMode(text, mode)) << text;
        EXPECT_EQ(mode, ShadowMode::Soft) << "untouched by " << text;
    }
    EXPECT_EQ(std::string(shadowModeChoices()), "off|hard|soft");
}

TEST(ShadowModes, HGoesRoundOffHardSoft) {
    EXPECT_EQ(nextShadowMode(ShadowMode::Off), ShadowMode::Hard);
    EXPECT_EQ(nextShadowMode(ShadowMode::Hard), ShadowMode::Soft);
    EXPECT_EQ(nextShadowMode(ShadowMode::Soft), ShadowMode::Off);
    // Not named: soft, the default.
    EXPECT_EQ(shadowModeOf(std::nullopt), ShadowMode::Soft);
    EXPECT_EQ(shadowModeOf(ShadowMode::Off), ShadowMode::Off);
}

}  // namespace
