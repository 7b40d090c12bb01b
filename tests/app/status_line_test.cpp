/*
 * Checks a message that expires by the frame clock, and the helpers that fit text into a width.
 * The times given to text() are made up, so no test waits. The first text() after show() sets the
 * start, which makes the order of calls part of each check. The wrapping and shortening helpers
 * are free functions, tested without a StatusLine, the wrapping ones from tables of cases.
 */
#include "app/status_line.h"

#include <gtest/gtest.h>

#include "app/frame_clock.h"

namespace {

constexpr double Second = TimeUnitsPerSecond;

TEST(StatusLine, AMessageLastsItsSecondsFromTheFirstFrameThatDrawsIt) {
    StatusLine line;
    EXPECT_EQ(line.text(0), "");
    line.show("path.pth not saved");
    // Shown late in a long run: its seconds start with the first frame after it.
    EXPECT_EQ(line.text(1000 * Second), "path.pth not saved");
    // The end is exclusive: one time unit before it the message still shows, at it the text is
    // empty.
    EXPECT_EQ(line.text(1000 * Second + StatusLine::ShownSeconds * Second - 1), "path.pth not saved");
    EXPECT_EQ(line.text(1000 * Second + StatusLine::ShownSeconds * Second), "");
    EXPECT_EQ(line.text(2000 * Second), "") << "gone for good";

    // A new message replaces the one shown and starts its own time.
    line.show("first");
    EXPECT_EQ(line.text(3000 * Second), "first");
    line.show("second");
    EXPECT_EQ(line.text(3004 * Second), "second");
    // Eight seconds after "first" was drawn but four after "second": a start time kept from
    // "first" would give an empty text here.
    EXPECT_EQ(line.text(3008 * Second), "second");
    EXPECT_EQ(line.text(3009 * Second), "");
}

TEST(StatusLine, LongMessagesAreWrappedToTheLineLength) {
    StatusLine line;
    const std::string text =
        "camera path not saved: cannot write ./path.pth: Read-only file system (the keys are kept)";
    line.show(text);
    const std::string shown = line.text(0);
    EXPECT_EQ(shown, "camera path not saved: cannot write ./path.pth:\nRead-only file system (the keys are kept)");
    // On the last line find gives npos, which min turns into the size; start then passes the size
    // and the loop ends.
    for (size_t start = 0, end; start < shown.size(); start = end + 1) {
        end = std::min(shown.find('\n', start), shown.size());
        EXPECT_LE(end - start, StatusLine::LineLength);
    }
}

struct WrapCase {
    const char* text;
    size_t width;
    const char* wrapped;
};

class Wrapping : public testing::TestWithParam<WrapCase> {};

TEST_P(Wrapping, CutsAtSpacesAndLongWordsWhereTheLineEnds) {
    EXPECT_EQ(wrapLines(GetParam().text, GetParam().width), GetParam().wrapped);
}

// The space at a cut becomes the newline. At width 8 the 20-character path starts on a line of its
// own and is cut as 8, 8 and 4; "name here" would be 9, so "here" moves down.
INSTANTIATE_TEST_SUITE_P(
    Cases, Wrapping,
    testing::Values(WrapCase{"", 10, ""}, WrapCase{"short", 10, "short"}, WrapCase{"exactly ten", 11, "exactly ten"},
                    WrapCase{"exactly ten", 10, "exactly\nten"},
                    WrapCase{"a /very/long/path/name here", 8, "a\n/very/lo\nng/path/\nname\nhere"},
                    WrapCase{"abcdefgh", 4, "abcd\nefgh"}));

class LongLineWrapping : public testing::TestWithParam<WrapCase> {};

TEST_P(LongLineWrapping, WrapsOnlyTheLinesTooLongAndKeepsTheOthersSpaces) {
    EXPECT_EQ(wrapLongLines(GetParam().text, GetParam().width), GetParam().wrapped);
}

// "a:    b" is exactly 7 wide and keeps its four spaces. Empty lines and a final newline also
// survive.
INSTANTIATE_TEST_SUITE_P(
    Cases, LongLineWrapping,
    testing::Values(WrapCase{"", 10, ""}, WrapCase{"a:    b\n", 7, "a:    b\n"},
                    WrapCase{"a:    b\nc:    d\n", 7, "a:    b\nc:    d\n"},
                    WrapCase{"a:    b\nlong line here\n", 7, "a:    b\nlong\nline\nhere\n"},
                    WrapCase{"x\n\nlong line", 7, "x\n\nlong\nline"}));

}  // namespace

namespace {

TEST(StatusLine, ALongNoteIsCutAtASpace) {
    EXPECT_EQ(shortened("short enough", 12), "short enough");
    // The limit counts the kept text, not the added " ...". Thirty characters end inside "alpha",
    // so the cut goes back to the space before it; 32 end right after "alpha,", which stays.
    EXPECT_EQ(shortened("3 textures found nowhere: alpha, beta, gamma", 30), "3 textures found nowhere: ...");
    EXPECT_EQ(shortened("3 textures found nowhere: alpha, beta, gamma", 32), "3 textures found nowhere: alpha, ...");
    EXPECT_EQ(shortened("nospacesatallhere", 6), "nospac ...");
}

}  // namespace
