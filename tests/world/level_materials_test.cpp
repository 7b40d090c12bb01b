// Material table lookups and the demo's five rows.

#include <gtest/gtest.h>

#include "world/demo_materials.h"
#include "world/material_table.h"
#include "world/polygon.h"

namespace {

// Checks name lookup in the material table and the rows the demo puts into it. The lookup cases
// fill small tables by hand and read back values through find or positions through indexOf. The
// demo case compares the rows with a written-out list, then replaces two texture indices. Row
// order matters, since it decides both which duplicate wins and which row serves an unknown name.
TEST(MaterialTable, FindsIgnoringCaseFirstRowWins) {
    MaterialTable table;
    table.add("Wall", 256, 128, 3, 4, 8);
    table.add("floor", 64, 32, 5, 6, 16);
    // Differs from row 1 only in case, so a lookup by name stops before reaching it. Its 7, 8 and
    // 0 would turn up below if the last row won.
    table.add("FLOOR", 1, 1, 7, 8, 0);
    MaterialValues out;
    EXPECT_TRUE(table.find("FlOoR", out));
    EXPECT_EQ(out.diffuseTexture, 5);
    EXPECT_EQ(out.bumpTexture, 6);
    EXPECT_EQ(out.width, 64);
    EXPECT_EQ(out.height, 32);
    EXPECT_EQ(out.flags, 16);
    EXPECT_EQ(table.indexOf("floor"), 1);
    // A mere prefix of a stored name misses, and so does a longer name: the whole name has to
    // match.
    EXPECT_EQ(table.indexOf("flo"), -1);
    EXPECT_EQ(table.indexOf("floors"), -1);
}

TEST(MaterialTable, UnmatchedNameTakesRowZero) {
    MaterialTable table;
    table.add("Wall", 256, 128, 3, 4, 8);
    table.add("floor", 64, 32, 5, 6, 16);
    MaterialValues out;
    // False says that the name is unknown, yet out is still filled, here with Wall's values.
    EXPECT_FALSE(table.find("ceiling", out));
    EXPECT_EQ(out.diffuseTexture, 3);
    EXPECT_EQ(out.width, 256);
    EXPECT_EQ(out.flags, 8);
    // Without rows nothing is written.
    MaterialTable empty;
    MaterialValues untouched{1, 2, 3, 4, 5};
    EXPECT_FALSE(empty.find("Wall", untouched));
    EXPECT_EQ(untouched.diffuseTexture, 1);
    table.clear();
    EXPECT_TRUE(table.empty());
}

TEST(DemoMaterials, RowsIndicesAndFlags) {
    {
        MaterialTable table;
        addDemoMaterials(table, {});
        // Stops on a wrong count, because the loop below indexes five rows.
        ASSERT_EQ(table.size(), 5u);
        struct Row {
            const char* name;
            int width, height, diffuse, bump;
            bool lit;
        };
        // Image files load as 3.. in order: font, sprite, corona, wood (6, 7), fieldstone (8, 9),
        // brick floor (10, 11), metal (12, 13), light (14, 15).
        const Row rows[] = {{"rClfWl1a", 256, 256, 6, 7, false},   {"rClfFlr1x", 256, 256, 10, 11, true},
                            {"rClfPlr1", 128, 256, 12, 13, true},  {"rClfFlr6x", 256, 256, 8, 9, true},
                            {"rnd_lite1", 64, 128, 14, 15, false}};
        for (size_t i = 0; i < 5; ++i) {
            const Material& m = table.row(i);
            EXPECT_EQ(m.name, rows[i].name);
            EXPECT_EQ(m.values.width, rows[i].width);
            EXPECT_EQ(m.values.height, rows[i].height);
            EXPECT_EQ(m.values.diffuseTexture, rows[i].diffuse);
            EXPECT_EQ(m.values.bumpTexture, rows[i].bump);
            // What a material asks for, whichever lighting path draws it.
            EXPECT_EQ(m.values.flags, rows[i].lit ? PolySpecular : 8) << m.name;
        }
    }
    // The scene passes the indices its loads returned.
    MaterialTable table;
    DemoMaterialTextures textures;
    // An index of -1 is stored as given; it is not replaced by the default 12.
    textures.metalDiffuse = -1;
    textures.lightBump = 40;
    addDemoMaterials(table, textures);
    EXPECT_EQ(table.row(2).values.diffuseTexture, -1);
    EXPECT_EQ(table.row(4).values.bumpTexture, 40);
}

}  // namespace
