/*
 * Feeds short texts to TextTokenizer and checks the three layers built on one another: splitting
 * into tokens, finding the value in a key = value triple, and reading that value as a bool. Text
 * arrives through loadText or, from disk, through load, and replaces what was held before.
 * nextToken then moves a cursor through it until it returns false. Most rules are given as tables
 * of parameters, and separate tests cover buffer limits, positions and failed loads.
 */
#include "base/text_tokenizer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_paths.h"

namespace {

// Runs the tokenizer to the end of the text. The one buffer is overwritten by the next call, so
// the token is copied into the vector first.
std::vector<std::string> tokensOf(const std::string& text) {
    TextTokenizer tokenizer;
    tokenizer.loadText(text);
    std::vector<std::string> tokens;
    char token[TextTokenizer::TokenBufferSize];
    while (tokenizer.nextToken(token)) tokens.emplace_back(token);
    return tokens;
}

using Tokens = std::vector<std::string>;

struct TokenCase {
    const char* text;
    Tokens expected;
};

class Tokenizing : public testing::TestWithParam<TokenCase> {};

TEST_P(Tokenizing, SplitsAsTheGrammarSays) { EXPECT_EQ(tokensOf(GetParam().text), GetParam().expected); }

// A word starts with a letter or underscore and may go on with digits; a number starts with a
// digit and takes in dots. Other visible characters stand alone. So "9a" splits into "9" and "a",
// while "_a9" stays whole, and ".5" gives two tokens because a dot cannot start a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, Tokenizing,
    testing::Values(TokenCase{"", {}}, TokenCase{" \t\r\n ", {}},
                    TokenCase{"12.5.7abc", {"12.5.7", "abc"}},
                    TokenCase{"x_1=+2", {"x_1", "=", "+", "2"}},
                    TokenCase{"Refresh = -1", {"Refresh", "=", "-", "1"}},
                    TokenCase{"_a9 9a", {"_a9", "9", "a"}},
                    TokenCase{"[Video]\n;c\"q\"", {"[", "Video", "]", ";", "c", "\"", "q", "\""}},
                    TokenCase{".5", {".", "5"}},
                    TokenCase{"a\tb\rc\nd", {"a", "b", "c", "d"}}));

TEST(Tokenizer, ZeroByteInsideTextIsATokenNotTheEnd) {
    TextTokenizer tokenizer;
    // The length is given because a plain literal would end at the zero byte: 5 letters, the zero
    // and the 3 characters of "= 5" make 9. Copied out as a C string, the zero token reads as "".
    tokenizer.loadText(std::string("Width\0= 5", 9));
    char token[TextTokenizer::TokenBufferSize];
    std::vector<std::string> tokens;
    while (tokenizer.nextToken(token)) tokens.emplace_back(token);
    EXPECT_EQ(tokens, (Tokens{"Width", "", "=", "5"}));
}

TEST(Tokenizer, OversizedTokenIsCutNotSplitAndNeverOverruns) {
    const std::string huge(100000, 'w');
    TextTokenizer tokenizer;
    tokenizer.loadText(huge + " next");
    // Guard bytes around the buffer catch any write past its 256 bytes.
    char buffer[TextTokenizer::TokenBufferSize + 16];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    ASSERT_TRUE(tokenizer.nextToken(buffer));
    EXPECT_EQ(std::string(buffer), std::string(TextTokenizer::MaxTokenLength, 'w'));
    for (size_t i = TextTokenizer::TokenBufferSize; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#');
    // The first call must have skipped the whole run of 100000 letters, not just the part that
    // fitted, or this one would return more of them.
    ASSERT_TRUE(tokenizer.nextToken(buffer));
    EXPECT_STREQ(buffer, "next");
    EXPECT_FALSE(tokenizer.nextToken(buffer));
}

TEST(Tokenizer, TracksTokenStartAndCursor) {
    TextTokenizer tokenizer;
    tokenizer.loadText("  ab  12");
    // A null buffer moves the cursor without copying the token out. In "  ab  12" the word covers
    // offsets 2 and 3, leaving the cursor at 4, and the number starts at 6. When nothing is left,
    // tokenStart is the text length, 8.
    ASSERT_TRUE(tokenizer.nextToken(nullptr));
    EXPECT_EQ(tokenizer.tokenStart(), 2u);
    EXPECT_EQ(tokenizer.cursor(), 4u);
    ASSERT_TRUE(tokenizer.nextToken(nullptr));
    EXPECT_EQ(tokenizer.tokenStart(), 6u);
    EXPECT_FALSE(tokenizer.nextToken(nullptr));
    EXPECT_EQ(tokenizer.tokenStart(), 8u);
}

struct LookupCase {
    const char* text;
    const char* key;
    bool found;
    const char* value;
};

class FindValue : public testing::TestWithParam<LookupCase> {};

TEST_P(FindValue, FindsKeyEqualsValueTriples) {
    TextTokenizer tokenizer;
    tokenizer.loadText(GetParam().text);
    char value[TextTokenizer::TokenBufferSize] = "";
    ASSERT_EQ(tokenizer.findValue(value, GetParam().key), GetParam().found);
    // The value is compared only after a hit; the table's empty strings for misses are
    // placeholders.
    if (GetParam().found) {
        EXPECT_STREQ(value, GetParam().value);
    }
}

// A semicolon does not start a comment, so a key after it counts, and its value is the single
// token "screen". For the same reason "-1" yields just "-". In "Width Width = 3" the second word
// is used up as the token that should have been '=', which leaves no key to match.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindValue,
    testing::Values(LookupCase{"Width = 800", "Width", true, "800"},
                    LookupCase{"width=640", "Width", true, "640"},       // case ignored
                    LookupCase{"Width 640", "Width", false, ""},         // no '='
                    LookupCase{"Width =", "Width", false, ""},           // nothing after '='
                    LookupCase{"Width = 1 Width = 2", "Width", true, "1"},  // the first wins
                    LookupCase{"Height = 5 Width = 7", "Width", true, "7"},
                    LookupCase{"; Width = screen width\nWidth = 800", "Width", true, "screen"},
                    LookupCase{"Refresh = -1", "Refresh", true, "-"},
                    LookupCase{"Widths = 3", "Width", false, ""},
                    // The token after a key that is not '=' is not itself tested as a key.
                    LookupCase{"Width Width = 3", "Width", false, ""},
                    LookupCase{"Width Height = 3", "Height", true, "3"},
                    LookupCase{"", "Width", false, ""}));

