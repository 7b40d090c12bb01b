// The shipped level is no editor's map: through the entry that reads either kind it is read by
// the plain reader, polygon for polygon and bit for bit, with its Group rule.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "content/level_file.h"
#include "world/demo_materials.h"
#include "world/level_file.h"

namespace {

TEST(ShippedLevelFormat, ReadsAsAPlainLevelBitForBit) {
    const std::vector<uint8_t> bytes = makeLevelFile();
    const std::string text(bytes.begin(), bytes.end());
    ASSERT_FALSE(isEditorMap(text));
    MaterialTable materials;
    addDemoMaterials(materials);
    TextTokenizer tokenizer;
    tokenizer.loadText(text);
    std::vector<Polygon> expected;
    LevelReadReport report;
    parseLevel(tokenizer, expected, materials, &report);
    LoadedLevel level;
    parseLevelText(text, materials, level);
    EXPECT_EQ(level.format, LevelFormat::Plain);
    EXPECT_EQ(level.plainReport.skippedGroupActor, report.skippedGroupActor);
    EXPECT_GT(report.skippedGroupActor, 0);
    ASSERT_EQ(level.polygons.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Polygon &a = level.polygons[i], &b = expected[i];
        ASSERT_EQ(a.vertices, b.vertices) << i;
        ASSERT_EQ(std::memcmp(&a.plane, &b.plane, sizeof a.plane), 0) << i;
        ASSERT_EQ(a.flags, b.flags) << i;
        ASSERT_EQ(a.texOrigin, b.texOrigin) << i;
        ASSERT_EQ(a.texU, b.texU) << i;
        ASSERT_EQ(a.texV, b.texV) << i;
        ASSERT_EQ(std::memcmp(&a.texScaleU, &b.texScaleU, sizeof(float)), 0) << i;
        ASSERT_EQ(std::memcmp(&a.texScaleV, &b.texScaleV, sizeof(float)), 0) << i;
        ASSERT_EQ(a.material, b.material) << i;
    }
}

}  // namespace
