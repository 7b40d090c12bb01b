// Material table lookups and the demo's five rows.

#include <gtest/gtest.h>

#include "world/demo_materials.h"
#include "world/material_table.h"
#include "world/polygon.h"

namespace {

// add returns the new row's number and does not refuse a name already present: "FLOOR" becomes row
// 2, but lookups stop at row 1, so the later row is never found by name.
TEST(MaterialTable, FindsIgnoringCaseFirstRowWins) {
    MaterialTable table;
    EXPECT_EQ(table.add("Wall", 256, 128, 8), 0);
    EXPECT_EQ(table.add("floor", 64, 32, 16), 1);
    EXPECT_EQ(table.add("FLOOR", 1, 1, 0), 2);
    bool matched = false;
    EXPECT_EQ(table.find("FlOoR", &matched), 1);
    EXPECT_TRUE(matched);
    const MaterialValues& floor = table.row(1).values;
    EXPECT_EQ(floor.width, 64);
    EXPECT_EQ(floor.height, 32);
    EXPECT_EQ(floor.flags, 16);
    EXPECT_EQ(table.indexOf("floor"), 1);
    // The whole name has to match: neither a shorter nor a longer one does, and indexOf answers -1
    // where find would fall back to row 0.
    EXPECT_EQ(table.indexOf("flo"), -1);
    EXPECT_EQ(table.indexOf("floors"), -1);
}

TEST(MaterialTable, UnmatchedNameTakesRowZero) {
    MaterialTable table;
    table.add("Wall", 256, 128, 8);
    table.add("floor", 64, 32, 16);
    // Starts as true so that the check below proves find wrote to it. The pointer may also be left
    // out, as the next lookup does.
    bool matched = true;
    EXPECT_EQ(table.find("ceiling", &matched), 0);
    EXPECT_FALSE(matched);
    EXPECT_EQ(table.find("ceiling"), 0);
    // Without rows there is no material at all.
    const MaterialTable empty;
    EXPECT_EQ(empty.find("Wall", &matched), -1);
    EXPECT_FALSE(matched);
    table.clear();
    EXPECT_TRUE(table.empty());
}

// The ids double as row numbers, so the order in which the rows are added must follow the enum.
TEST(DemoMaterials, RowsSizesAndFlagsInTheIdsOrder) {
    MaterialTable table;
    addDemoMaterials(table);
    ASSERT_EQ(table.size(), size_t(DemoMaterialCount));
    struct Row {
        DemoMaterial id;
        const char* name;
        int width, height;
        bool lit;
    };
    const Row rows[] = {{WoodMaterial, "rClfWl1a", 256, 256, false},
                        {BrickfloorMaterial, "rClfFlr1x", 256, 256, true},
                        {MetalMaterial, "rClfPlr1", 128, 256, true},
                        {FieldstoneMaterial, "rClfFlr6x", 256, 256, true},
                        {LampMaterial, "rnd_lite1", 64, 128, false}};
    for (const Row& row : rows) {
        const Material& m = table.row(size_t(row.id));
        EXPECT_EQ(m.name, row.name);
        // Looking the name up must lead back to the same row, which also shows that no earlier row
        // has the same name.
        EXPECT_EQ(table.find(row.name), int(row.id));
        EXPECT_EQ(m.values.width, row.width);
        EXPECT_EQ(m.values.height, row.height);
        // What a material asks for, whichever lighting path draws it.
        EXPECT_EQ(m.values.flags, row.lit ? PolySpecular : 8) << m.name;
    }
    // An unmatched name gives row 0, so WoodMaterial has to stay the first row for this to hold.
    EXPECT_EQ(table.find("no such name"), int(WoodMaterial)) << "the wood wall is the fallback";
}

}  // namespace