struct BoolCase {
    const char* value;
    bool expected;
};

class FindBool : public testing::TestWithParam<BoolCase> {};

TEST_P(FindBool, ReadsTrueFalseAndNumbers) {
    TextTokenizer tokenizer;
    tokenizer.loadText(std::string("ShowFPS = ") + GetParam().value);
    // Starts as the opposite of the expected value, so a findBool that returned true without
    // writing would fail.
    bool out = !GetParam().expected;
    ASSERT_TRUE(tokenizer.findBool(out, "ShowFPS"));
    EXPECT_EQ(out, GetParam().expected);
}

// Any word other than "true", in whatever case, reads as false, yet the key still counts as found:
// "yes" and "-" make findBool return true with false in out.
INSTANTIATE_TEST_SUITE_P(Cases, FindBool,
                         testing::Values(BoolCase{"TRUE", true}, BoolCase{"true", true}, BoolCase{"1", true},
                                         BoolCase{"2", true}, BoolCase{"False", false}, BoolCase{"0", false},
                                         BoolCase{"yes", false}, BoolCase{"-", false}));

TEST(FindBool, AbsentKeyLeavesTheValueAlone) {
    TextTokenizer tokenizer;
    tokenizer.loadText("Other = 1");
    bool out = true;
    EXPECT_FALSE(tokenizer.findBool(out, "ShowFPS"));
    EXPECT_TRUE(out);
}

TEST(Tokenizer, LoadReadsBinaryFilesAndMissingFilesGiveNoText) {
    const std::string dir = testing_paths::makeTempDir();
    const std::string path = dir + "/demo.ini";
    // 9 characters, CR, LF, a zero byte, 0xFF and 9 more make 22. The key after the zero byte
    // shows that the search goes on past it.
    std::ofstream(path, std::ios::binary) << std::string("Width = 7\r\n\0\xff Height=9", 22);
    TextTokenizer tokenizer;
    EXPECT_EQ(tokenizer.load(path.c_str(), 1000), FileReadResult::Ok);
    EXPECT_TRUE(tokenizer.hasText());
    EXPECT_EQ(tokenizer.size(), 22u);
    char value[TextTokenizer::TokenBufferSize];
    ASSERT_TRUE(tokenizer.findValue(value, "Height"));
    EXPECT_STREQ(value, "9");

    EXPECT_EQ(tokenizer.load((dir + "/missing.ini").c_str(), 1000), FileReadResult::CannotOpen);
    EXPECT_FALSE(tokenizer.hasText());
    EXPECT_FALSE(tokenizer.findValue(value, "Width"));

    // Over the caller's limit: refused whole, and the text held before is gone too.
    ASSERT_EQ(tokenizer.load(path.c_str(), 1000), FileReadResult::Ok);
    // One byte below the file's 22, the nearest limit that must fail.
    EXPECT_EQ(tokenizer.load(path.c_str(), 21), FileReadResult::TooLarge);
    EXPECT_FALSE(tokenizer.hasText());
}

}  // namespace
