// Level text as the readers take it: UTF-16 of either byte order converted, bounded.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_paths.h"
#include "tests/support/editor_map_text.h"
#include "world/demo_materials.h"
#include "world/level_file.h"
#include "world/level_text.h"

namespace {

// Puts the byte order mark first, then splits each unit by shifts, so the bytes come out the same
// whatever the host's own byte order. Surrogates are not checked, which lets a test encode broken
// pairs.
std::vector<uint8_t> utf16(const std::u16string& text, bool bigEndian) {
    std::vector<uint8_t> bytes = bigEndian ? std::vector<uint8_t>{0xFE, 0xFF} : std::vector<uint8_t>{0xFF, 0xFE};
    for (char16_t c : text) {
        const uint8_t hi = uint8_t(c >> 8), lo = uint8_t(c & 0xFF);
        bytes.push_back(bigEndian ? hi : lo);
        bytes.push_back(bigEndian ? lo : hi);
    }
    return bytes;
}

// Holds for ASCII only: each char becomes one unit, and where char is signed a byte such as 0xE9
// would widen to 0xFFE9.
std::u16string widened(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

TEST(LevelText, Utf16OfEitherByteOrderBecomesUtf8) {
    // é, the euro sign, a character beyond the first plane as a surrogate pair, a lone low
    // surrogate and a high one not followed by its pair.
    const std::u16string text = u"Begin Map \u00e9\u20ac\U0001F600|\xDC00|\xD800x";
    // Each unpaired surrogate becomes U+FFFD, the bytes EF BF BD. The x after the high one must
    // survive: the unit that fails to complete a pair is still read as itself.
    const std::string expected = "Begin Map \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80|\xEF\xBF\xBD|\xEF\xBF\xBDx";
    for (const bool bigEndian : {false, true}) {
        std::string out;
        LevelTextEncoding encoding;
        ASSERT_EQ(decodeLevelText(utf16(text, bigEndian), 1000, out, &encoding), FileReadResult::Ok);
        EXPECT_EQ(out, expected);
        EXPECT_EQ(encoding, bigEndian ? LevelTextEncoding::Utf16BigEndian : LevelTextEncoding::Utf16LittleEndian);
    }
    // Seven bytes: the mark, two whole units and half of a third. The half unit is dropped and the
    // read still succeeds.
    std::vector<uint8_t> odd = utf16(u"ab", false);
    odd.push_back('c');
    std::string out;
    ASSERT_EQ(decodeLevelText(odd, 100, out), FileReadResult::Ok);
    EXPECT_EQ(out, "ab");
}

TEST(LevelText, OtherTextIsTakenAsItIs) {
    // The literal is split after the mark because a hex escape takes every hex digit that follows,
    // and the B and e of Begin are such digits. The lone FF is not valid UTF-8, yet must come
    // through unchanged, as must the mark and the CR.
    const std::string text = "\xEF\xBB\xBF" "Begin Map\r\n\xFF\n";
    std::string out;
    LevelTextEncoding encoding;
    ASSERT_EQ(decodeLevelText({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, 100, out, &encoding),
              FileReadResult::Ok);
    EXPECT_EQ(out, text);
    EXPECT_EQ(encoding, LevelTextEncoding::Bytes);
}

TEST(LevelText, TheConvertedSizeIsBounded) {
    // Three euro signs are 8 bytes with the mark and 9 once converted.
    const std::vector<uint8_t> bytes = utf16(u"\u20ac\u20ac\u20ac", false);
    // Filled beforehand, so the emptiness check below shows that a refused text clears the output.
    std::string out = "left over";
    EXPECT_EQ(decodeLevelText(bytes, 8, out), FileReadResult::TooLarge);
    EXPECT_TRUE(out.empty());
    // The limit is inclusive: 9 bytes fit in 9.
    EXPECT_EQ(decodeLevelText(bytes, 9, out), FileReadResult::Ok);
    const std::string plain = "0123456789";
    EXPECT_EQ(decodeLevelText({reinterpret_cast<const uint8_t*>(plain.data()), plain.size()}, 9, out),
              FileReadResult::TooLarge);
}

TEST(LevelText, AUtf16MapReadsAsItsUtf8Text) {
    using namespace map_fixture;
    const std::string text = beginMap(brushActor(box("CSG_Subtract", -512, -512, -512, 512, 512, 512)) +
                                      actor("Light", "   Location=(X=1.000000)\n   LightHue=40\n"));
    MaterialTable materials;
    addDemoMaterials(materials);
    const std::string dir = testing_paths::makeTempDir();
    LoadedLevel expected;
    parseLevelText(text, materials, expected);
    ASSERT_EQ(expected.format, LevelFormat::EditorMap);
    for (const bool bigEndian : {false, true}) {
        const std::string path = dir + (bigEndian ? "/be.t3d" : "/le.t3d");
        const std::vector<uint8_t> bytes = utf16(widened(text), bigEndian);
        // Binary mode matters: newline translation would put an extra byte before each 0A and
        // shift every later unit by half.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        LoadedLevel level;
        ASSERT_EQ(readLevelFile(path.c_str(), materials, level), FileReadResult::Ok);
        EXPECT_EQ(level.encoding, bigEndian ? LevelTextEncoding::Utf16BigEndian : LevelTextEncoding::Utf16LittleEndian);
        EXPECT_EQ(level.format, LevelFormat::EditorMap);
        // Fatal on mismatch, since the loop below indexes both lists by the same i.
        ASSERT_EQ(level.polygons.size(), expected.polygons.size());
        for (size_t i = 0; i < level.polygons.size(); ++i) EXPECT_EQ(level.polygons[i].vertices, expected.polygons[i].vertices);
        ASSERT_EQ(level.map.lights.size(), 1u);
        EXPECT_EQ(level.map.lights[0].colour, expected.map.lights[0].colour);
    }
}

}  // namespace
